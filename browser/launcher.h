// Starting a browser for the run (its own temporary profile, a port it chooses) or attaching to one
// that listens on a local DevTools port, and ending the started one.
#pragma once
#include "browser/browser_run.h"

namespace cx::browser {

// Starts the browser the settings name (BROWSER_EXE, BROWSER_HEADLESS) and connects to it.
bool startBrowser(RunContext& ctx, BrowserRun& run);
// Connects to a browser already listening on 127.0.0.1 at that port; it is left running at the end.
bool attachBrowser(RunContext& ctx, BrowserRun& run, int port);
// Closes a started browser, ends its process if it lingers, and removes its profile.
void endStartedBrowser(BrowserRun& run);

// The command line a browser is started with (the executable quoted as Windows reads it).
ustr browserCommandLine(uview executable, const std::string& profile, bool headless,
                        const std::vector<std::string>& extra);

}  // namespace cx::browser
