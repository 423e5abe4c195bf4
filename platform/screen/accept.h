// The accept calls as the procedures use them: they act on the top open form (OpenForm::Top()),
// and the ending-key set that every accept step consults.
#pragma once

#include <vector>

#include "platform/screen/open_form.h"

namespace screen {

// Ending keys (alert keys): a key in this set ends the accept step on the current field.
void AddEndingKey(int key);
// Every key from first to last, inclusive.
void AddEndingKeys(int first, int last);
// Clears the whole set.
void ClearEndingKeys();
void RemoveEndingKey(int key);
bool IsAlerted(int key);
std::vector<int> AlertedKeys();

// The top form's accept step (see OpenForm::Accept). Without an open form it waits for one key,
// which ends the step; AcceptedField() is then 0.
void AcceptInput();
// The field completed or ended by the last accept step (0 without a form).
int AcceptedField();
// Makes field n the next to be accepted.
void SelectField(int n);
// Copies the variables to the screen: all fields, or field n.
void ShowFieldsOnScreen();
void ShowFieldOnScreen(int n);
// Shows the display fields again (a message changed while a field is being edited); entry fields
// keep what is being typed in them.
void ShowDisplayFieldsOnScreen();
// Stores the screen into the variables: all fields, or field n.
void ReadFieldsFromScreen();
void ReadFieldFromScreen(int n);
// The field the next accept step edits (0 without a form).
int CurrentField();

}  // namespace screen
