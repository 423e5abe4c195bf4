// What the record-file tool's commands share: opening a file with the declaration it carries,
// the fields that CSV carries, and the error text of a store status.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/record_file.h"
#include "tools/recfile/options.h"

namespace recfile {

// The error text of a status, with the file and system detail when there is one.
std::string Describe(const store::Status& status);

// What to do about a data file that is damaged (36), for the end of an error line; "" for any
// other status.
std::string SalvageHint(const store::Status& status, const std::string& path);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// What the data file says of itself (InspectFile); on failure says why on err and returns
// nullopt.
std::optional<store::FileReport> InspectDescribed(const std::string& path, std::ostream& err);

// Opens a data file with the declaration it carries; on failure says why on err (with what to
// do) and returns nullptr. allow_rebuild_state keeps a file that needs its keys rebuilt open.
std::unique_ptr<store::RecordFile> OpenDescribed(const std::string& path, store::Access access,
                                                 std::ostream& err,
                                                 bool allow_rebuild_state = false);

// Fields that export and import carry: all but groups made of other fields.
std::vector<size_t> ExportedFields(const store::FileDecl& decl);

// A field or key by name, letter case aside; a name may carry the file's prefix (TAP:DATE,
// TAP.DATE).
std::optional<size_t> FieldByName(const store::FileDecl& decl, std::string_view name);
std::optional<size_t> KeyByName(const store::FileDecl& decl, std::string_view name);

// The commands beside the dispatch (one file each).
int ImportCommand(const Options& options, std::ostream& out, std::ostream& err);
int ExportCommand(const Options& options, std::ostream& out, std::ostream& err);
int SalvageCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace recfile
