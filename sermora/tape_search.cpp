#include "sermora/tape_search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/store/error_code.h"
#include "platform/text/base_letters.h"

namespace sermora {
namespace {

// How many tapes after the starting place are looked at through the date key before the whole
// file is scanned instead: a word of many titles is found among them at once, and they cost a
// few milliseconds at most.
constexpr int kNearTapes = 4096;

// Looks for one folded text in the title and speaker of records. A scan calls it for every
// tape, so it folds each record into one buffer (both fields, a separator between them that no
// typed text holds) with a byte table and searches that once.
class Matcher {
 public:
  Matcher(const TapesFile& tapes, std::string wanted)
      : wanted_(std::move(wanted)),
        title_(tapes.decl().fields[*tapes.FieldIndex("TITLE")]),
        speaker_(tapes.decl().fields[*tapes.FieldIndex("SPEAKER")]) {
    for (int c = 0; c < 256; ++c) {
      letters_[c] = text::BaseLetters437(static_cast<uint8_t>(c));
      single_[c] = letters_[c].size() == 1 ? letters_[c][0] : kSeveral;
    }
    single_[static_cast<uint8_t>(kSeparator)] = kSeveral;  // a record's own stays apart
    letters_[static_cast<uint8_t>(kSeparator)] = " ";
    // A ligature folds to two letters, the separator follows each field.
    folded_.resize(2 * (title_.width + speaker_.width) + 2);
    ChooseTellingBytes();
  }

  bool Matches(std::span<const uint8_t> record) {
    const std::span<const uint8_t> title = record.subspan(title_.offset, title_.width);
    const std::span<const uint8_t> speaker = record.subspan(speaker_.offset, speaker_.width);
    if (!telling_.empty() && !HasTellingByte(title) && !HasTellingByte(speaker)) return false;
    char* out = folded_.data();
    out = FoldInto(title, out);
    out = FoldInto(speaker, out);
    return std::string_view(folded_.data(), static_cast<size_t>(out - folded_.data()))
               .find(wanted_) != std::string_view::npos;
  }

 private:
  static constexpr char kSeveral = '\0';    // the byte's fold is not one letter
  static constexpr char kSeparator = '\n';  // typed text never holds a line break

  // Most tapes hold nothing like the text. One of its characters that only a few bytes fold to
  // (a letter without accented forms, S with ß, a digit), the rarest of them in English text, tells
  // most of them apart by memchr alone, without folding them.
  void ChooseTellingBytes() {
    constexpr size_t kMostTellingBytes = 3;
    constexpr std::string_view kCommonFirst = " ETAOINSRHLDCUMFPGWYBVKXJQZ";
    size_t best_rarity = 0;
    for (char wanted : wanted_) {
      std::string bytes;
      for (int c = 0; c < 256; ++c) {
        if (c != static_cast<uint8_t>(kSeparator) &&
            letters_[c].find(wanted) != std::string::npos) {
          bytes += static_cast<char>(c);
        }
      }
      const size_t place = kCommonFirst.find(wanted);
      const size_t rarity = place == std::string_view::npos ? kCommonFirst.size() + 1 : place + 1;
      if (bytes.size() <= kMostTellingBytes && rarity > best_rarity) {
        best_rarity = rarity;
        telling_ = bytes;
      }
    }
  }
  bool HasTellingByte(std::span<const uint8_t> field) const {
    for (char byte : telling_) {
      if (std::memchr(field.data(), static_cast<uint8_t>(byte), field.size()) != nullptr) {
        return true;
      }
    }
    return false;
  }

  char* FoldInto(std::span<const uint8_t> field, char* out) const {
    for (uint8_t byte : field) {
      const char folded = single_[byte];
      if (folded != kSeveral) {
        *out++ = folded;
      } else {
        for (char letter : letters_[byte]) *out++ = letter;
      }
    }
    *out++ = kSeparator;
    return out;
  }

  std::string wanted_;
  const store::FieldDecl& title_;
  const store::FieldDecl& speaker_;
  std::array<std::string_view, 256> letters_;
  std::array<char, 256> single_;
  std::vector<char> folded_;
  std::string telling_;  // the bytes one of which a matching record must hold; "" none chosen
};

bool Before(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// The next tapes after the start through the date key: the match among them, or 0 when there is
// none (or the walk could not go on) and the whole file must decide.
int32_t NearMatch(TapesFile& tapes, Matcher& matcher, const FindStart& after) {
  if (after.position == 0) {
    if (!tapes.SetKeyStart(TapesFile::DATEK1).ok()) return 0;
  } else {
    // The starting tape itself comes first (it may be gone: then the scan decides).
    if (!tapes.SetKeyToRecord(TapesFile::DATEK1, after.position).ok()) return 0;
    if (!tapes.Next().ok() || tapes.CurrentPosition() != after.position) return 0;
  }
  for (int seen = 0; seen < kNearTapes; ++seen) {
    if (!tapes.Next().ok()) return 0;  // the end (the wrap is the scan's) or a failure
    if (matcher.Matches(tapes.Record())) return tapes.CurrentPosition();
  }
  return 0;
}

}  // namespace

store::Result<TapeMatch> FindTape(TapesFile& tapes, std::string_view text, const FindStart& after) {
  const size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return {store::Status(), TapeMatch{}};
  Matcher matcher(tapes, text::BaseLettered437(text.substr(0, end + 1)));
  // One look at the file for the walk and the scan: other stations' changes wait till the end.
  store::RecordFile::ReadScope scope(tapes);
  if (const int32_t near = NearMatch(tapes, matcher, after); near != 0) {
    return {store::Status(), TapeMatch{near, false}};
  }
  // The nearest match after the starting place, and the first of all for the wrap.
  std::vector<uint8_t> next, first;
  int32_t next_position = 0, first_position = 0;
  store::Status status = tapes.ScanRecords([&](int32_t position, std::span<const uint8_t> record) {
    if (!matcher.Matches(record)) return true;
    std::vector<uint8_t> entry = tapes.EncodedEntry(TapesFile::DATEK1, record, position);
    if (Before(after.entry, entry) && (next_position == 0 || Before(entry, next))) {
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

FindStart BufferEntry(TapesFile& tapes) {
  return {tapes.CurrentPosition(),
          tapes.EncodedEntry(TapesFile::DATEK1, tapes.Record(), tapes.CurrentPosition())};
}

}  // namespace sermora
