// A window's help topic: set while the window is open, the previous one back when it closes.
#pragma once

#include <string>

#include "platform/control/help_context.h"

namespace sermora {

class HelpTopicScope {
 public:
  explicit HelpTopicScope(const std::string& topic) : previous_(control::HelpTopic()) {
    control::SetHelpTopic(topic);
  }
  ~HelpTopicScope() { control::SetHelpTopic(previous_); }
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace sermora
