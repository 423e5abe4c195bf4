/*
 * Each binding fills only its text pair or only its number pair of accessors, leaving the other
 * null, and its lambdas keep their own copy of the field.
 */
#include "framework/record_binding.h"

namespace framework {

screen::Binding BindStringField(const store::Field& field) {
  return screen::Binding{[field] { return field.GetString(); },
                         [field](std::string_view text) { field.SetString(text); }, nullptr,
                         nullptr};
}

screen::Binding BindNumberField(const store::Field& field) {
  return screen::Binding{nullptr, nullptr, [field] { return field.GetLong(); },
                         [field](int64_t value) { field.SetLong(value); }};
}

}  // namespace framework
