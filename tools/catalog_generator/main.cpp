// catalog_generator: writes a realistic tape catalog into a folder, for trying Sermora at scale.
//   catalog_generator [--tapes N] [--categories N] [--seed N] FOLDER
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/catalog_generator/catalog_generator.h"

namespace {

// The whole text must be a number: "12x" stops before the end, an empty text is an error, and so
// is a value too large for 64 bits. Negative numbers are refused by the last condition.
bool ParseNumber(std::string_view text, int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: catalog_generator [--tapes N] [--categories N] [--seed N] FOLDER\n"
               "  writes TAPES.DAT, CATEGORY.DAT and NAME.DAT into FOLDER, which must exist\n"
               "  (default 1000000 tapes over 40 categories); refuses when a catalog is there\n"
               "  already\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  catalog::CatalogOptions options;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    int64_t value = 0;
    // An option given last, with no value after it, fails this test and falls through to the usage
    // text, because it starts with a dash.
    if ((arg == "--tapes" || arg == "--categories" || arg == "--seed") && i + 1 < argc) {
      if (!ParseNumber(argv[++i], value)) return Usage();
      if (arg == "--tapes") options.tapes = value;
      if (arg == "--categories") {
        // The generator would quietly limit the count, so a number out of range is refused here
        // instead.
        if (value < 1 || value > int64_t(catalog::CategoryNames().size())) return Usage();
        options.categories = int(value);
      }
      if (arg == "--seed") options.seed = uint32_t(value);
    } else if (!arg.starts_with("-") && folder.empty()) {
      folder = arg;
    } else {
      return Usage();
    }
  }
  if (folder.empty()) return Usage();
  store::Status status = catalog::GenerateCatalog(folder, options, [](int64_t written) {
    // The generator calls every 10,000 tapes and one call in ten is printed. Progress goes to
    // standard error, leaving standard output to the closing summary.
    if (written % 100000 == 0) std::fprintf(stderr, "%lld tapes\n", (long long)written);
  });
  if (!status.ok()) {
    std::fprintf(stderr, "catalog_generator: %s\n", status.ToString().c_str());
    return 1;
  }
  std::printf("%s: %lld tapes over %d categories\n", folder.c_str(), (long long)options.tapes,
              options.categories);
  return 0;
}
