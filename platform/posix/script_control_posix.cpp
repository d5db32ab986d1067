/*
 * Reports script control as unavailable here and never creates one.
 */
#include "platform/script_control.h"

namespace cx::platform {

bool scriptControlAvailable() { return false; }
std::unique_ptr<ScriptControl> createScriptControl() { return nullptr; }

}  // namespace cx::platform
