// What a category's delete takes with it, counted through the category key so the warning
// shows it at once however large the catalog is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/child_cascade.h"

namespace sermora {

// The category's tapes: they follow a new name, or go with it when it is deleted.
framework::ChildCascade CategoryTapes();

// The tapes whose category the key finds under name (letter case and trailing blanks do not
// count), from the places of the category's first and last entries in TAPES.CATEGORYK1: a few
// key lookups, never a walk over the tapes. The TAPES record buffer and current record are as
// they were afterwards. nullopt when the key cannot be read.
std::optional<int64_t> TapesInCategory(const std::string& name);

// What the delete warning says about the tapes that go with the category in the CATEGORY
// record buffer: "3 tapes will be deleted", "1 tape will be deleted", "No tape will be deleted"
// (also when another category record keeps the name, so the tapes stay), "" when they cannot
// be counted.
std::string TapesDeletedLine();

}  // namespace sermora
