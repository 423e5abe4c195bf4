/*
 * Gives the commands a common way to open a record file whose declaration is not known beforehand.
 * InspectDescribed reads the declaration from the file, and OpenDescribed builds a RecordFile on
 * it and opens that. Both write the reason for a failure to err themselves, so a caller only has
 * to return its exit status. The lookups by name and the choice of exported fields work on the
 * declaration alone.
 */
#include "tools/recfile/command_support.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/text/letter_case.h"

namespace recfile {
namespace {

using store::FieldDecl;
using store::FieldType;

// A field counts only when its whole byte range lies inside the group's: a group at offset 10 of
// width 8 holds a field at 14 of width 4, since 14 + 4 <= 18. The group is told from its fields by
// address, so it must be an element of decl.fields; a copy would find itself.
bool GroupHoldsOtherFields(const store::FileDecl& decl, const FieldDecl& group) {
  for (const FieldDecl& field : decl.fields) {
    if (&field != &group && field.offset >= group.offset &&
        field.offset + field.width <= group.offset + group.width) {
      return true;
    }
  }
  return false;
}

// The name without the file's prefix and its ':' or '.'.
std::string_view WithoutPrefix(const store::FileDecl& decl, std::string_view name) {
  const size_t length = decl.prefix.size();
  // The + 1 demands at least one character after the separator, so with prefix TAP the name "TAP:"
  // stays whole.
  if (length > 0 && name.size() > length + 1 &&
      text::SameIgnoringCase(name.substr(0, length), decl.prefix) &&
      (name[length] == ':' || name[length] == '.')) {
    return name.substr(length + 1);
  }
  return name;
}

}  // namespace

std::string Describe(const store::Status& status) {
  std::string text = std::string(status.text());
  if (!status.detail().empty()) text += " (" + status.detail() + ")";
  return text;
}

std::string SalvageHint(const store::Status& status, const std::string& path) {
  if (status.code() != platform::error::kInvalidDataFile) return "";
  return "; 'recfile salvage " + path + "' saves the intact records into a new file";
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::optional<store::FileReport> InspectDescribed(const std::string& path, std::ostream& err) {
  store::Result<store::FileReport> report = store::InspectFile(path);
  if (!report.ok()) {
    err << "recfile: cannot read " << path << ": " << Describe(report.status)
        << SalvageHint(report.status, path) << "\n";
    return std::nullopt;
  }
  return std::move(report.value);
}

std::unique_ptr<store::RecordFile> OpenDescribed(const std::string& path, store::Access access,
                                                 std::ostream& err, bool allow_rebuild_state) {
  std::optional<store::FileReport> report = InspectDescribed(path, err);
  if (!report) return nullptr;
  auto file = std::make_unique<store::RecordFile>(path, report->decl);
  store::Status status = file->Open(access);
  // Reported before the status is looked at, so the message appears whether or not the open
  // succeeded.
  if (!file->SettledImport().empty()) err << "recfile: " << file->SettledImport() << "\n";
  if (status.code() == platform::error::kKeyFileMustBeRebuilt && allow_rebuild_state &&
      file->IsOpen()) {
    // The status is dropped here; a caller that passes allow_rebuild_state must expect key files
    // that are not usable yet.
    return file;
  }
  if (!status.ok()) {
    err << "recfile: cannot open " << path << ": " << Describe(status);
    if (status.code() == platform::error::kKeyFileMustBeRebuilt) {
      err << "; run 'recfile rebuild " << path << "'";
    } else if (status.code() == platform::error::kSharingViolation) {
      err << "; another station has the file open (close the programs there first)";
    }
    err << "\n";
    return nullptr;
  }
  return file;
}

std::vector<size_t> ExportedFields(const store::FileDecl& decl) {
  std::vector<size_t> out;
  for (size_t i = 0; i < decl.fields.size(); ++i) {
    // A group without fields inside it is kept, as its bytes would otherwise be missing from the
    // export.
    if (decl.fields[i].type != FieldType::kGroup || !GroupHoldsOtherFields(decl, decl.fields[i])) {
      out.push_back(i);
    }
  }
  return out;
}

std::optional<size_t> FieldByName(const store::FileDecl& decl, std::string_view name) {
  name = WithoutPrefix(decl, name);
  for (size_t i = 0; i < decl.fields.size(); ++i) {
    if (text::SameIgnoringCase(decl.fields[i].name, name)) return i;
  }
  return std::nullopt;
}

std::optional<size_t> KeyByName(const store::FileDecl& decl, std::string_view name) {
  name = WithoutPrefix(decl, name);
  for (size_t i = 0; i < decl.keys.size(); ++i) {
    if (text::SameIgnoringCase(decl.keys[i].name, name)) return i;
  }
  return std::nullopt;
}

}  // namespace recfile
