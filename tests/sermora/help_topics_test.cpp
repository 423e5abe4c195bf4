#include <gtest/gtest.h>

#include <optional>

#include "platform/help/help_file.h"

namespace {

// Every topic a Sermora window names must have real text in the help file the program ships.
TEST(SermoraHelp, EveryTopicTheProgramNamesHasText) {
  std::optional<help::HelpFile> file = help::LoadHelpFile(SERMORA_HELP_SOURCE);
  ASSERT_TRUE(file.has_value());
  for (const char* name : {"001", "002", "003", "004", "005", "008", "009", "VERIFYDE", "MTCAL"}) {
    const help::Topic* topic = file->Find(name);
    ASSERT_NE(topic, nullptr) << name;
    EXPECT_NE(topic->title, topic->name) << name << " has no title";
    std::size_t words = 0;
    for (const std::string& line : topic->lines) {
      EXPECT_LE(line.size(), 76u) << name << ": " << line;
      words += line.find_first_not_of(' ') == std::string::npos ? 0 : 1;
    }
    EXPECT_GE(words, 2u) << name;
  }
}

}  // namespace
