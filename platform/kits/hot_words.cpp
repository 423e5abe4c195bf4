/*
 * Maps a clicked word to the key to stuff and the hot word reported with it. The table is searched
 * for the word itself, then, if it reads as a function key, for that key's name. Nothing is kept
 * between calls, and matching is exact, so callers pass upper case.
 */
#include "platform/kits/hot_words.h"

#include "platform/keys/keycodes.h"

namespace kits {

namespace {

// "F1".."F12" as a number, 0 otherwise.
int FunctionKeyNumber(const std::string& word) {
  if (word.size() < 2 || word.size() > 3 || word[0] != 'F') return 0;
  int number = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return 0;
    number = number * 10 + (word[i] - '0');
  }
  // A leading zero is refused: "F10" gives 10, but "F09" and "F13" give 0.
  return (number >= 1 && number <= 12 && word[1] != '0') ? number : 0;
}

std::string Cut(std::string word) {
  if (word.size() > kHotWordWidth) word.resize(kHotWordWidth);
  return word;
}

}  // namespace

// The first of duplicate entries wins; the pointer is good only while the table stays unchanged.
const HotWord* FindHotWord(const std::vector<HotWord>& table, const std::string& word) {
  for (const HotWord& entry : table) {
    if (entry.word == word) return &entry;
  }
  return nullptr;
}

WordOutcome ResolveWord(const std::vector<HotWord>& table, const std::string& upper_word) {
  // The lookup precedes the cut, so an overlong word cannot match by its opening characters alone.
  if (const HotWord* entry = FindHotWord(table, upper_word)) return {entry->key, Cut(upper_word)};
  if (int number = FunctionKeyNumber(upper_word)) {
    const std::string name = KeyName(key::F(number));
    if (const HotWord* entry = FindHotWord(table, name)) return {entry->key, name};
    return {key::PseudoHotWord, name};
  }
  return {key::PseudoHotWord, Cut(upper_word)};
}

std::string KeyName(int code) {
  struct FunctionRange {
    int first;
    const char* prefix;
  };
  static constexpr FunctionRange kRanges[] = {{key::F(1), ""},
                                              {key::CtrlF(1), "CTRL_"},
                                              {key::AltF(1), "ALT_"},
                                              {key::ShiftF(1), "SHIFT_"}};
  for (const FunctionRange& range : kRanges) {
    // Code 2563 lies in the range starting at 2561, giving "CTRL_F3".
    if (code >= range.first && code < range.first + 12) {
      const std::string name =
          std::string(range.prefix) + "F" + std::to_string(code - range.first + 1);
      return range.first == key::F(1) ? name + "_KEY" : name;
    }
  }
  if (code >= key::Alt('A') && code <= key::Alt('Z')) {
    return std::string("ALT_") + static_cast<char>('A' + code - key::Alt('A'));
  }
  return {};
}

}  // namespace kits
