// Reading help files: topics, names, damaged input, where the file is found, and wrapping.
#include "platform/help/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "tests/support/scratch_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Text ahead of the first marker belongs to no topic, so the editor's note vanishes and two topics
// remain. Both CRLF and bare LF end a line.
TEST(HelpFileParse, TopicsTitlesAndText) {
  help::HelpFile file = help::HelpFile::Parse(
      "Editor's note, never shown\r\n"
      "@topic MTCAL  Calendar  \r\n"
      "\r\n"
      "Left and Right move one day.\r\n"
      "@@topic is shown with one @\r\n"
      "@other stays as it is\r\n"
      "\r\n"
      "@topic 009\n"
      "Type how many.\n"
      "@topicnot a topic line\n"
      "\n\n");
  ASSERT_EQ(file.Topics().size(), 2u);
  const help::Topic* calendar = file.Find("MTCAL");
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->title, "Calendar");
  // Blank lines around the text are dropped. A doubled @ at the start of a line loses one, which
  // is how a text line can begin with @topic; another word after a single @ leaves the line
  // untouched.
  EXPECT_EQ(calendar->lines, (Lines{"Left and Right move one day.", "@topic is shown with one @",
                                    "@other stays as it is"}));
  const help::Topic* copies = file.Find("009");
  ASSERT_NE(copies, nullptr);
  // A marker with a name and no title uses the name as its title.
  EXPECT_EQ(copies->title, "009");
  // The marker needs a blank after it, so "@topicnot" is ordinary text and stays in topic 009.
  EXPECT_EQ(copies->lines, (Lines{"Type how many.", "@topicnot a topic line"}));
}

TEST(HelpFileParse, NamesMatchWithoutCaseOrBlanks) {
  help::HelpFile file = help::HelpFile::Parse(
      "@topic TapeForm first\nFirst.\n@topic tapeform second\nSecond.\n@topic\n@topic   \n");
  ASSERT_EQ(file.Topics().size(), 1u) << "a repeated name keeps the first; a bare marker is none";
  struct Case {
    const char* asked;
    bool found;
  };
  // The asked name is trimmed and compared whole, without case: neither the shorter TAPE nor the
  // longer TAPEFORM2 may match, and an empty name finds nothing.
  const Case cases[] = {{"TAPEFORM", true},   {"tapeform", true}, {"  TapeForm    ", true},
                        {"TAPEFORM2", false}, {"TAPE", false},    {"", false}};
  for (const Case& c : cases) {
    const help::Topic* topic = file.Find(c.asked);
    EXPECT_EQ(topic != nullptr, c.found) << "'" << c.asked << "'";
    if (topic) {
      // The text tells the two topics apart: "First." shows that the later tapeform did not
      // replace TapeForm or add to it.
      EXPECT_EQ(topic->lines, Lines{"First."});
    }
  }
}

TEST(HelpFileParse, TabsAndControlBytesAreMadeSafeToShow) {
  help::HelpFile file =
      help::HelpFile::Parse("@topic T\nA\tB\nab\tc\n\x1b[2J\x07x\x7f\x01y\n\xb0\xdb ok");
  const help::Topic* topic = file.Find("T");
  ASSERT_NE(topic, nullptr);
  // Tabs fill up to the next multiple of 8 columns: "A" gets 7 blanks, "ab" gets 6. Control bytes,
  // among them 0x1B and 0x7F, become one blank each, so columns keep their place, while bytes from
  // 128 up pass through.
  EXPECT_EQ(topic->lines, (Lines{"A       B", "ab      c", " [2J x  y", "\xb0\xdb ok"}));
}

TEST(HelpFileParse, LimitsHoldOnHugeInput) {
  std::string text = "@topic BIG\n" + std::string(100000, 'x') + "\n";
  // With the long first line this offers 101 lines more than a topic may hold, so the line limit
  // must cut in.
  for (size_t i = 0; i < help::kMaxTopicLines + 100; ++i) text += "line\n";
  text += "@topic " + std::string(100, 'N') + " after\nstill read\n";
  help::HelpFile file = help::HelpFile::Parse(text);
  const help::Topic* big = file.Find("BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->lines.size(), help::kMaxTopicLines);
  EXPECT_EQ(big->lines[0].size(), help::kMaxLineBytes);
  // The marker gives 100 letters, and the topic is found under the first kMaxNameLength of them.
  // It also shows that reading goes on after an overfull topic.
  const help::Topic* after = file.Find(std::string(help::kMaxNameLength, 'N'));
  ASSERT_NE(after, nullptr) << "a long name is cut, the topic still read";
  EXPECT_EQ(after->lines, Lines{"still read"});
}

TEST(HelpFileParse, RandomBytesNeverBreakIt) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20261222);
  const std::string pieces[] = {"@topic ", "@topic X\n", "@@", "\r", "\n", "\t", "\0", "A B "};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int length = static_cast<int>(random() % 2000);
    for (int i = 0; i < length; ++i) {
      // About one draw in four adds a whole piece, because single random bytes would hardly ever
      // spell a marker.
      if (random() % 4 == 0) {
        text += pieces[random() % std::size(pieces)];
      } else {
        text.push_back(static_cast<char>(random() % 256));
      }
    }
    help::HelpFile file = help::HelpFile::Parse(text);
    for (const help::Topic& topic : file.Topics()) {
      EXPECT_FALSE(topic.name.empty());
      EXPECT_LE(topic.name.size(), help::kMaxNameLength);
      // This compares addresses, not contents. It holds only if names are unique and are stored in
      // a form that Find matches, since a repeated name would lead back to the first topic.
      EXPECT_EQ(file.Find(topic.name), &topic);
      for (const std::string& line : topic.lines) {
        for (char c : line) {
          unsigned char byte = static_cast<unsigned char>(c);
          // The test needs the unsigned value: where char is signed, bytes from 128 up would be
          // negative and fail the lower bound.
          ASSERT_TRUE(byte >= 32 && byte != 127) << "control byte " << int(byte);
        }
      }
    }
  }
}

TEST(WrapLines, GoldenTable) {
  struct Case {
    Lines lines;
    size_t width;
    Lines expected;
  };
  // Blanks at a break are dropped, so "one   two" at width 4 leaves no blank line. A word wider
  // than the width is cut hard: 12 letters at 5 give 5, 5 and 2. An empty line stays a line, and
  // leading blanks count, so "  indented" fills a width of 10 exactly.
  const Case cases[] = {
      {{"short"}, 10, {"short"}},
      {{"exactly ten"}, 11, {"exactly ten"}},
      {{"one two three"}, 7, {"one two", "three"}},
      {{"one   two"}, 4, {"one", "two"}},
      {{"abcdefghijkl"}, 5, {"abcde", "fghij", "kl"}},
      {{"", "a b"}, 1, {"", "a", "b"}},
      {{"  indented text here"}, 10, {"  indented", "text here"}},
  };
  for (const Case& c : cases) EXPECT_EQ(help::WrapLines(c.lines, c.width), c.expected);
}

// Gives each test a scratch folder with an empty work folder, made the current directory, and an
// empty programs folder standing for the place of installation.
class HelpFileLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ + "/work");
    std::filesystem::create_directories(root_ + "/programs");
    // Must be read before the change below, or TearDown would have nowhere to return to.
    original_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ + "/work");
  }
  // The current directory belongs to the whole process, so later tests would otherwise start in
  // this scratch folder.
  void TearDown() override { std::filesystem::current_path(original_); }
  void Write(const std::string& path, const std::string& text) { folder_.Write(path, text); }
  test_support::ScratchFolder folder_{"help-test"};
  // Refers into folder_, so folder_ has to stay declared before it: members are built in that
  // order.
  const std::string& root_ = folder_.path();
  std::filesystem::path original_;
};

TEST_F(HelpFileLocation, WorkingDirectoryFirstThenTheProgramsFolder) {
  const std::string programs = root_ + "/programs";
  EXPECT_FALSE(help::LocateHelpFile("SERMORA.HLP", programs).has_value());

  Write("programs/sermora.hlp", "@topic A\ninstalled\n");
  // The name is matched without case, and the result carries the spelling found on disk.
  EXPECT_EQ(help::LocateHelpFile("SERMORA.HLP", programs), programs + "/sermora.hlp");
  // With no programs folder only the working directory is searched, and it is still empty here.
  EXPECT_FALSE(help::LocateHelpFile("SERMORA.HLP", "").has_value());

  Write("work/SERMORA.HLP", "@topic A\nlocal\n");
  std::optional<std::string> found = help::LocateHelpFile("SERMORA.HLP", programs);
  ASSERT_TRUE(found.has_value());
  // The local copy wins over the installed one. Its path is the bare name, so it can be loaded
  // only while the current directory stays the same.
  EXPECT_EQ(*found, "SERMORA.HLP");
  std::optional<help::HelpFile> file = help::LoadHelpFile(*found);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->Find("A")->lines, Lines{"local"});

  EXPECT_FALSE(help::LocateHelpFile("", programs).has_value());
  // A missing file gives no value, unlike an empty file, which loads with no topics.
  EXPECT_FALSE(help::LoadHelpFile(root_ + "/programs/NONE.HLP").has_value());
}

TEST_F(HelpFileLocation, UnreadableOrDirectoryFilesHaveNoTopics) {
  std::filesystem::create_directories(root_ + "/work/FOLDER.HLP");
  std::optional<help::HelpFile> folder = help::LoadHelpFile("FOLDER.HLP");
  // Opening a directory may fail or succeed with nothing to read, depending on the system; either
  // is accepted as long as no topic comes out.
  EXPECT_TRUE(!folder.has_value() || folder->Topics().empty());
  Write("work/EMPTY.HLP", "");
  std::optional<help::HelpFile> empty = help::LoadHelpFile("EMPTY.HLP");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->Topics().empty());
}

}  // namespace
