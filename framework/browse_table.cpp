#include "framework/browse_table.h"

#include <memory>
#include <utility>

#include "framework/accept_step.h"
#include "framework/browse_empty_prompt.h"
#include "framework/browse_functions.h"
#include "framework/browse_page.h"
#include "framework/browse_scroll_bar.h"
#include "framework/calendar_month.h"
#include "framework/calendar_target.h"
#include "framework/globals.h"
#include "framework/locator.h"
#include "framework/main_procedure.h"
#include "framework/open_screen.h"
#include "platform/control/help_context.h"
#include "platform/control/stop_window.h"
#include "platform/input/input.h"
#include "platform/keys/keycodes.h"
#include "platform/kits/mouse_trap.h"
#include "platform/screen/accept.h"
#include "platform/screen/picture.h"

namespace framework {
namespace {

// One run of a browse table: the steps of its loop, each a member.
class BrowseTable {
 public:
  // action: kActionNone to maintain the file, kActionSelect to pick a record.
  BrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor, int16_t action);
  // The picked record's position, 0 when none was picked.
  int32_t Run();
  // The page at the record at position, drawn at once (ShowRecordInTable).
  bool ShowRecord(int32_t position);

 private:
  screen::FormLayout WindowWithTableFields();
  void Open();
  void DrawThumb();
  void MoveHighlight(int row);
  void PrepareAccept();
  void DragThumbTo(int thumb_row);
  void Build();
  void RestartLocator();
  // A date chosen in the calendar over a date-locator table: the locator shows it and the page
  // is filled from the first record on or after it.
  void JumpToDate(int32_t day_number);
  void HotWord();
  // An event on the table field, with the key that ended it (0: none yet).
  void TableEvent(int accepted_key);
  // The empty-table prompt: true when the user chose to add.
  bool EmptyPrompt();
  // The table is empty and its field is next: the prompt shows at once instead of the table
  // waiting for a key first.
  bool WaitsOnEmptyTable();
  // A file that cannot be read is no empty table: damaged keys are rebuilt when this station can
  // have the file to itself; otherwise the stop window says why, once. True while it reads.
  bool CheckReadable();
  // Refuses a change to a file that cannot be read, with the reason: true when refused.
  bool RefusedUnreadable();
  void Add(int key);
  void Change(int key);
  void Delete();
  // The key now being handled was already waiting when the page was refilled without the
  // highlighted record (another station deleted it, or changed it): the key was meant for that
  // record, not for the one the refill highlighted. Chirps and says true when so.
  bool MeantForReplacedRow();
  // A step of one row, by key (Down or Up, or the mouse scroll's Ctrl-Left or Ctrl-Right).
  void StepDown(int key);
  void StepUp(int key);
  void Leave();
  void SelectTable() {
    screen::SelectField(setup_.table_field);
    selected_ = true;
  }

  const BrowseTableSetup& setup_;
  BrowseCursor& cursor_;
  BrowsePage page_;
  int page_rows_;
  int locator_width_ = 20;
  bool date_locator_ = false;
  LocatorState locator_;
  std::unique_ptr<screen::OpenForm> form_;
  std::optional<DateLocatorScope> date_locator_scope_;
  screen::Rect window_rect_;  // as OpenWindow reports it, for the accept step
  screen::Rect table_rect_;
  uint8_t table_attr_ = 0x07;
  ScrollBarPlace bar_;
  const bool picking_;
  int32_t show_after_hot_word_ = 0;  // a record a hot word's handler chose (the calendar's date)
  int16_t target_field_ = 0;
  std::string saved_help_topic_;
  bool cache_requested_ = false;
  bool start_completed_ = false;
  bool beyond_start_ = false;
  bool selected_ = true;  // the form starts on its first field, the start field
  int last_field_ = 0;
  bool leave_ = false;
  int32_t picked_ = 0;  // the picked record's position
  bool unreadable_told_ = false;
  bool replaced_under_waiting_key_ = false;
};

// The table whose own key or hot word is running, for ShowRecordInTable.
BrowseTable* table_running_key = nullptr;

// Makes table the one ShowRecordInTable moves while it lives; put back also when the key
// unwinds (a hang-up while a window of the key waits).
class RunningKey {
 public:
  explicit RunningKey(BrowseTable* table) : outer_(std::exchange(table_running_key, table)) {}
  ~RunningKey() { table_running_key = outer_; }
  RunningKey(const RunningKey&) = delete;
  RunningKey& operator=(const RunningKey&) = delete;

 private:
  BrowseTable* outer_;
};

int TablePageRows(const BrowseTableSetup& setup) {
  if (setup.table_field < 1 || setup.table_field > static_cast<int>(setup.window.fields.size())) {
    return 1;
  }
  return setup.window.fields[static_cast<size_t>(setup.table_field - 1)].rows.height;
}

BrowseTable::BrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor, int16_t action)
    : setup_(setup),
      cursor_(cursor),
      page_(cursor, TablePageRows(setup), setup.row_text),
      page_rows_(page_.page_rows()),
      picking_(action == kActionSelect) {
  if (std::optional<screen::Picture> picture = screen::ParsePicture(setup.locator_picture)) {
    locator_width_ = picture->width;
    date_locator_ = picture->kind == screen::Picture::Kind::Date;
  }
  locator_.capacity = locator_width_;
}

screen::FormLayout BrowseTable::WindowWithTableFields() {
  screen::FormLayout window = setup_.window;
  int count = static_cast<int>(window.fields.size());
  if (setup_.locator_field >= 1 && setup_.locator_field <= count) {
    screen::Field& declared = window.fields[static_cast<size_t>(setup_.locator_field - 1)];
    declared =
        screen::DisplayField(declared.row, declared.column, "@S" + std::to_string(locator_width_),
                             screen::BindText(locator_.text, locator_width_), declared.attr);
  }
  if (setup_.table_field >= 1 && setup_.table_field <= count) {
    screen::Field& table = window.fields[static_cast<size_t>(setup_.table_field - 1)];
    table.kind = screen::FieldKind::Point;
    table.rows.row_text = [this](int row) {
      const auto& rows = page_.rows();
      return row >= 1 && row <= static_cast<int>(rows.size())
                 ? rows[static_cast<size_t>(row - 1)].text
                 : std::string();
    };
    table.rows.row_count = [this] { return static_cast<int>(page_.rows().size()); };
    table.value = screen::Binding{nullptr, nullptr, [this] { return int64_t{page_.current_row()}; },
                                  [this](int64_t row) { MoveHighlight(static_cast<int>(row)); }};
    table_attr_ = table.attr != 0 ? table.attr : window.attr;
  }
  return window;
}

void BrowseTable::Open() {
  saved_help_topic_ = control::HelpTopic();
  if (!setup_.help_topic.empty()) control::SetHelpTopic(setup_.help_topic);
  form_ = OpenWindow(WindowWithTableFields(), setup_.window_options, &window_rect_);
  if (date_locator_) {
    date_locator_scope_.emplace(form_.get(), [this](int32_t day) { JumpToDate(day); });
  }
  page_.set_current_row(1);
  table_rect_ = form_->FieldRect(setup_.table_field);
  table_rect_.height = page_rows_;
  bar_ = PlaceScrollBar(table_rect_.row, page_rows_, form_->rect().column, form_->rect().width,
                        (setup_.window_options & kShadowRight) != 0, setup_.scroll_bar_offset);
}

void BrowseTable::DrawThumb() {
  const PageRow* row = page_.highlighted();
  int64_t count = cursor_.Count();
  int64_t ordinal = row != nullptr ? cursor_.Ordinal(row->entry.position) : 0;
  kits::ScrollBarGroup group;
  group.bar_top = static_cast<int16_t>(bar_.top);
  group.bar_bottom = static_cast<int16_t>(bar_.bottom);
  group.bar_column = static_cast<int16_t>(bar_.column);
  group.thumb_row = static_cast<int16_t>(ThumbRow(bar_, ordinal, count));
  group.record_count = static_cast<int32_t>(count);
  kits::ShowScrollBar(group);
}

// The bar moves within the page without the table's loop turning: the thumb follows it here.
void BrowseTable::MoveHighlight(int row) {
  const bool moved = row != page_.current_row();
  page_.set_current_row(row);
  if (moved && setup_.has_scroll_bar && start_completed_) DrawThumb();
}

void BrowseTable::PrepareAccept() {
  if (start_completed_) CheckReadable();
  screen::ClearEndingKeys();
  replaced_under_waiting_key_ = false;
  if (last_field_ == setup_.start_field || last_field_ == setup_.table_field) {
    // The highlighted record goes into the buffer, so the window can show its details; a row
    // whose record has gone makes the page refill without it. A key already waiting then (a menu
    // word the last key stood for) was chosen with the old row in view.
    if (!page_.empty() && !page_.RefreshHighlightedRow()) {
      page_.Refresh(0);
      page_.RefreshHighlightedRow();
      replaced_under_waiting_key_ = input::KeyWaiting();
    }
    if (page_.empty()) cursor_.ClearBuffer();
    if (setup_.on_highlight) setup_.on_highlight();
  }
  screen::ShowFieldsOnScreen();
  kits::ClearMouseEvent();
  if (locator_.waiting_click) {
    // A click that ended the locator's pause is still to be taken.
    kits::Exchange().event = *locator_.waiting_click;
    locator_.waiting_click.reset();
  }
  kits::RegisterHotSpots(setup_.window.hot_spots, form_->rect().row, form_->rect().column);
  for (int key : {int{key::PseudoAdd}, int{key::PseudoChange}, int{key::PseudoDelete},
                  int{key::CtrlLeft}, int{key::CtrlRight}, int{key::KeypadStar}, kCopyKey}) {
    screen::AddEndingKey(key);
  }
  if (!selected_) screen::SelectField(setup_.locator_field);
  selected_ = false;
  if (last_field_ == setup_.start_field || last_field_ == setup_.table_field)
    screen::ReadFieldsFromScreen();
  if (beyond_start_) NEXT_TABLE_FILL = 0;
}

void BrowseTable::DragThumbTo(int thumb_row) {
  int64_t entry = EntryForThumb(bar_, thumb_row, cursor_.Count());
  if (entry == 0) return;
  cursor_.SeekOrdinal(entry);
  int32_t position = cursor_.Next();
  if (position == 0) return;
  CursorEntry at = cursor_.CurrentEntry();
  at.position = position;
  cursor_.SeekEntry(at);
  page_.FillFromWalk(position);
}

void BrowseTable::RestartLocator() {
  LocatorPlace place;
  screen::Rect locator = form_->FieldRect(setup_.locator_field);
  place.row = locator.row;
  place.column = locator.column;
  place.start_field_current = screen::CurrentField() == setup_.start_field;
  place.is_date = date_locator_;
  place.key_field_length = locator_width_;
  locator_.restart = true;
  int32_t unused = 0;
  HandleLocatorKey(locator_, 0, place, cursor_, unused, [] {});
  screen::ShowFieldOnScreen(setup_.locator_field);
}

void BrowseTable::JumpToDate(int32_t day_number) {
  locator_.text.clear();
  locator_.length = 0;
  locator_.date_flag = -1;
  for (char c : SelectionKeys(day_number)) LocatorType(locator_, c);
  locator_.replace_on_type = true;
  screen::ShowFieldOnScreen(setup_.locator_field);
  cursor_.SeekFirstComponent(std::to_string(day_number));
  int32_t found = cursor_.Next();
  if (found == 0) {
    cursor_.SeekEnd();
    found = cursor_.Previous();
  }
  show_after_hot_word_ = found;  // the hot-word step fills the page there
}

void BrowseTable::Build() {
  int32_t position = 0;
  switch (ChooseTableStart(position, cursor_, cache_requested_, picking_)) {
    case kBuildAtPosition:
      page_.FillAt(position);
      break;
    case kBuildLastPage:
      page_.FillLast();
      break;
    default:
      page_.FillFirst();
      break;
  }
  start_completed_ = true;
  beyond_start_ = true;  // the cursor goes on to the table field; later turns reset NEXT_TABLE_FILL
  RestartLocator();
}

bool BrowseTable::MeantForReplacedRow() {
  if (!replaced_under_waiting_key_) return false;
  replaced_under_waiting_key_ = false;
  kits::Chirp();
  return true;
}

void BrowseTable::HotWord() {
  if (Trimmed(HOTWORD).empty()) return;
  NEXT_TABLE_FILL = 0;
  show_after_hot_word_ = 0;
  screen::ReadFieldsFromScreen();
  if (MeantForReplacedRow()) return;
  if (!page_.empty() && !page_.ReadHighlighted()) {
    // The highlighted row's record has gone or changed since it was shown: no menu word may act
    // on whatever the slot holds now. The table shows the file as it is; the user chooses again.
    page_.Refresh(0);
    kits::Chirp();
    return;
  }
  int16_t handled = 0;
  {
    RunningKey running{this};
    HandleProgramHotWords(key::PseudoHotWord, handled);
    kits::HandleKitHotKeys(handled);
    if (handled == 0 && setup_.hot_words && setup_.hot_words()) handled = 1;
  }
  if (handled == 0) {
    NEXT_TABLE_FILL = kRefreshCurrentRow;
    kits::Chirp();
  }
  if (show_after_hot_word_ != 0) {
    page_.FillAt(show_after_hot_word_);
    show_after_hot_word_ = 0;
  } else {
    page_.Refresh(NEXT_TABLE_FILL);
  }
}

void BrowseTable::Add(int key) {
  if (!setup_.may_add || !setup_.update_form) return kits::Chirp();
  if (RefusedUnreadable()) return;
  if (key == key::KeypadStar && MeantForReplacedRow()) return;
  if (key != key::KeypadStar || !page_.ReadHighlighted()) cursor_.ClearBuffer();
  screen::ReadFieldsFromScreen();
  const FormResult result = setup_.update_form(kActionAdd);
  if (result.done()) {
    page_.FillAt(result.position);
  } else if (!setup_.show_empty_prompt && page_.empty()) {
    leave_ = true;
  }
}

void BrowseTable::Change(int key) {
  if (RefusedUnreadable() || MeantForReplacedRow()) return;
  bool read = page_.ReadHighlighted();
  if (picking_ && key == key::Enter) {
    if (read) {
      picked_ = page_.highlighted()->entry.position;
      leave_ = true;
    } else {
      page_.Refresh(0);  // the row's record has gone: nothing to pick
    }
    return;
  }
  if (!setup_.may_change || !setup_.update_form) return kits::Chirp();
  if (!read) return page_.Refresh(0);
  // Written or not, the row shows the record as the buffer holds it now (another station's
  // values after "Changed By Another Station").
  (void)setup_.update_form(kActionChange);
  page_.FillAt(cursor_.BufferPosition());
}

void BrowseTable::Delete() {
  if (RefusedUnreadable() || MeantForReplacedRow()) return;
  bool read = page_.ReadHighlighted();
  if (!setup_.may_delete || !setup_.update_form) return kits::Chirp();
  if (!read) return page_.Refresh(0);
  if (setup_.update_form(kActionDelete).done()) page_.Refresh(NEXT_TABLE_FILL);
}

void BrowseTable::StepDown(int key) {
  bool read = page_.StepDown();
  int row = page_.current_row();
  ScrollTable(table_rect_, +1, page_, row, read, static_cast<int>(page_.rows().size()), table_attr_,
              key);
  page_.set_current_row(row);
}

void BrowseTable::StepUp(int key) {
  bool read = page_.StepUp();
  int row = page_.current_row();
  ScrollTable(table_rect_, -1, page_, row, read, 1, table_attr_, key);
  page_.set_current_row(row);
}

bool BrowseTable::EmptyPrompt() {
  switch (ShowEmptyTablePrompt(form_->rect(), setup_.window_options, setup_.window.hot_spots)) {
    case kEmptyHotWord:
      HotWord();
      return false;
    case kEmptyLeave:
      leave_ = true;
      return false;
    default:
      return true;
  }
}

bool BrowseTable::WaitsOnEmptyTable() {
  int current = screen::CurrentField();
  return start_completed_ && page_.empty() && setup_.show_empty_prompt &&
         (current == setup_.locator_field || current == setup_.table_field) &&
         cursor_.Unreadable().empty();
}

bool BrowseTable::CheckReadable() {
  if (cursor_.Unreadable().empty()) {
    unreadable_told_ = false;
    return true;
  }
  if (unreadable_told_) return false;  // once for each time it stops reading
  unreadable_told_ = true;
  if (cursor_.Mend()) {
    if (page_.empty()) {
      page_.FillFirst();
    } else {
      page_.Refresh(0);
    }
    if (cursor_.Unreadable().empty()) {
      unreadable_told_ = false;
      return true;
    }
  }
  control::Stop(cursor_.Unreadable());
  return false;
}

bool BrowseTable::RefusedUnreadable() {
  const std::string why = cursor_.Unreadable();
  if (why.empty()) return false;
  control::Stop(why);
  return true;
}

void BrowseTable::TableEvent(int accepted_key) {
  // A file that cannot be read is no empty table: its keys go on to be refused with the reason.
  if (page_.empty() && cursor_.Unreadable().empty()) {
    if (setup_.show_empty_prompt && !EmptyPrompt()) return;
    accepted_key = key::PseudoAdd;  // an empty table goes on as an add
  }
  int key = accepted_key == kCopyKey ? int{key::KeypadStar} : accepted_key;
  LocatorPlace place;
  screen::Rect locator = form_->FieldRect(setup_.locator_field);
  place.row = locator.row;
  place.column = locator.column;
  place.is_date = date_locator_;
  place.key_field_length = locator_width_;
  int32_t found = 0;
  if (HandleLocatorKey(locator_, key, place, cursor_, found,
                       [] { screen::ShowFieldsOnScreen(); }) == 1) {
    page_.FillFromWalk(found);
    SelectTable();
  }
  if (setup_.extra_keys) {
    RunningKey running{this};
    if (setup_.extra_keys(key)) return;
  }
  switch (key) {
    case key::Ins:
    case key::PseudoAdd:
    case key::KeypadStar:
      return Add(key);
    case key::Enter:
    case key::CtrlEnter:
    case key::PseudoChange:
      return Change(key);
    case key::Del:
    case key::PseudoDelete:
      return Delete();
    case key::Down:
    case key::CtrlLeft:
      return StepDown(key);
    case key::Up:
    case key::CtrlRight:
      return StepUp(key);
    case key::PgDn:
      return page_.PageDown();
    case key::PgUp:
      return page_.PageUp();
    case key::CtrlPgDn:
      return page_.FillLast();
    case key::CtrlPgUp:
      return page_.FillFirst();
    default:
      return;  // taken by the locator, or nothing for this table
  }
}

bool BrowseTable::ShowRecord(int32_t position) {
  if (position == 0 || !cursor_.Read(position)) return false;
  page_.FillAt(position);
  if (page_.empty() || !page_.RefreshHighlightedRow()) return false;
  form_->Display(setup_.table_field);
  if (setup_.has_scroll_bar) DrawThumb();
  if (setup_.on_highlight) setup_.on_highlight();
  return true;
}

void BrowseTable::Leave() {
  date_locator_scope_.reset();
  page_.Clear();
  if (cache_requested_) cursor_.ReleaseCache();
  if (setup_.has_scroll_bar) kits::DropScrollBar();
  control::SetHelpTopic(saved_help_topic_);
}

int32_t BrowseTable::Run() {
  Open();
  if (!form_) return 0;
  // Leaving also when a procedure called from the table unwinds past it (a restart at the main
  // screen, the end of the program): the cache, the scroll bar and the help topic go back.
  struct LeaveOnExit {
    BrowseTable* table;
    ~LeaveOnExit() { table->Leave(); }
  } leave_on_exit{this};
  while (!leave_) {
    if (setup_.has_scroll_bar && start_completed_) DrawThumb();
    PrepareAccept();
    if (WaitsOnEmptyTable()) {
      last_field_ = setup_.table_field;
      TableEvent(0);
      continue;
    }
    const AcceptResult step = AcceptStep(target_field_, setup_.procedure_name, window_rect_);
    if (step.outcome == AcceptOutcome::kLeave) break;
    if (step.outcome == AcceptOutcome::kRestart) {
      selected_ = true;
      continue;
    }
    int field = step.field;
    last_field_ = field;
    if (field > setup_.start_field) beyond_start_ = true;
    const kits::MouseEventRecord& event = kits::Exchange().event;
    if (setup_.has_scroll_bar && event.code == kits::kEventScrollBar) {
      DragThumbTo(event.thumb_row);
      SelectTable();
      continue;
    }
    if (event.code == kits::kEventTableRow) {
      page_.set_current_row(event.table_row);
      SelectTable();
      continue;
    }
    if (step.key == key::PseudoHotWord) {
      HotWord();
      continue;
    }
    int16_t handled = 0;
    HandleProgramHotWords(step.key, handled);
    kits::HandleKitHotKeys(handled);
    if (handled != 0) continue;
    if (field == setup_.start_field) {
      Build();
    } else if (field == setup_.locator_field) {
      screen::SelectField(step.key == key::Esc ? setup_.start_field : setup_.table_field);
      selected_ = true;
      RestartLocator();
    } else if (field == setup_.table_field) {
      TableEvent(step.key);
    }
  }
  return picked_;
}

}  // namespace

bool ShowRecordInTable(int32_t position) {
  return table_running_key != nullptr && table_running_key->ShowRecord(position);
}

void RunBrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor) {
  BrowseTable table(setup, cursor, kActionNone);
  (void)table.Run();  // nothing is picked here
}

FormResult PickFromBrowseTable(const BrowseTableSetup& setup, BrowseCursor& cursor) {
  BrowseTable table(setup, cursor, kActionSelect);
  const int32_t picked = table.Run();
  return picked != 0 ? FormResult{kActionNone, picked} : FormResult{kActionSelect, 0};
}

}  // namespace framework
