// The public operations of a record file: argument checks and the record buffer; the work is done
// by RecordFile::Impl.
#include <algorithm>
#include <cstring>

#include "platform/store/record_file_impl.h"

namespace store {
namespace {

using namespace platform::error;

// Each call checks its arguments here and hands reading, writing and locking to Impl. An invalid
// declaration leaves impl_ null, and the operations that test for it report the declaration's
// error or an unopened file. The SetKey calls and SetRecordOrder place a cursor in Impl, from
// which Next and Previous read and the end tests look ahead. The record buffer also supplies key
// values for searches, so its fields must be filled before SetKeyToValue or OrdinalPosition.
// Operations that look into the files under a shared change lock keep it in a local OpLock,
// released on every return.
double lock_wait_seconds = 0;

}  // namespace

// Zero, negative and NaN waits all become 0, since none of them compares greater than 0. The value
// serves every file in the process whose Hold is called without a wait.
void SetLockWait(double seconds) { lock_wait_seconds = seconds > 0 ? seconds : 0; }
double LockWait() { return lock_wait_seconds; }

// record_ is sized from the member decl_, because the parameter has been moved from by then; decl_
// must therefore stay declared before record_ in the class.
RecordFile::RecordFile(std::string path, FileDecl decl)
    : path_(std::move(path)), decl_(std::move(decl)), record_(decl_.record_length, 0) {
  // Impl builds a codec and a tree for each declared key, so it is made only once the declaration
  // has passed validation.
  if (ValidateDecl(decl_).ok()) impl_ = std::make_unique<Impl>(*this);
  ClearRecord();
}

RecordFile::~RecordFile() {
  if (impl_) impl_->Close();
}

// A key number out of range gives the name "?" instead of reading past the key list.
std::string RecordFile::KeyFilePath(size_t key) const {
  return BasePath(path_) + "." + (key < decl_.keys.size() ? decl_.keys[key].name : "?") + ".KEY";
}

std::string RecordFile::JournalFilePath() const { return JournalPath(path_); }

bool RecordFile::IsOpen() const { return impl_ && impl_->open_; }

void RecordFile::ClearRecord() {
  // The cleared image is made once; fields are laid out only for a valid declaration.
  if (impl_ && impl_->blank_record_.size() == record_.size()) {
    // The sizes were just compared, so the copy overwrites the whole buffer and nothing of the
    // previous record remains.
    std::copy(impl_->blank_record_.begin(), impl_->blank_record_.end(), record_.begin());
    return;
  }
  std::fill(record_.begin(), record_.end(), 0);
  if (!impl_) return;
  // Groups are cleared first: where a group shares bytes with other fields, the cleared value of
  // those fields must be the one that stays.
  for (size_t i = 0; i < decl_.fields.size(); ++i) {
    if (decl_.fields[i].type == FieldType::kGroup) FieldAt(i).Clear();
  }
  for (size_t i = 0; i < decl_.fields.size(); ++i) {
    if (decl_.fields[i].type != FieldType::kGroup) FieldAt(i).Clear();
  }
  impl_->blank_record_ = record_;
}

void RecordFile::FillRecord(uint8_t byte) { std::fill(record_.begin(), record_.end(), byte); }

// Gives the key value alone, without the record position that EncodeEntry adds for tree entries.
// An invalid declaration or key number gives an empty vector.
std::vector<uint8_t> RecordFile::EncodedKey(size_t key) const {
  if (!impl_ || key >= decl_.keys.size()) return {};
  std::vector<uint8_t> out(impl_->codecs_[key].key_length());
  impl_->codecs_[key].Encode(record_, out.data());
  return out;
}

Status RecordFile::Open(Access access) {
  // Validating again recovers the reason why the constructor made no Impl.
  if (!impl_) return ValidateDecl(decl_);
  return impl_->Open(access);
}

Status RecordFile::Close() {
  if (!impl_) return Status();
  // A change batch still open writes what it holds back first; if that fails, say so.
  Status ended = impl_->EndBatch();
  // The files are closed even when ending the batch failed; the caller still gets that error.
  impl_->Close();
  return ended;
}

Status RecordFile::Create() {
  Status status = ValidateDecl(decl_);
  if (!status.ok()) return status;
  if (impl_->open_) return Status(kFileAlreadyOpen, path_);
  // Never overwrite: an existing data file (perhaps just made by another station) stays.
  if (FileExists(path_)) return Status();
  // The data file is linked into place first, so that of several stations creating at once
  // exactly one wins, and only the winner writes key files. It keeps the new file's change
  // lock until they are in place, so that a station opening the file meanwhile waits for them
  // instead of finding them missing or another creator's.
  const uint64_t file_id = DataFile::NewFileId();
  OsFile created;
  Result<bool> made =
      DataFile::CreateEmpty(path_, DeclToText(decl_), decl_.record_length, file_id, created);
  // An ok status with a false value means another station created the file first, which counts as
  // success here.
  if (!made.ok() || !made.value) return made.status;
  // The first failure ends the loop and is returned, but the data file and the key files already
  // written stay.
  for (size_t k = 0; k < decl_.keys.size() && status.ok(); ++k) {
    KeyHeader header;
    header.key_index = static_cast<uint32_t>(k);
    header.entry_length = impl_->codecs_[k].entry_length();
    header.file_id = file_id;
    header.decl_crc = KeyDeclChecksum(decl_, k);
    // A key file that could not be written is missing or stale, and the next open rebuilds it.
    status = KeyTree::WriteSorted(KeyFilePath(k), header, nullptr, 0, path_);
  }
  return status;
}

Status RecordFile::Build() {
  if (!impl_) return ValidateDecl(decl_);
  return impl_->Build();
}

namespace {

// Success also proves that impl_ exists, since IsOpen is false without it, and that key is a valid
// index into codecs_ and trees_, which hold one element per declared key.
Status KeyCheck(const RecordFile& file, bool open, size_t key) {
  if (!open) return Status(kFileNotOpen, file.path());
  if (key >= file.decl().keys.size()) return Status(kKeyAndFileMismatch, file.path());
  return Status();
}

}  // namespace

Status RecordFile::CheckKeyFile(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  Impl::OpLock lock;
  status = impl_->Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  return impl_->trees_[key]->CheckStructure();
}

Status RecordFile::CheckFreeChain() {
  Impl::OpLock lock;
  Status status = impl_->Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  return impl_->CheckFreeChain();
}

Status RecordFile::SetKeyStart(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  // The values follow Cursor's field order: kind, key, mark, entry, position, place. The empty
  // place discards the leaf hint of an earlier walk.
  if (status.ok()) impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kStart, {}, 1, {}};
  return status;
}

Status RecordFile::SetKeyEnd(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (status.ok()) impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kEnd, {}, 1, {}};
  return status;
}

// Records are numbered from 1, so position 0 belongs to none of them and the entry singles out no
// record among equal keys.
Status RecordFile::SetKeyToValue(size_t key) { return SetKeyToValue(key, 0); }

// Only the cursor changes: the tree is not searched, so success does not mean that such a key
// exists. A negative position is taken as 0.
Status RecordFile::SetKeyToValue(size_t key, int32_t position) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  std::vector<uint8_t> entry(impl_->codecs_[key].entry_length());
  impl_->codecs_[key].EncodeEntry(record_, static_cast<uint32_t>(std::max(position, 0)),
                                  entry.data());
  impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kAt, std::move(entry), 1, {}};
  return Status();
}

// The key comes from the stored record, read into a local vector, so the caller's record buffer
// keeps its contents. If the read fails, the cursor stays where it was.
Status RecordFile::SetKeyToRecord(size_t key, int32_t position) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  Impl::OpLock lock;
  status = impl_->Begin(LockKind::kShared, lock);
  std::vector<uint8_t> record;
  if (status.ok())
    status = impl_->ReadSlotRecord(static_cast<uint32_t>(std::max(position, 0)), record);
  if (!status.ok()) return status;
  std::vector<uint8_t> entry(impl_->codecs_[key].entry_length());
  impl_->codecs_[key].EncodeEntry(record, static_cast<uint32_t>(position), entry.data());
  impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kAt, std::move(entry), 1, {}};
  return Status();
}

Status RecordFile::SetKeyToOrdinal(size_t key, int64_t n) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  Impl::OpLock lock;
  status = impl_->Begin(LockKind::kShared, lock);
  if (!status.ok()) return status;
  KeyTree& tree = *impl_->trees_[key];
  // Ordinals count from 1, and those outside the key go to its ends: with 10 entries, 0 sets the
  // start and 11 the end.
  if (n <= 0) {
    impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kStart, {}, 1, {}};
  } else if (static_cast<uint64_t>(n) > tree.header().entry_count) {
    impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kEnd, {}, 1, {}};
  } else {
    std::vector<uint8_t> entry(tree.entry_length());
    // EntryAt counts from 0, so ordinal 3 asks for entry 2.
    Result<bool> found = tree.EntryAt(static_cast<uint64_t>(n - 1), entry.data());
    if (!found.ok()) return found.status;
    impl_->cursor_ = {Cursor::Kind::kKey, key, Mark::kAt, std::move(entry), 1, {}};
  }
  return Status();
}

Status RecordFile::SetRecordOrder(int32_t position) {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  // Record order needs neither key nor entry; a position below 1 starts at the first slot.
  impl_->cursor_ = {Cursor::Kind::kRecordOrder,
                    0,
                    Mark::kAt,
                    {},
                    static_cast<uint32_t>(std::max(position, 1)),
                    {}};
  return Status();
}

Status RecordFile::Next() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  return impl_->Read(true);
}

RecordIdentity RecordFile::CurrentIdentity() const {
  // Position 0 means there is no current record, so the identity is empty.
  if (current_position_ == 0 || !impl_) return {};
  return {current_position_, impl_->current_generation_};
}

int32_t RecordFile::DamagedPosition() const {
  return impl_ ? static_cast<int32_t>(impl_->damaged_position_) : 0;
}

Status RecordFile::Previous() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  return impl_->Read(false);
}

namespace {

// Looks ahead without reading a record into the buffer: the entry goes to scratch space, the
// position and place to locals. An error also counts as nothing there, so a loop on EndOfFile
// stops on failure, and true alone does not prove that the end was reached.
bool NothingThere(RecordFile::Impl& impl, bool forward) {
  if (impl.cursor_.kind == Cursor::Kind::kNone) return true;
  RecordFile::Impl::OpLock lock;
  Status status = impl.Begin(LockKind::kShared, lock);
  uint32_t position = 0;
  LeafPlace place;  // lets the look step from the walk's leaf like a read
  Result<bool> found;
  if (status.ok()) found = impl.Candidate(forward, impl.candidate_, position, &place);
  // The search result means something only if Begin succeeded; otherwise Begin's own error must
  // stand.
  if (status.ok()) status = found.status;
  return !status.ok() || !found.value;
}

}  // namespace

bool RecordFile::EndOfFile() {
  if (!IsOpen()) return true;
  return NothingThere(*impl_, true);
}

bool RecordFile::BeginningOfFile() {
  if (!IsOpen()) return true;
  return NothingThere(*impl_, false);
}

Status RecordFile::Get(int32_t position) {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  // Tested before the cast, which would turn -1 into 4294967295.
  if (position < 1) return Status(kRecordNotFound, path_);
  return impl_->Get(static_cast<uint32_t>(position));
}

Status RecordFile::GetByKey(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  return impl_->GetByKey(key);
}

// Counts the entries sorting below the one made from the record buffer and the current position,
// then adds 1: four entries below give 5. Key fields changed in the buffer since the read give the
// place of the changed value.
Result<int64_t> RecordFile::OrdinalPosition(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return Result<int64_t>{status, 0};
  Impl::OpLock lock;
  status = impl_->Begin(LockKind::kShared, lock);
  if (!status.ok()) return Result<int64_t>{status, 0};
  std::vector<uint8_t> entry(impl_->codecs_[key].entry_length());
  impl_->codecs_[key].EncodeEntry(record_, static_cast<uint32_t>(current_position_), entry.data());
  Result<uint64_t> below = impl_->trees_[key]->CountBelow(entry.data());
  return Result<int64_t>{below.status, static_cast<int64_t>(below.value) + 1};
}

Result<int64_t> RecordFile::RecordCount() {
  if (!IsOpen()) return Result<int64_t>{Status(kFileNotOpen, path_), 0};
  Impl::OpLock lock;
  Status status = impl_->Begin(LockKind::kShared, lock);
  return Result<int64_t>{status, status.ok() ? impl_->data_.header().record_count : 0};
}

Status RecordFile::Hold(double wait_seconds) {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  // A hold is a lock for writing, which a file opened for reading cannot take.
  if (access_ == Access::kReadOnly) {
    return Status(kAccessDenied, path_).WithDetail("opened read-only");
  }
  // A record held earlier is let go before the new request is armed. No record is locked in this
  // call; it only notes that a hold is wanted and how long to wait.
  impl_->DropHold();
  impl_->hold_armed_ = true;
  impl_->hold_wait_ = wait_seconds > 0 ? wait_seconds : 0;
  return Status();
}

Status RecordFile::Hold() { return Hold(LockWait()); }

Status RecordFile::Release() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  impl_->DropHold();
  // Dropping the held record is not enough: the request must be disarmed too, or it would outlast
  // the release.
  impl_->hold_armed_ = false;
  return Status();
}

Status RecordFile::Add() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  return impl_->Add();
}

Status RecordFile::Put() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  return impl_->Put();
}

Status RecordFile::Delete() {
  if (!IsOpen()) return Status(kFileNotOpen, path_);
  return impl_->Delete();
}

Status RecordFile::RequestReadCache(size_t key, double fraction) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (!status.ok()) return status;
  KeyTree& tree = *impl_->trees_[key];
  // The fraction is of the key file's pages, then bounded: all of 100000 pages is cut to 16384,
  // while a small file still gets the default capacity.
  double wanted = std::clamp(fraction, 0.0, 1.0) * tree.header().page_count;
  tree.cache().SetCapacity(
      std::clamp<size_t>(static_cast<size_t>(wanted), kDefaultCachePages, kMaxCachePages));
  return Status();
}

Status RecordFile::ReleaseReadCache(size_t key) {
  Status status = KeyCheck(*this, IsOpen(), key);
  if (status.ok()) impl_->trees_[key]->cache().SetCapacity(kDefaultCachePages);
  return status;
}

}  // namespace store

namespace store {

RecordFile::ReadScope::ReadScope(RecordFile& file) : file_(file) {
  ++file_.impl_->read_scope_depth_;
}

RecordFile::ReadScope::~ReadScope() {
  RecordFile::Impl& impl = *file_.impl_;
  // Scopes may nest, and only the outermost lets the lock go: going from depth 2 to 1 keeps it for
  // the scope still open.
  if (impl.read_scope_depth_ > 0 && --impl.read_scope_depth_ == 0) impl.DropScopeLock();
}

RecordFile::ChangeBatch::ChangeBatch(RecordFile& file) : file_(file) {
  if (file_.impl_) ++file_.impl_->batch_depth_;
}

RecordFile::ChangeBatch::~ChangeBatch() {
  // An error here has nowhere to go but the next call, which finds the file to be rebuilt.
  (void)End();
}

// Counts down once per batch object, so the destructor does nothing after an explicit End; a
// second countdown would end an enclosing batch too early.
Status RecordFile::ChangeBatch::End() {
  if (ended_ || !file_.impl_) return Status();
  ended_ = true;
  RecordFile::Impl& impl = *file_.impl_;
  // An inner batch returns ok with nothing written back on its account; errors of writing back
  // surface at the outermost End.
  if (impl.batch_depth_ == 0 || --impl.batch_depth_ > 0) return Status();
  return impl.EndBatch();
}

// Ends only the current run, which lets the change lock go. The batch depth is untouched, so later
// writes still belong to the batch.
Status RecordFile::PauseChangeBatch() {
  if (!impl_) return Status();
  return impl_->EndRun();
}

}  // namespace store
