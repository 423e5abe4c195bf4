#include "platform/kits/screen_words.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kits {

bool IsSeparator(uint8_t ch) { return ch == ' ' || ch == 0x00 || (ch >= 0xB0 && ch <= 0xDF); }

namespace {

struct Span {
  int first = 0, last = -1;  // columns, inclusive
};

// The words of one row within [left, right], with the one-blank joining rule.
std::vector<Span> WordsOfRow(const screen::Screen& screen, int row, int left, int right) {
  std::vector<Span> words;
  int column = left;
  while (column <= right) {
    if (IsSeparator(screen.CharAt(row, column))) {
      ++column;
      continue;
    }
    Span word{column, column};
    while (word.last + 1 <= right && !IsSeparator(screen.CharAt(row, word.last + 1))) ++word.last;
    // Join across single blanks of one colour.
    for (;;) {
      const int blank = word.last + 1, next = word.last + 2;
      if (next > right || screen.CharAt(row, blank) != ' ' ||
          IsSeparator(screen.CharAt(row, next))) {
        break;
      }
      const uint8_t attr = screen.AttrAt(row, word.last);
      if (screen.AttrAt(row, blank) != attr || screen.AttrAt(row, next) != attr) break;
      word.last = next;
      while (word.last + 1 <= right && !IsSeparator(screen.CharAt(row, word.last + 1))) {
        ++word.last;
      }
    }
    words.push_back(word);
    column = word.last + 1;
  }
  return words;
}

std::string TrimmedText(const screen::Screen& screen, int row, int left, int right) {
  while (left <= right && IsSeparator(screen.CharAt(row, left))) ++left;
  while (right >= left && IsSeparator(screen.CharAt(row, right))) --right;
  if (right < left) return {};
  return screen.Text(row, left, right - left + 1);
}

uint8_t BackgroundAt(const screen::Screen& screen, int row, int column) {
  return static_cast<uint8_t>((screen.AttrAt(row, column) >> 4) & 0x07);
}

// The word a blank at column pads, or nothing: a command word drawn with blanks around it in a
// colour of its own ("   Ok   ") is the whole of that patch, so its padding answers like its
// letters. The patch is the run of cells of the blank's background colour; it counts when the
// cells on both sides of it (within left..right) have another background and it holds exactly
// one word and no frame, block or shade characters.
std::optional<Span> PaddedWordAround(const screen::Screen& screen, int row, int column, int left,
                                     int right) {
  if (screen.CharAt(row, column) != ' ') return std::nullopt;
  const uint8_t background = BackgroundAt(screen, row, column);
  int first = column, last = column;
  while (first - 1 >= left && BackgroundAt(screen, row, first - 1) == background) --first;
  while (last + 1 <= right && BackgroundAt(screen, row, last + 1) == background) ++last;
  if (first - 1 < left || last + 1 > right) return std::nullopt;
  for (int c = first; c <= last; ++c) {
    const uint8_t ch = screen.CharAt(row, c);
    if (ch != ' ' && IsSeparator(ch)) return std::nullopt;
  }
  std::vector<Span> words = WordsOfRow(screen, row, first, last);
  if (words.size() != 1) return std::nullopt;
  return words.front();
}

}  // namespace

std::string WordAt(const screen::Screen& screen, int row, int column, screen::Rect bounds) {
  bounds = screen::Rect{std::max(bounds.row, 1), std::max(bounds.column, 1), bounds.height,
                        bounds.width};
  const int left = bounds.column;
  const int right = std::min(bounds.column + bounds.width - 1, screen::kColumns);
  if (!bounds.Contains(row, column) || row > screen::kRows || column > right) return {};
  for (const Span& word : WordsOfRow(screen, row, left, right)) {
    if (column >= word.first && column <= word.last) {
      return screen.Text(row, word.first, word.last - word.first + 1);
    }
  }
  if (std::optional<Span> word = PaddedWordAround(screen, row, column, left, right)) {
    return screen.Text(row, word->first, word->last - word->first + 1);
  }
  return {};
}

std::string SpotText(const screen::Screen& screen, screen::Rect spot, int row) {
  const int left = std::max(spot.column, 1);
  const int right = std::min(spot.column + spot.width - 1, screen::kColumns);
  if (right < left) return {};
  std::string text = TrimmedText(screen, row, left, right);
  for (int r = spot.row; text.empty() && r < spot.row + spot.height; ++r) {
    if (r != row && r >= 1 && r <= screen::kRows) text = TrimmedText(screen, r, left, right);
  }
  return text;
}

char HotLetter(const std::string& word) {
  for (char ch : word) {
    if (ch >= 'A' && ch <= 'Z') return ch;
  }
  return 0;
}

std::string UpperCase(std::string word) {
  for (char& ch : word) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return word;
}

}  // namespace kits
