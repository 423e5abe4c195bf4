/*
 * Holds two process-wide strings behind setters and getters; a reference from a getter shows
 * whatever a later set stores there.
 */
#include "platform/control/help_context.h"

namespace control {
namespace {

std::string help_file_name;
std::string help_topic;

}  // namespace

void SetHelpFile(const std::string& name) { help_file_name = name; }
const std::string& HelpFileName() { return help_file_name; }

void SetHelpTopic(const std::string& topic) { help_topic = topic; }
const std::string& HelpTopic() { return help_topic; }

}  // namespace control
