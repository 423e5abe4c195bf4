#include "sermora/category_tape_count.h"

#include <limits>

#include "framework/child_cascade.h"
#include "framework/rebuild_keys.h"
#include "sermora/kept_tape.h"
#include "sermora/records.h"

namespace sermora {
namespace {

constexpr std::size_t kCategoryFieldIndex = 0;  // CAT.CATEGORY

// Where an entry of the category with that date would stand in the key, before every entry of
// the same value (no record is current, so its position counts as 0).
std::optional<int64_t> PlaceOf(const std::string& name, int32_t date) {
  TAP.ClearRecord();
  TAP.CATEGORY = name;
  TAP.DATE = date;
  TAP.ForgetCurrent();
  store::Result<int64_t> place = TAP.OrdinalPosition(TapesFile::CATEGORYK1);
  if (!place.ok()) return std::nullopt;
  return place.value;
}

// True when the entry at that place of the key is a tape of the category.
bool IsOfCategory(int64_t place, const std::string& name) {
  if (!TAP.SetKeyToOrdinal(TapesFile::CATEGORYK1, place).ok() || !TAP.Next().ok()) return false;
  return framework::SameKeyValue(TAP.CATEGORY.GetString(), name);
}

}  // namespace

std::optional<int64_t> TapesInCategory(const std::string& name) {
  if (!TAP.IsOpen()) return std::nullopt;
  KeptTape kept;
  std::optional<int64_t> first = PlaceOf(name, std::numeric_limits<int32_t>::min());
  std::optional<int64_t> after = PlaceOf(name, std::numeric_limits<int32_t>::max());
  if (!first || !after) return std::nullopt;
  // Only a tape dated at the very top of the key's range stands at or after that place.
  while (IsOfCategory(*after, name)) ++*after;
  return *after - *first;
}

std::string TapesDeletedLine() {
  const std::string name = CAT.CATEGORY.GetString();
  // With another record of the same name left, the tapes keep their category. The record to go
  // is still there, so it is passed as the one to leave out.
  const bool kept = framework::ParentValueRemains(
      CAT, CategoryFile::CATEGORYK1, kCategoryFieldIndex, name, name, CAT.CurrentPosition());
  const std::optional<int64_t> count = kept ? std::optional<int64_t>(0) : TapesInCategory(name);
  if (!count) return "";
  if (*count == 0) return "No tape will be deleted";
  if (*count == 1) return "1 tape will be deleted";
  return std::to_string(*count) + " tapes will be deleted";
}

}  // namespace sermora
