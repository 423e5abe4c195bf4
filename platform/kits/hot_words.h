// What a clicked or chosen word stuffs, and the names the kit gives to keys.
#pragma once

#include <string>
#include <vector>

#include "platform/kits/kit_exchange.h"

namespace kits {

// The outcome of a word: the key to stuff and the hot word to report with it.
struct WordOutcome {
  int key = 0;
  std::string hot_word;  // upper case, at most kHotWordWidth characters
};

// The table entry for word (upper case), or nullptr.
const HotWord* FindHotWord(const std::vector<HotWord>& table, const std::string& word);

// A word in the table stuffs its key. A function-key word ("F9") not in the table is named like
// its key ("F9_KEY") and looked up again under that name. Any other word, and a blank one, gives
// pseudo-key 12 with the word (or its key name) as the hot word.
WordOutcome ResolveWord(const std::vector<HotWord>& table, const std::string& upper_word);

// The kit's name of a key: "F9_KEY" for F9, "ALT_P" for Alt-P, "CTRL_F1", "ALT_F2", "SHIFT_F3"
// for the shifted function keys; empty for keys the kit does not name.
std::string KeyName(int key);

}  // namespace kits
