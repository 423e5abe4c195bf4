/*
 * Decodes two raw byte blocks into values that own their data, so neither result points into the
 * caller's bytes afterwards.
 */
#include "platform/kits/kit_exchange.h"

#include <cctype>

#include "platform/kits/bios_keystroke.h"

namespace kits {

std::vector<HotWord> ReadHotWordBlock(std::span<const uint8_t> block) {
  std::vector<HotWord> words;
  for (std::size_t at = 0; at + kHotWordEntryBytes <= block.size(); at += kHotWordEntryBytes) {
    std::string word;
    for (std::size_t i = 0; i < 7; ++i) {
      // Upper case here because DeliverWord upper-cases the clicked word before looking it up.
      word.push_back(static_cast<char>(std::toupper(block[at + i])));
    }
    while (!word.empty() && (word.back() == ' ' || word.back() == '\0')) word.pop_back();
    // Bytes 1Bh, 01h join to 011Bh, which KeyCodeFromBios turns into key::Esc.
    const auto keystroke = static_cast<uint16_t>(block[at + 7] | block[at + 8] << 8);
    const int key = KeyCodeFromBios(keystroke);
    if (word.empty() || key == 0) continue;
    words.push_back({word, key});
  }
  return words;
}

DisplaySettings ReadDisplaySettings(std::span<const uint8_t> block) {
  DisplaySettings settings;
  // Offsets count from 0; one past the end of a short block leaves the default standing.
  auto byte = [&](std::size_t i, uint8_t& into) {
    if (i < block.size()) into = block[i];
  };
  byte(1, settings.background_char);
  byte(1, settings.shade_char);
  byte(3, settings.background_attr);
  byte(4, settings.shadow_attr);
  byte(5, settings.track_char);
  byte(6, settings.empty_track_char);
  byte(7, settings.track_attr);
  byte(8, settings.arrow_attr);
  byte(9, settings.thumb_attr);
  // Needs both bytes, or the default stays: 70h and 07h give 77h.
  if (block.size() > 11) settings.pointer_xor = static_cast<uint8_t>(block[10] | block[11]);
  if (block.size() > 15) settings.sound_on = block[15] != 0;
  return settings;
}

}  // namespace kits
