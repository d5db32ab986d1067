// The run's browser automation: one connection to a browser (started by the run, or one the script
// attached to by its DevTools port), the numbered instances (pages) the script drives, the shared
// time-out and the download messages. Lives in the run's resources and ends with the full run: a
// browser the run started is closed and its temporary profile removed; an attached one stays.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/cdp_client.h"
#include "core/text.h"
#include "interp/run_context.h"
#include "platform/processes.h"

namespace cx::browser {

using interp::RunContext;

struct Instance {
  std::string targetId;   // the page; empty once the instance has quit
  std::string sessionId;  // its session on the connection
  bool completed = false; // the top document has fired its load event since the flag was cleared
  bool loading = false;   // the top frame is loading a document
};

class BrowserRun : public interp::RunResource {
 public:
  ~BrowserRun() override;

  CdpClient client;
  std::vector<Instance> instances;  // instance numbers are positions, never reused
  int64_t globTimeout = 60000;      // milliseconds
  bool globDocComplete = false;
  std::string lasterror;

  std::set<std::string> priorKnown;                      // pages open when the connection was made
  std::map<std::string, std::string> finderSessions;     // pages the tag commands reach, by target
  std::vector<ustr> dldlist;                             // "START DOWNLOAD:" / "END DOWNLOAD:" + name
  std::vector<bool> dldTaken;                            // end messages a wait has already returned for
  std::map<std::string, ustr> downloadNames;             // by download id
  bool downloadsOn = false;                              // IEOnDownload>: save into downloadFolder
  ustr downloadFolder;

  // The browser the run started: ended by its process id when the run ends.
  platform::Processes* processes = nullptr;
  platform::ProcessId pid = 0;
  std::filesystem::path profile;
  std::string profileArgument;  // the argument that gave the browser its profile: names its process
  bool hostBrowser = false;   // a program of the host system beneath Wine: paths in the host's form
  std::string initialTarget;  // the page the started browser opened with, taken by the first IECreate

  void handleEvent(const json& msg);
};

BrowserRun& browserRun(RunContext& ctx);

// Makes sure a browser is connected: the one at BROWSER_PORT when set, else (when allowed) a new one
// started with the run. False with run.lasterror set when none can be had.
bool ensureBrowser(RunContext& ctx, BrowserRun& run, bool mayStart);

// A wait's condition between reads: false once the stop key, Exit or the deadline (monotonic ms, 0 for
// none) has come. Keeps the program's windows responsive.
bool keepWaiting(RunContext& ctx, uint64_t deadline);
uint64_t deadlineAfter(RunContext& ctx, int64_t ms);

// Sends a command and returns its "result" object; nothing on an error reply, a broken connection or
// a wait ended by the stop key or the deadline (default: the command's own limit of 30 s).
std::optional<json> command(RunContext& ctx, BrowserRun& run, const std::string& method, const json& params,
                            const std::string& session = {}, uint64_t deadline = 0);

// Attaches to a page and gives it a new instance; -1 when that fails.
int attachInstance(RunContext& ctx, BrowserRun& run, const std::string& targetId, bool completed);

// The instance a script's number names; nullptr outside the range or after it has quit.
Instance* instanceAt(BrowserRun& run, int64_t number);

// Every page of the connected browser: target id and address, in the browser's order.
std::vector<std::pair<std::string, std::string>> pageTargets(RunContext& ctx, BrowserRun& run);

// Ready: not loading and the document's ready state is "interactive" or "complete". Waits until the
// instance is ready or the deadline; false when it is not ready by then.
bool waitReady(RunContext& ctx, BrowserRun& run, Instance& inst, uint64_t deadline);

// Tells the connected browser where downloads go (and to report them), as IEOnDownload> last said.
void applyDownloadSetting(RunContext& ctx, BrowserRun& run);

// Runs a script expression in a page and returns its value; nothing when it threw or the wait ended.
std::optional<json> evaluate(RunContext& ctx, BrowserRun& run, const std::string& session, const std::string& expression,
                             uint64_t deadline = 0);

}  // namespace cx::browser
