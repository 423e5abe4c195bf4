// Opens the real terminal for the figures tool. Kept apart because the terminal backend's
// header brings in a name that clashes with the screen runtime's namespace.
#pragma once

#include <memory>
#include <string>

#include "platform/term/backend.h"

std::unique_ptr<term::Backend> OpenRealTerminal(std::string& error);
