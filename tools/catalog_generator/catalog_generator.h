// A realistic tape catalog of any size, for trying Sermora at scale: TAPES.DAT, CATEGORY.DAT and
// NAME.DAT written through the program's own record declarations, so the program opens them as
// its own. The same options always give the same catalog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/status.h"

namespace catalog {

struct CatalogOptions {
  int64_t tapes = 1000000;
  int categories = 40;  // 1 .. CategoryNames().size()
  uint32_t seed = 1;
  int first_year = 1950;  // services are spread over these years, on their usual weekdays
  int last_year = 2026;
  std::string church_name = "First Community Church of Millbrook";
};

// One tape's values, before they go into the record buffer.
struct TapeValues {
  int32_t date = 0;  // day number
  std::string time, speaker, title, category, set_number, set_total;
};

// The category names the generator uses, in the order they are handed out.
const std::vector<std::string>& CategoryNames();

// The n-th tape (0-based) of a catalog made with these options; a pure function. Categories are
// spread evenly: with 10^6 tapes over 40 categories each has 25,000.
TapeValues MakeTape(int64_t n, const CatalogOptions& options);

// Writes the catalog into folder (which must exist): the categories, the church name record
// and the tapes, in an order that mixes dates and categories as years of typing would. An
// existing catalog is never added to or overwritten: when TAPES.DAT, CATEGORY.DAT or NAME.DAT is
// there already it refuses with 5 "ACCESS DENIED"; a folder that is not there gives 3 "PATH NOT
// FOUND" naming the folder; otherwise the store's codes. progress, when given, is called every
// 10,000 tapes with the number written so far.
store::Status GenerateCatalog(const std::string& folder, const CatalogOptions& options,
                              const std::function<void(int64_t)>& progress = {});

}  // namespace catalog
