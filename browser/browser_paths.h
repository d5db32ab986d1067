// What differs between the systems when a browser is started: where it is usually installed, the
// arguments the system needs, and how a script's folder is handed to it.
#pragma once
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::platform {
class Environment;
class Processes;
}

namespace cx::browser {

// The executables to try, in order, when no setting names one.
std::vector<ustr> defaultBrowserCandidates(platform::Environment& env);
// Whether the browser runs as a program of the host system beneath a Windows compatibility layer
// (a Unix path given to the Windows build under Wine); its paths then take the host's form.
bool hostSystemBrowser(uview executable);
// Arguments this system needs on top of the common ones.
std::vector<std::string> systemBrowserArguments(bool hostBrowser);
// Whether a browser starts without a window when no setting says: people watch it on Windows.
bool headlessByDefault(platform::Environment& env);
// A folder or file a script names, as the browser process takes it.
std::string browserSidePath(uview scriptPath, bool hostBrowser);
// A browser of the host system is no process of the compatibility layer: the id its start gave cannot
// end it. Ends the host's process started with that exact argument (the browser's main process: its
// helpers carry a --type= argument) and waits up to waitMs for it to be gone. True when none runs then.
bool endHostBrowser(platform::Processes& processes, const std::string& argument, int waitMs);

}  // namespace cx::browser
