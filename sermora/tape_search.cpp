#include "sermora/tape_search.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/text/base_letters.h"

namespace sermora {
namespace {

// The fold of every byte, looked up once per search instead of once per character.
struct Fold {
  std::array<std::string_view, 256> letters;
  Fold() {
    for (int c = 0; c < 256; ++c) letters[c] = text::BaseLetters437(static_cast<uint8_t>(c));
  }
};

// The field's bytes, trailing blanks left off.
std::string_view FieldBytes(std::span<const uint8_t> record, const store::FieldDecl& field) {
  std::string_view bytes(reinterpret_cast<const char*>(record.data()) + field.offset, field.width);
  const size_t end = bytes.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
}

bool Holds(const Fold& fold, std::string_view field, std::string_view wanted,
           std::string& scratch) {
  scratch.clear();
  for (char c : field) scratch += fold.letters[static_cast<uint8_t>(c)];
  return scratch.find(wanted) != std::string::npos;
}

bool Before(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

store::Result<TapeMatch> FindTape(TapesFile& tapes, std::string_view text,
                                  std::span<const uint8_t> after) {
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return {store::Status(), TapeMatch{}};
  const std::string wanted = text::BaseLettered437(text.substr(0, end + 1));
  static const Fold fold;
  const store::FieldDecl& title = tapes.decl().fields[*tapes.FieldIndex("TITLE")];
  const store::FieldDecl& speaker = tapes.decl().fields[*tapes.FieldIndex("SPEAKER")];
  // The nearest match after the starting place, and the first of all for the wrap.
  std::vector<uint8_t> next, first;
  int32_t next_position = 0, first_position = 0;
  std::string scratch;
  store::Status status = tapes.ScanRecords([&](int32_t position, std::span<const uint8_t> record) {
    if (!Holds(fold, FieldBytes(record, title), wanted, scratch) &&
        !Holds(fold, FieldBytes(record, speaker), wanted, scratch)) {
      return true;
    }
    std::vector<uint8_t> entry = tapes.EncodedEntry(TapesFile::DATEK1, record, position);
    if (Before(after, entry) && (next_position == 0 || Before(entry, next))) {
      next = entry;
      next_position = position;
    }
    if (first_position == 0 || Before(entry, first)) {
      first = std::move(entry);
      first_position = position;
    }
    return true;
  });
  if (!status.ok()) return {status, TapeMatch{}};
  if (next_position != 0) return {status, TapeMatch{next_position, false}};
  return {status, TapeMatch{first_position, first_position != 0}};
}

std::vector<uint8_t> BufferEntry(TapesFile& tapes) {
  return tapes.EncodedEntry(TapesFile::DATEK1, tapes.Record(), tapes.CurrentPosition());
}

}  // namespace sermora
