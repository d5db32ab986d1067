// Finding a page by a piece of its address, as the tag commands, IEWait> with text and IEGetFromURL>
// do: the first page of the connected browser whose address contains it, letter case ignored.
#pragma once
#include <string>
#include <vector>

#include "browser/browser_run.h"

namespace cx::browser {

std::vector<std::string> pagesByAddress(RunContext& ctx, BrowserRun& run, uview piece);
// A session on the first such page; empty when no browser is connected or no page matches.
std::string pageSession(RunContext& ctx, BrowserRun& run, uview piece);
// Waits until that page has finished loading (the stop key, Exit and the run's time-out end it).
void waitForAddress(RunContext& ctx, BrowserRun& run, uview piece);

}  // namespace cx::browser
