// Linked with Sermora's own main into the program the blanker's end-to-end case starts: the
// blanker comes after a few idle seconds instead of five minutes. Set before main runs.
#include "framework/blanker.h"

namespace {

constexpr int32_t kQuickBlankDelaySeconds = 12;

const bool quick_blank_delay_set = [] {
  framework::SetBlankDelaySeconds(kQuickBlankDelaySeconds);
  return true;
}();

}  // namespace
