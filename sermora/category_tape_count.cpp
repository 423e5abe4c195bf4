/*
 * Describes how tapes hang on a category by its name, and from that one description both counts
 * the tapes under a given name and words the delete warning. The counting is left to the
 * framework; here a count is only turned into text.
 */
#include "sermora/category_tape_count.h"

#include "framework/what_delete_takes.h"
#include "sermora/records.h"

namespace sermora {
namespace {

// Places in each record's list of fields; they have to change when a field is added or moved
// before them.
constexpr std::size_t kCategoryFieldIndex = 0;      // CATEGORY.CATEGORY
constexpr std::size_t kTapeCategoryFieldIndex = 4;  // TAPES.CATEGORY

}  // namespace

framework::ChildCascade CategoryTapes() {
  framework::ChildCascade tapes;
  tapes.parent_key = CategoryFile::CATEGORYK1;
  tapes.child_file = &TAPES;
  tapes.child_field = kTapeCategoryFieldIndex;
  tapes.child_key = TapesFile::CATEGORYK1;
  tapes.children_name = "tapes";
  return tapes;
}

std::optional<int64_t> TapesInCategory(const std::string& name) {
  return framework::ChildrenWithValue(CategoryTapes(), name);
}

std::string TapesDeletedLine() {
  const std::optional<int64_t> count =
      framework::WhatDeleteTakes(CATEGORY, kCategoryFieldIndex, CategoryTapes()).children;
  if (!count) return "";
  if (*count == 0) return "No tape will be deleted";
  if (*count == 1) return "1 tape will be deleted";
  return std::to_string(*count) + " tapes will be deleted";
}

}  // namespace sermora
