// A browse cursor over a record file and one of its keys: what the tables of both programs use.
// The table and its update form share the file object, so the record buffer the cursor fills is
// the file's own record buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/browse_cursor.h"
#include "platform/store/record_file.h"

namespace framework {

class RecordCursor : public BrowseCursor {
 public:
  // file must outlive the cursor (a file that is not open shows as unreadable); key is the index
  // of the key the table walks.
  RecordCursor(store::RecordFile& file, size_t key);

  store::RecordFile& file() { return file_; }
  size_t key() const { return key_; }

  void SeekStart() override;
  void SeekEnd() override;
  void SeekEntry(const CursorEntry& entry) override;
  void SeekBufferKey() override;
  void SeekFirstComponent(std::string_view value) override;
  void SeekOrdinal(int64_t ordinal) override;
  int32_t Next() override;
  int32_t Previous() override;
  CursorEntry CurrentEntry() override { return current_; }
  bool Read(int32_t position) override;
  int32_t BufferPosition() override { return file_.CurrentPosition(); }
  int64_t Ordinal(int32_t position) override;
  int64_t Count() override;
  uint32_t BufferGeneration() override { return file_.CurrentIdentity().generation; }
  void ClearBuffer() override { file_.ClearRecord(); }
  FirstComponentKind FirstComponent() override { return first_kind_; }
  void RequestCache(double fraction) override;
  void ReleaseCache() override;
  void BeginPageRead() override;
  void EndPageRead() override;
  std::string Unreadable() override;
  bool Mend() override;

 private:
  // The key's component fields' bytes in the buffer, most significant first: what the cursor
  // keeps as an entry's key value and puts back to position at it.
  std::string KeyBytes() const;
  void PutKeyBytes(const std::string& bytes);
  // Sets every component after the first to its lowest value.
  void LowestAfterFirst();
  void TakeCurrent();
  // The end of a walk step: a record read, the end of the key, or a failure that is kept.
  int32_t EndStep(const store::Status& status);
  // Keeps a positioning call's failure: the walk is not where the table asked, so the steps
  // after it fail with that cause instead of reading from the old place.
  void KeepSeekStatus(const store::Status& status) { seek_failure_ = status; }

  store::RecordFile& file_;
  size_t key_;
  std::vector<size_t> components_;  // field indexes of the key's components
  FirstComponentKind first_kind_ = FirstComponentKind::Text;
  CursorEntry current_;
  store::Status step_failure_;  // the last step's failure other than the end of the key
  store::Status seek_failure_;  // the last positioning call's failure
  // A page fill began: its first step decides afresh whether the walk fails (a fill that only
  // reads by position leaves the failure as it was).
  bool walk_starts_failure_afresh_ = false;
  int page_reads_ = 0;
  std::optional<store::RecordFile::ReadScope> read_scope_;
};

}  // namespace framework
