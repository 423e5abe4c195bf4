/*
 * Passes each accept, select, display and store call to the form on top at that moment, and holds
 * one ending-key set shared by all forms. Without an open form the calls do nothing or give 0,
 * except AcceptInput, which still waits for a key. Ending keys stay set until removed, so they
 * carry over from one form to the next.
 */
#include "platform/screen/accept.h"

#include <set>

#include "platform/input/input.h"

namespace screen {
namespace {

std::set<int>& Alerted() {
  static std::set<int> keys;
  return keys;
}

}  // namespace

void AddEndingKey(int key) { Alerted().insert(key); }

// A range whose first key is above its last adds nothing.
void AddEndingKeys(int first, int last) {
  for (int key = first; key <= last; ++key) Alerted().insert(key);
}

void ClearEndingKeys() { Alerted().clear(); }
void RemoveEndingKey(int key) { Alerted().erase(key); }
bool IsAlerted(int key) { return Alerted().count(key) != 0; }
std::vector<int> AlertedKeys() { return {Alerted().begin(), Alerted().end()}; }

void AcceptInput() {
  if (OpenForm* form = OpenForm::Top()) {
    form->Accept();
  } else {
    input::AskKey();
  }
}

int AcceptedField() {
  const OpenForm* form = OpenForm::Top();
  return form ? form->Field() : 0;
}

void SelectField(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Select(n);
}

void ShowFieldsOnScreen() {
  if (OpenForm* form = OpenForm::Top()) form->Display();
}

void ShowFieldOnScreen(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Display(n);
}

void ShowDisplayFieldsOnScreen() {
  OpenForm* form = OpenForm::Top();
  if (form == nullptr) return;
  for (int n = 1; n <= form->FieldCount(); ++n) {
    // Entry fields are passed over because displaying one restarts its editor and drops the
    // typing.
    if (form->Kind(n) == FieldKind::Display) form->Display(n);
  }
}

void ReadFieldsFromScreen() {
  if (OpenForm* form = OpenForm::Top()) form->Update();
}

void ReadFieldFromScreen(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Update(n);
}

int CurrentField() {
  const OpenForm* form = OpenForm::Top();
  return form ? form->CurrentField() : 0;
}

}  // namespace screen
