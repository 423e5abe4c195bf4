// Reading what a data file says about itself, for the record-file tool.
#include "platform/store/key_encoding.h"
#include "platform/store/record_file_impl.h"

namespace store {

// A failure in the data file ends the call with that status. A failure in a key file does not: it
// is only noted in the report.
Result<FileReport> InspectFile(const std::string& path) {
  Result<FileReport> result;
  DataFile data;
  result.status = data.Open(path, /*read_only=*/true);
  if (result.ok()) result.status = data.ReadHeader();
  Result<std::string> text;
  if (result.ok()) {
    text = data.ReadDeclText();
    result.status = text.status;
  }
  if (!result.ok()) return result;
  Result<FileDecl> decl = DeclFromText(text.value);
  // The declaration must parse and also agree with the header on the record length; otherwise its
  // offsets could not be relied on.
  if (!decl.ok() || decl.value.record_length != data.header().record_length) {
    result.status = Status(platform::error::kInvalidDataFile, path).WithDetail("declaration");
    return result;
  }
  FileReport& report = result.value;
  report.decl = decl.value;
  report.records = data.header().record_count;
  report.unfinished_change = (data.header().flags & kFlagChanging) != 0;
  // Serves only to build key file names; it is not opened here.
  RecordFile naming(path, report.decl);
  for (size_t k = 0; k < report.decl.keys.size(); ++k) {
    KeyTree tree(KeyCodec(report.decl, k).entry_length());
    const std::string key_path = naming.KeyFilePath(k);
    Status status = tree.Open(key_path, /*read_only=*/true);
    if (status.ok())
      status = CheckKeyHeader(tree.header(), k, report.decl, data.header(), key_path);
    // Pushed on success and failure alike, so keys[k] belongs to decl.keys[k].
    report.keys.push_back(status);
  }
  return result;
}

}  // namespace store
