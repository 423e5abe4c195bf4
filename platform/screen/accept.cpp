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

void ALERT(int key) { Alerted().insert(key); }

void ALERT(int first, int last) {
  for (int key = first; key <= last; ++key) Alerted().insert(key);
}

void ALERT() { Alerted().clear(); }
void UNALERT(int key) { Alerted().erase(key); }
bool IsAlerted(int key) { return Alerted().count(key) != 0; }
std::vector<int> AlertedKeys() { return {Alerted().begin(), Alerted().end()}; }

void ACCEPT() {
  if (OpenForm* form = OpenForm::Top()) {
    form->Accept();
  } else {
    input::AskKey();
  }
}

int FIELD() {
  const OpenForm* form = OpenForm::Top();
  return form ? form->Field() : 0;
}

void SELECT(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Select(n);
}

void DISPLAY() {
  if (OpenForm* form = OpenForm::Top()) form->Display();
}

void DISPLAY(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Display(n);
}

void UPDATE() {
  if (OpenForm* form = OpenForm::Top()) form->Update();
}

void UPDATE(int n) {
  if (OpenForm* form = OpenForm::Top()) form->Update(n);
}

int CurrentField() {
  const OpenForm* form = OpenForm::Top();
  return form ? form->CurrentField() : 0;
}

}  // namespace screen
