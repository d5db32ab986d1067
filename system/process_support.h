// What the program and process commands share: the service and the process-name test.
#pragma once
#include <vector>

#include "core/text.h"
#include "platform/processes.h"

namespace cx::interp {
class RunContext;
}

namespace cx::system {

// The run's process service; a run without it fails the command rather than the process.
platform::Processes& processes(interp::RunContext& ctx);

// A process matches a name when the file-name part of its executable, or the whole executable text,
// equals the name, letter case ignored ("\" and "/" count as the same separator).
bool processNameMatches(uview executable, uview name);

// The identifiers of every matching process, in the order of the system's list.
std::vector<platform::ProcessId> ProcessIdsByName(platform::Processes& procs, uview name);

}  // namespace cx::system
