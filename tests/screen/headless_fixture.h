// A screen and input wired to a headless terminal and a test clock, fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/screen/accept.h"
#include "platform/screen/open_form.h"
#include "platform/screen/screen.h"
#include "platform/term/headless/headless_backend.h"

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() : terminal(&clock) {
    platform::SetClock(&clock);
    screen::AttachBackend(&terminal);
    input::Reset();
    screen::ClearEndingKeys();
    screen::SetInsertMode(false);
    screen::Current().SetColor(0x07);
    screen::Current().Clear(0x07);
    screen::Current().ClearOverlay();
    screen::Current().ShowCursor(false);
    screen::Current().Present();
    terminal.ResetCounters();
  }
  ~HeadlessTest() override {
    screen::AttachBackend(nullptr);
    input::Reset();
    screen::ClearEndingKeys();
    platform::SetClock(nullptr);
  }

  // What the program's screen buffer holds.
  static std::string Row(int row, int column, int width) {
    return screen::Current().Text(row, column, width);
  }

  platform::TestClock clock;
  term::HeadlessBackend terminal;
};
