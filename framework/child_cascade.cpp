#include "framework/child_cascade.h"

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "framework/cascade_intent.h"
#include "framework/globals.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "framework/rebuild_keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"
#include "platform/store/error_code.h"

namespace framework {
namespace {

std::function<void(std::string_view)>& StepHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

void Step(std::string_view step) {
  if (StepHook()) StepHook()(step);
}

constexpr uint8_t kWindowAttr = kCascadeWindowAttr;

// In the place of the progress window: the children stay as they are, and why.
void ShowNameRemains(std::string_view record_name, std::string_view children_name, int action) {
  screen::FormLayout window = CascadeWindow();
  const std::string first = "Another " + std::string(Trimmed(record_name)) + " has this name, so";
  const std::string second = "no " + std::string(children_name) + " were " +
                             (action == kActionDelete ? "deleted" : "changed") + ". Press a key.";
  window.decorations.push_back(screen::FixedText{2, 3, first.substr(0, 36), kWindowAttr});
  window.decorations.push_back(screen::FixedText{3, 3, second.substr(0, 36), kWindowAttr});
  std::unique_ptr<screen::OpenForm> open = OpenWindow(window, kShadowRight | kShadowBottom);
  screen::Current().Present();
  WaitForKeyWithPointer();
}

// Carries a recorded intent out: the children follow unless the old value lives on in another
// parent record. The intent goes when nothing is left to do.
bool CarryOut(CascadeIntentFile& intent_file, store::RecordFile& parent, std::size_t parent_key,
              std::size_t parent_field, store::RecordFile& child_file, std::size_t child_field,
              std::optional<std::size_t> child_key, int32_t written_at,
              std::string_view record_name, std::string_view children_name, bool tell_when_kept) {
  const CascadeIntent& intent = intent_file.intent();
  if (ParentValueRemains(parent, parent_key, parent_field, intent.old_value, intent.new_value,
                         written_at)) {
    if (tell_when_kept) ShowNameRemains(record_name, children_name, intent.action);
    intent_file.Finish();
    return true;
  }
  ChildWalkCounts counts = CascadeInProgressWindow(
      intent.action, intent.old_value, intent.new_value, child_file, child_field, child_key,
      [](const ChildWalkCounts&) { Step("child"); });
  Step("done");
  // Children another station kept held were not updated: the intent stays for the next start.
  if (counts.failed != 0) return false;
  intent_file.Finish();
  return true;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

// A record file the cascade needs: the program's own when it has it open, else one opened for
// the time of the cascade from the declaration the data file carries.
class CascadeFile {
 public:
  CascadeFile(const std::string& path, const std::vector<store::RecordFile*>& open_files) {
    for (store::RecordFile* file : open_files) {
      if (file != nullptr && file->IsOpen() && SameFile(file->path(), path)) {
        file_ = file;
        return;
      }
    }
    store::Result<store::FileReport> report = store::InspectFile(path);
    if (!report.ok()) return;
    owned_ = std::make_unique<store::RecordFile>(path, report.value.decl);
    store::Status opened = owned_->Open(store::Access::kShared);
    if (opened.code() == platform::error::kKeyFileMustBeRebuilt) {
      store::Status exclusive = owned_->Open(store::Access::kExclusive);
      if (exclusive.ok() || exclusive.code() == platform::error::kKeyFileMustBeRebuilt) {
        (void)owned_->Build();  // keys still damaged fail the open below, which says so
      }
      (void)owned_->Close();  // the open below says whether the file can be used
      opened = owned_->Open(store::Access::kShared);
    }
    if (opened.ok()) file_ = owned_.get();
  }
  store::RecordFile* get() const { return file_; }

 private:
  store::RecordFile* file_ = nullptr;
  std::unique_ptr<store::RecordFile> owned_;
};

bool FinishOne(CascadeIntentFile& intent_file, const std::vector<store::RecordFile*>& open_files) {
  const CascadeIntent& intent = intent_file.intent();
  if (intent.action != kActionChange && intent.action != kActionDelete) return false;
  CascadeFile parent(intent.parent_file, open_files);
  CascadeFile child(intent.child_file, open_files);
  if (parent.get() == nullptr || child.get() == nullptr) return false;
  std::optional<std::size_t> parent_key = parent.get()->KeyIndex(intent.parent_key);
  std::optional<std::size_t> parent_field = parent.get()->FieldIndex(intent.parent_field);
  std::optional<std::size_t> child_field = child.get()->FieldIndex(intent.child_field);
  std::optional<std::size_t> child_key;
  if (!intent.child_key.empty()) {
    child_key = child.get()->KeyIndex(intent.child_key);
    if (!child_key) return false;
  }
  if (!parent_key || !parent_field || !child_field) return false;
  return CarryOut(intent_file, *parent.get(), *parent_key, *parent_field, *child.get(),
                  *child_field, child_key, intent.parent_position, "", "", false);
}

}  // namespace

void SetCascadeStepHook(std::function<void(std::string_view step)> hook) {
  StepHook() = std::move(hook);
}

bool ParentValueRemains(store::RecordFile& parent, std::size_t parent_key, std::size_t parent_field,
                        const std::string& old_value, const std::string& new_value,
                        int32_t position) {
  const std::vector<uint8_t> saved(parent.Record().begin(), parent.Record().end());
  const int32_t current = parent.CurrentPosition();
  store::Field field = parent.FieldAt(parent_field);
  parent.FillRecord(0x00);  // the key's other components at their lowest
  field.SetString(old_value);
  bool remains = false;
  if (parent.SetKeyToValue(parent_key).ok()) {
    while (parent.Next().ok()) {
      const std::string value = field.GetString();
      if (!SameKeyValue(value, old_value)) break;
      // The record just written keeps a value that the key finds under the old one (only its
      // letter case changed): it is no other record.
      if (parent.CurrentPosition() == position && Trimmed(value) == Trimmed(new_value)) continue;
      remains = true;
      break;
    }
  }
  // The walk made another record current: the one before comes back, or none is current if it
  // has gone, so that a later rewrite cannot land on a record the walk passed.
  if (current == 0 || !parent.Get(current).ok()) parent.ForgetCurrent();
  std::copy(saved.begin(), saved.end(), parent.Record().begin());
  return remains;
}

store::Status WriteParentWithCascade(store::RecordFile& parent, std::size_t parent_field,
                                     std::string_view record_name, const ChildCascade& children,
                                     int action, const std::string& old_value,
                                     int32_t parent_position,
                                     const std::function<store::Status()>& write_parent) {
  const std::string new_value =
      action == kActionDelete ? std::string() : parent.FieldAt(parent_field).GetString();
  const bool cascades = children.child_file != nullptr &&
                        (action == kActionDelete ||
                         (action == kActionChange && Trimmed(new_value) != Trimmed(old_value)));
  if (!cascades) return write_parent();

  store::RecordFile& child_file = *children.child_file;
  CascadeIntent intent;
  intent.action = action;
  intent.parent_file = parent.path();
  intent.parent_key = parent.decl().keys.at(children.parent_key).name;
  intent.parent_field = parent.decl().fields.at(parent_field).name;
  intent.parent_position = parent_position;
  intent.child_file = child_file.path();
  intent.child_key =
      children.child_key ? child_file.decl().keys.at(*children.child_key).name : std::string();
  intent.child_field = child_file.decl().fields.at(children.child_field).name;
  intent.old_value = old_value;
  intent.new_value = new_value;
  store::Status recorded;
  std::unique_ptr<CascadeIntentFile> intent_file = CascadeIntentFile::Record(intent, recorded);
  if (!intent_file) return recorded;
  Step("intent");

  store::Status written = write_parent();
  if (!written.ok()) {
    intent_file->Finish();  // the parent is as it was: its children have nothing to follow
    return written;
  }
  Step("parent");
  // A change of a record another station deleted was written as an add: it is where it landed.
  const int32_t written_at = action == kActionDelete ? parent_position : parent.CurrentPosition();
  CarryOut(*intent_file, parent, children.parent_key, parent_field, child_file,
           children.child_field, children.child_key, written_at, record_name,
           children.children_name, true);
  return written;
}

int FinishInterruptedCascades(const std::vector<store::RecordFile*>& open_files) {
  int finished = 0;
  std::set<std::string> folders;
  for (store::RecordFile* file : open_files) {
    if (file == nullptr) continue;
    std::filesystem::path folder = std::filesystem::path(file->path()).parent_path();
    folders.insert(folder.empty() ? "." : folder.string());
  }
  for (const std::string& folder : folders) {
    for (std::unique_ptr<CascadeIntentFile>& intent_file :
         CascadeIntentFile::ClaimAbandoned(folder)) {
      if (FinishOne(*intent_file, open_files)) ++finished;
    }
  }
  return finished;
}

}  // namespace framework
