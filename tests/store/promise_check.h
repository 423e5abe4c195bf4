// What every fault test checks after the fault: the tape file, opened as a program opens it
// (rebuilt when it must be), holds exactly the tapes of the model, and `recfile verify` passes.
// A tape is known by its time field (unique in these tests) and carries its title.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "platform/store/error_code.h"
#include "tests/store/store_fixture.h"
#include "tools/recfile/commands.h"

namespace store_test {

using TapeModel = std::map<std::string, std::string>;  // time -> title

inline std::string Trimmed(std::string text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The tapes of an open file, in record order.
inline TapeModel TapesIn(store::RecordFile& file) {
  TapeModel tapes;
  EXPECT_TRUE(file.SetRecordOrder().ok());
  while (file.Next().ok()) {
    tapes[Trimmed(file.FieldAt(kTime).GetString())] = Title(file);
  }
  return tapes;
}

// Opens shared, rebuilding first (exclusive) when the file says it must be. Empty when fine,
// else what went wrong.
inline std::string OpenAsAProgramDoes(store::RecordFile& file, bool* rebuilt = nullptr) {
  store::Status status = file.Open(store::Access::kShared);
  if (rebuilt) *rebuilt = false;
  if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
    if (rebuilt) *rebuilt = true;
    status = file.Open(store::Access::kExclusive);
    if (status.code() == platform::error::kKeyFileMustBeRebuilt) status = file.Build();
    if (!status.ok()) return "rebuild: " + status.ToString();
    status = file.Close();
    if (!status.ok()) return "close: " + status.ToString();
    status = file.Open(store::Access::kShared);
  }
  return status.ok() ? "" : "open: " + status.ToString();
}

// Empty when `recfile verify` passes, else its words.
inline std::string VerifyComplaint(const std::string& path) {
  std::ostringstream out, err;
  int rc = recfile::Run({"verify", path}, out, err);
  return rc == 0 ? "" : "verify " + std::to_string(rc) + ": " + err.str();
}

}  // namespace store_test
