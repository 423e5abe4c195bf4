// A terminal in an 8-bit locale (ISO-8859-1) shows the accented letters of the screen as its own
// letters, not as the plain ones the C locale gets. tmux reads every pane as UTF-8, so the test
// reads the bytes the program writes rather than tmux's screen. Where the machine has not made
// the locale, the test makes it in its own folder (localedef, from the locales package) and
// points LOCPATH there; skipped only when even that cannot be done.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kLatin1Locale = "fr_FR.ISO-8859-1";

bool LocaleAvailable(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  freelocale(locale);
  return true;
}

class E2eEightBitLocale : public EndToEnd {};

// The locale's folder when it had to be made for the test, "" when the machine has it.
std::string MakeLocaleIfMissing(const std::string& folder) {
  if (LocaleAvailable(kLatin1Locale)) return "";
  const std::string locales = folder + "/locales";
  const std::string command = "mkdir -p '" + locales + "' && localedef -i fr_FR -f ISO-8859-1 '" +
                              locales + "/" + kLatin1Locale + "' >/dev/null 2>&1";
  (void)!std::system(command.c_str());  // warnings give a non-zero status; the result counts
  setenv("LOCPATH", locales.c_str(), 1);
  const bool made = LocaleAvailable(kLatin1Locale);
  unsetenv("LOCPATH");
  return made ? locales : "-";
}

TEST_F(E2eEightBitLocale, AccentedLettersAreDrawnAsTheLocalesOwnLetters) {
  const std::string locales = MakeLocaleIfMissing(scratch());
  if (locales == "-") GTEST_SKIP() << kLatin1Locale << " cannot be made here";
  CreateSermoraFiles();
  SeedCategories({"Youth"});
  SeedTapes({{DayNumber(1993, 4, 5), "7:00pm", "Jones", "Caf\u00e9 No\u00ebl \u00bd", "Youth", "1",
              "2"}});
  StartOptions options;
  options.environment["LANG"] = kLatin1Locale;
  if (!locales.empty()) options.environment["LOCPATH"] = locales;
  auto session = StartSermora(options);
  ASSERT_TRUE(session->WaitFor("Jones  4/05/93, 7:00pm")) << session->Describe();
  // Recording starts after the first screen; a new size has the whole screen drawn again.
  const std::string output = scratch() + "/output";
  session->RecordOutput(output);
  session->Resize(90, 30);
  EXPECT_TRUE(TmuxTerminal::WaitUntil([&] {
    return ReadFile(output).find("Caf\xE9 No\xEBl \xBD") != std::string::npos;
  })) << ReadFile(output);
  const std::string drawn = ReadFile(output);
  EXPECT_EQ(drawn.find("Cafe Noel"), std::string::npos) << "the plain letters stand in";
  EXPECT_EQ(drawn.find("Caf\xC3\xA9"), std::string::npos) << "UTF-8 in a Latin-1 terminal";
  // The frames stay in the terminal's line-drawing set (xterm's is chosen with ESC ( 0), which
  // Latin-1 has no characters for.
  EXPECT_NE(drawn.find("\x1b(0"), std::string::npos) << drawn;
  session->Key("Escape");
  ExpectTerminalRestored(*session);
}

}  // namespace
}  // namespace e2e
