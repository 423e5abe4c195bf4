#include "sermora/sermora_program.h"

#include <gtest/gtest.h>

#include "sermora/records.h"

namespace sermora {
namespace {

// Sermora's column of the differences between the two programs' main modules.
TEST(SermoraProgram, DescribesSermorasOwnStart) {
  const framework::ProgramDescription& program = SermoraProgram();
  EXPECT_EQ(program.main_procedure_name, "SERMORA");
  EXPECT_EQ(program.help_file, "SERMORA.HLP");
  EXPECT_TRUE(program.keep_screen_on_reset);
  EXPECT_EQ(program.blanker_title, "Sermora!");
  ASSERT_EQ(program.files.size(), 3u);
  EXPECT_EQ(program.files[0].file, &TAPES);
  EXPECT_EQ(program.files[0].title, "Tapes");
  EXPECT_EQ(program.files[1].file, &CATEGORY);
  EXPECT_EQ(program.files[1].title, "Category");
  EXPECT_EQ(program.files[2].file, &NAME);
  EXPECT_EQ(program.files[2].title, "Name");
  ASSERT_EQ(program.hot_words.size(), 1u);
  EXPECT_EQ(program.hot_words[0].word, "F9_KEY");
  EXPECT_TRUE(static_cast<bool>(program.hot_words[0].action));
  EXPECT_EQ(program.first_screens.size(), 2u);  // the mouse check, then the main screen
  EXPECT_EQ(TAPES.path(), "TAPES.DAT");
  EXPECT_EQ(CATEGORY.path(), "CATEGORY.DAT");
  EXPECT_EQ(NAME.path(), "NAME.DAT");
}

}  // namespace
}  // namespace sermora
