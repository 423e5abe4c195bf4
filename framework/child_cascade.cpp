#include "framework/child_cascade.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "framework/block_frame.h"
#include "framework/cascade_intent.h"
#include "framework/form_action.h"
#include "framework/globals.h"
#include "framework/key_value_edge.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "framework/rebuild_keys.h"
#include "framework/station_check.h"
#include "framework/wait_for_others.h"
#include "platform/control/stop_window.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"
#include "platform/store/error_code.h"
#include "platform/store/file_system.h"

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

// In the place of the progress window: the wait for a child another station holds was given
// up, so the rest of the children follow when the files are next opened (the intent stays).
void ShowRestLeftForLater(std::string_view children_name, int action) {
  screen::FormLayout window = CascadeWindow();
  window.height = 6;
  window.decorations = BlockFrame(1, 1, 5, 39, kWindowAttr);
  const std::string lines[] = {"Another station holds one of the",
                               std::string(children_name) + ": the rest are " +
                                   (action == kActionDelete ? "deleted" : "changed"),
                               "at the next start. Press a key."};
  for (int i = 0; i < 3; ++i) {
    window.decorations.push_back(screen::FixedText{2 + i, 3, lines[i].substr(0, 36), kWindowAttr});
  }
  std::unique_ptr<screen::OpenForm> open = OpenWindow(window, kShadowRight | kShadowBottom);
  screen::Current().Present();
  WaitForKeyWithPointer();
}

// Carries a recorded intent out: the children follow unless the old value lives on in another
// parent record. The intent goes when nothing is left to do. written_at: where the parent
// record was written; tell_when_kept: the window says so when the children stay.
bool CarryOut(CascadeIntentFile& intent_file, const CascadeParent& parent,
              const ChildCascade& children, int32_t written_at, bool tell_when_kept) {
  const CascadeIntent& intent = intent_file.intent();
  if (ParentValueRemains(parent.file, children.parent_key, parent.key_field, intent.old_value,
                         intent.new_value, written_at)) {
    if (tell_when_kept) ShowNameRemains(parent.record_name, children.children_name, intent.action);
    intent_file.Finish();
    return true;
  }
  ChildWalkCounts counts = CascadeInProgressWindow(
      intent.action, intent.old_value, intent.new_value, *children.child_file, children.child_field,
      children.child_key, [](const ChildWalkCounts&) { Step("child"); });
  Step("done");
  // Children not updated (a wait for a held one given up): the intent stays for the next start.
  if (counts.gave_up) {
    ShowRestLeftForLater(children.children_name.empty() ? "records" : children.children_name,
                         intent.action);
  }
  if (counts.failed != 0) return false;
  intent_file.Finish();
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
}

// A record file the cascade needs: the program's own when it has it open, else one opened for
// the time of the cascade from the declaration the data file carries. Only a plain data file
// of the folder is taken; anything else is unusable (why says so) rather than busy.
class CascadeFile {
 public:
  CascadeFile(const std::string& folder, const std::string& name,
              const std::vector<store::RecordFile*>& open_files) {
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (store::Files().StatName(path, &info) != 0 || !S_ISREG(info.st_mode)) {
      why_ = "it names " + name + ", which is not a data file of its folder";
      return;
    }
    for (store::RecordFile* file : open_files) {
      if (file != nullptr && file->IsOpen() && SameFile(file->path(), path)) {
        file_ = file;
        return;
      }
    }
    store::Result<store::FileReport> report = store::InspectFile(path);
    if (!report.ok()) {
      why_ = "it names " + name + ", which is not a data file of this program";
      return;
    }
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
  // Why the file can never serve the cascade; "" when it is only busy now.
  const std::string& why() const { return why_; }

 private:
  store::RecordFile* file_ = nullptr;
  std::unique_ptr<store::RecordFile> owned_;
  std::string why_;
};

// The field of file named name, when it is a text field; and the key named key_name whose first
// component is that field.
std::optional<std::size_t> TextField(const store::RecordFile& file, const std::string& name) {
  std::optional<std::size_t> field = file.FieldIndex(name);
  if (!field || file.decl().fields.at(*field).type != store::FieldType::kString) return {};
  return field;
}
std::optional<std::size_t> KeyLedBy(const store::RecordFile& file, const std::string& key_name,
                                    const std::string& field_name) {
  std::optional<std::size_t> key = file.KeyIndex(key_name);
  if (!key) return {};
  const std::vector<std::string>& components = file.decl().keys.at(*key).components;
  if (components.empty() || file.FieldIndex(components.front()) != file.FieldIndex(field_name)) {
    return {};
  }
  return key;
}

enum class Outcome { kDone, kLater, kRefused };

// True when an intent made after this one goes on from its new value (the name was renamed or
// deleted again before anyone finished this one): then this one's new value need not be there.
bool LaterIntentTakesOver(const std::vector<std::unique_ptr<CascadeIntentFile>>& claimed,
                          std::size_t index) {
  const CascadeIntent& intent = claimed[index]->intent();
  for (std::size_t later = index + 1; later < claimed.size(); ++later) {
    const std::unique_ptr<CascadeIntentFile>& next = claimed[later];
    if (next->intent().parent_file == intent.parent_file &&
        next->intent().child_file == intent.child_file &&
        SameKeyValue(next->intent().old_value, intent.new_value)) {
      return true;
    }
  }
  return false;
}

// Finishes one claimed intent when its files are those it should be and the parent file shows
// that its change was made; why says what is wrong with one that is refused.
// claimed: the folder's intents in the order they were made; index: the one to finish.
Outcome FinishOne(const std::vector<std::unique_ptr<CascadeIntentFile>>& claimed, std::size_t index,
                  const std::vector<store::RecordFile*>& open_files, std::string& why) {
  CascadeIntentFile& intent_file = *claimed[index];
  const CascadeIntent& intent = intent_file.intent();
  CascadeFile parent(intent_file.folder(), intent.parent_file, open_files);
  CascadeFile child(intent_file.folder(), intent.child_file, open_files);
  for (const CascadeFile* file : {&parent, &child}) {
    if (!file->why().empty()) {
      why = file->why();
      return Outcome::kRefused;
    }
  }
  if (parent.get() == nullptr || child.get() == nullptr) return Outcome::kLater;
  store::RecordFile& parents = *parent.get();
  store::RecordFile& children = *child.get();
  std::optional<std::size_t> parent_field = TextField(parents, intent.parent_field);
  std::optional<std::size_t> parent_key = KeyLedBy(parents, intent.parent_key, intent.parent_field);
  std::optional<std::size_t> child_field = TextField(children, intent.child_field);
  std::optional<std::size_t> child_key;
  if (!intent.child_key.empty()) {
    child_key = KeyLedBy(children, intent.child_key, intent.child_field);
  }
  if (!parent_field || !parent_key || !child_field || (!intent.child_key.empty() && !child_key)) {
    why = "it names a key or field that " + intent.parent_file + " or " + intent.child_file +
          " does not have";
    return Outcome::kRefused;
  }
  // A parent that still has the old value: the change never happened (its station died before
  // writing it), or another parent keeps the name. CarryOut then leaves the children alone. A
  // rename that did happen left its new value in the parent file.
  const bool old_remains = ParentValueRemains(parents, *parent_key, *parent_field, intent.old_value,
                                              intent.new_value, intent.parent_position);
  if (!old_remains && intent.action == kActionChange &&
      !ParentValueRemains(parents, *parent_key, *parent_field, intent.new_value, "", 0) &&
      !LaterIntentTakesOver(claimed, index)) {
    why = "it renames to a name " + intent.parent_file + " does not have";
    return Outcome::kRefused;
  }
  ChildCascade declared;
  declared.parent_key = *parent_key;
  declared.child_file = &children;
  declared.child_field = *child_field;
  declared.child_key = child_key;
  return CarryOut(intent_file, CascadeParent{parents, *parent_field, ""}, declared,
                  intent.parent_position, false)
             ? Outcome::kDone
             : Outcome::kLater;
}

// True when the write carries over to the children: a delete, or a change of the key value
// (more than trailing blanks).
bool CarriesOver(const ChildCascade& children, const ParentWrite& write,
                 const std::string& new_value) {
  return children.child_file != nullptr &&
         (write.action == kActionDelete ||
          (write.action == kActionChange && Trimmed(new_value) != Trimmed(write.old_value)));
}

// The intent of the write, naming its files by name in the folder where it is kept beside them.
store::Result<CascadeIntent> IntentFor(const CascadeParent& parent, const ChildCascade& children,
                                       const ParentWrite& write, const std::string& new_value) {
  store::Result<CascadeIntent> result;
  const store::RecordFile& child_file = *children.child_file;
  if (!SameFile(FolderOf(parent.file.path()), FolderOf(child_file.path()))) {
    result.status = store::Status(platform::error::kUnknownDosError, parent.file.path())
                        .WithDetail("a cascade needs its parent and children in one folder");
    return result;
  }
  CascadeIntent& intent = result.value;
  intent.action = write.action;
  intent.parent_file = std::filesystem::path(parent.file.path()).filename().string();
  intent.parent_key = parent.file.decl().keys.at(children.parent_key).name;
  intent.parent_field = parent.file.decl().fields.at(parent.key_field).name;
  intent.parent_position = write.position;
  intent.child_file = std::filesystem::path(child_file.path()).filename().string();
  intent.child_key =
      children.child_key ? child_file.decl().keys.at(*children.child_key).name : std::string();
  intent.child_field = child_file.decl().fields.at(children.child_field).name;
  intent.old_value = write.old_value;
  intent.new_value = new_value;
  return result;
}

// Another station's cascade on the same names, begun before this one, ends first. Its failure
// when it did not (the user gave up the wait, or the wait could not be made).
store::Status WaitForEarlierCascades(const CascadeIntentFile& intent_file,
                                     const store::RecordFile& child_file) {
  store::Status waited;
  const WaitEnd end = WaitForHeldRead(
      [&] {
        return intent_file.EarlierCascadeAtWorkOnItsNames()
                   ? store::Status(platform::error::kRecordIsAlreadyHeld, child_file.path())
                   : store::Status();
      },
      waited);
  if (end != WaitEnd::kDone && waited.ok()) {
    return store::Status(platform::error::kRecordIsAlreadyHeld, child_file.path());
  }
  return waited;
}

// Tells the user once a run about a file under an intent's name that was left alone.
void TellRefused(const RefusedIntent& refused) {
  static std::set<std::string> told;
  const std::filesystem::path path(refused.path);
  std::error_code error;
  std::string folder = std::filesystem::absolute(path.parent_path(), error).lexically_normal();
  if (error) folder = path.parent_path().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!told.insert(folder + "/" + path.filename().string()).second) return;
  control::Stop("The cascade file " + path.filename().string() + " in " + folder +
                " was left alone: " + refused.reason +
                ". Nothing was changed. Remove that file, or ask the administrator to.");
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
  SetBufferToValueEdge(parent, parent_key, parent_field, old_value, ValueEdge::kBefore);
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

store::Status WriteParentWithCascade(const CascadeParent& parent, const ChildCascade& children,
                                     const ParentWrite& write) {
  const std::string new_value = write.action == kActionDelete
                                    ? std::string()
                                    : parent.file.FieldAt(parent.key_field).GetString();
  if (!CarriesOver(children, write, new_value)) return write.write();
  store::Result<CascadeIntent> intent = IntentFor(parent, children, write, new_value);
  if (!intent.ok()) return intent.status;
  store::Status recorded;
  std::unique_ptr<CascadeIntentFile> intent_file =
      CascadeIntentFile::Record(FolderOf(children.child_file->path()), intent.value, recorded);
  if (!intent_file) return recorded;
  Step("intent");
  if (store::Status waited = WaitForEarlierCascades(*intent_file, *children.child_file);
      !waited.ok()) {
    intent_file->Finish();  // nothing written: its children have nothing to follow
    return waited;
  }

  store::Status written = write.write();
  if (!written.ok()) {
    intent_file->Finish();  // the parent is as it was: its children have nothing to follow
    return written;
  }
  Step("parent");
  // A change of a record another station deleted was written as an add: it is where it landed.
  const int32_t written_at =
      write.action == kActionDelete ? write.position : parent.file.CurrentPosition();
  CarryOut(*intent_file, parent, children, written_at, true);
  return written;
}

int FinishInterruptedCascades(const std::vector<store::RecordFile*>& open_files) {
  int finished = 0;
  std::set<std::string> folders;
  for (store::RecordFile* file : open_files) {
    if (file != nullptr) folders.insert(FolderOf(file->path()));
  }
  for (const std::string& folder : folders) {
    ClaimedIntents found = CascadeIntentFile::ClaimAbandoned(folder);
    for (std::size_t i = 0; i < found.claimed.size(); ++i) {
      std::string why;
      const Outcome outcome = FinishOne(found.claimed, i, open_files, why);
      if (outcome == Outcome::kDone) ++finished;
      if (outcome == Outcome::kRefused) found.refused.push_back({found.claimed[i]->path(), why});
    }
    for (const RefusedIntent& refused : found.refused) TellRefused(refused);
  }
  return finished;
}

}  // namespace framework
