#include "deckrun/record_binding.h"

#include "framework/menus.h"

namespace deckrun {

screen::Binding BindStringField(const store::Field& field) {
  return screen::Binding{[field] { return field.GetString(); },
                         [field](std::string_view text) { field.SetString(text); }, nullptr,
                         nullptr};
}

void AssignChoice(int form_field, const store::Field& field) {
  std::string value = field.GetString();
  framework::ASSIGNMENU(form_field, value);
  field.SetString(value);
}

}  // namespace deckrun
