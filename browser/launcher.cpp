#include "browser/launcher.h"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "browser/browser_paths.h"
#include "interp/wait.h"
#include "platform/environment.h"
#include "platform/platform.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::browser {

namespace {

// The program a started browser runs: the setting, else the first usual place that has one.
ustr browserExecutable(RunContext& ctx) {
  ustr exe;
  if (vars::settingValue(ctx, u"BROWSER_EXE", exe) && !trim(exe).empty()) return trim(exe);
  if (!ctx.os().environment) return {};
  for (const ustr& candidate : defaultBrowserCandidates(*ctx.os().environment)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(candidate), ec)) return candidate;
  }
  return {};
}

bool headlessSetting(RunContext& ctx) {
  ustr v;
  if (vars::settingValue(ctx, u"BROWSER_HEADLESS", v)) return trim(v) == u"1";
  return ctx.os().environment && headlessByDefault(*ctx.os().environment);
}

std::filesystem::path newProfileFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::random_device rd;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::filesystem::path dir = base / ("corvex-browser-" + std::to_string(rd()));
    if (std::filesystem::create_directory(dir, ec)) return dir;
  }
  return {};
}

// DevToolsActivePort holds the port on its first line and the browser's endpoint path on its second.
bool readActivePort(const std::filesystem::path& profile, int& port, std::string& path) {
  std::ifstream in(profile / "DevToolsActivePort");
  std::string first;
  if (!in || !std::getline(in, first) || !std::getline(in, path)) return false;
  port = vars::MyStrToInt(fromUtf8(first));
  if (!path.empty() && path.back() == '\r') path.pop_back();
  return port > 0 && port < 65536 && path.rfind("/devtools/browser/", 0) == 0;
}

void quoteArg(ustr& line, uview arg) {
  if (!arg.empty() && arg.find_first_of(u" \t\"") == uview::npos) {
    line += arg;
    return;
  }
  // Windows rules: backslashes double only before a quote.
  line += u'"';
  size_t slashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    if (c == u'"') line.append(slashes * 2 + 1, u'\\');
    else line.append(slashes, u'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, u'\\');
  line += u'"';
}

size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// The argument that gives a started browser its profile; it also tells its process apart.
std::string profileArgument(const std::string& profile) { return "--user-data-dir=" + profile; }

bool connectTo(RunContext& ctx, BrowserRun& run, int port, const std::string& path) {
  std::string error;
  // Only the loopback address: the endpoint controls the whole browser.
  const std::string url = "ws://127.0.0.1:" + std::to_string(port) + path;
  if (!run.client.connect(url, error)) {
    run.lasterror = "Cannot connect to the browser: " + error;
    return false;
  }
  run.client.onEvent = [&run](const json& msg) { run.handleEvent(msg); };
  for (const auto& [target, address] : pageTargets(ctx, run)) run.priorKnown.insert(target);
  // New pages (windows opened by pages) are reported so that a wait can see them.
  run.client.post("Target.setDiscoverTargets", {{"discover", true}});
  return true;
}

}  // namespace

ustr browserCommandLine(uview executable, const std::string& profile, bool headless,
                        const std::vector<std::string>& extra) {
  ustr line;
  quoteArg(line, executable);
  std::vector<std::string> args = {"--remote-debugging-port=0", profileArgument(profile), "--no-first-run",
                                   "--no-default-browser-check", "--disable-default-apps", "--disable-sync",
                                   "--disable-background-networking", "--disable-component-update"};
  if (headless) args.insert(args.end(), {"--headless=new", "--disable-gpu"});
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("about:blank");
  for (const std::string& a : args) {
    line += u' ';
    quoteArg(line, fromUtf8(a));
  }
  return line;
}

bool startBrowser(RunContext& ctx, BrowserRun& run) {
  const ustr exe = browserExecutable(ctx);
  if (exe.empty()) {
    run.lasterror = "No browser found: set BROWSER_EXE to the browser's program";
    return false;
  }
  if (!ctx.os().processes) {
    run.lasterror = "Programs cannot be started here";
    return false;
  }
  std::filesystem::path profile = newProfileFolder();
  if (profile.empty()) {
    run.lasterror = "Cannot create a browser profile folder";
    return false;
  }
  const std::u16string profileText = profile.u16string();
  run.hostBrowser = hostSystemBrowser(exe);
  const std::string browserProfile = browserSidePath(ustr(profileText.begin(), profileText.end()), run.hostBrowser);
  const ustr line = browserCommandLine(exe, browserProfile, headlessSetting(ctx), systemBrowserArguments(run.hostBrowser));
  const platform::StartOutcome started = ctx.os().processes->start(line, platform::ssNormal, platform::StartWait::None);
  if (!started.started) {
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
    run.lasterror = "Cannot start the browser " + toUtf8(exe) + ": " + toUtf8(started.message);
    return false;
  }
  run.processes = ctx.os().processes;
  run.pid = started.id;
  run.profile = profile;
  run.profileArgument = profileArgument(browserProfile);
  // The browser writes its port once it listens; it has 30 s for that.
  const uint64_t deadline = deadlineAfter(ctx, 30000);
  int port = 0;
  std::string path;
  while (!readActivePort(profile, port, path)) {
    if (!keepWaiting(ctx, deadline)) {
      run.lasterror = "The browser did not open its DevTools port";
      endStartedBrowser(run);
      return false;
    }
    interp::CXWait(ctx, 20);
  }
  if (!connectTo(ctx, run, port, path)) {
    endStartedBrowser(run);
    return false;
  }
  // The page it opened with is the first instance's.
  const auto pages = pageTargets(ctx, run);
  if (!pages.empty()) run.initialTarget = pages.front().first;
  return true;
}

bool attachBrowser(RunContext& ctx, BrowserRun& run, int port) {
  if (port <= 0 || port >= 65536) {
    run.lasterror = "BROWSER_PORT is not a port number";
    return false;
  }
  CURL* e = curl_easy_init();
  if (!e) return false;
  std::string body;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/json/version";
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(e, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  const CURLcode rc = curl_easy_perform(e);
  curl_easy_cleanup(e);
  if (rc != CURLE_OK) {
    run.lasterror = std::string("No browser at the DevTools port: ") + curl_easy_strerror(rc);
    return false;
  }
  const json info = json::parse(body, nullptr, false);
  std::string ws = info.is_object() ? info.value("webSocketDebuggerUrl", "") : "";
  const size_t at = ws.find("/devtools/browser/");
  if (at == std::string::npos) {
    run.lasterror = "No browser endpoint at the DevTools port";
    return false;
  }
  // Under a compatibility layer the browser on the port is taken for one of the host system.
  run.hostBrowser = hostSystemBrowser(u"/");
  return connectTo(ctx, run, port, ws.substr(at));
}

void endStartedBrowser(BrowserRun& run) {
  if (run.client.connected() && run.pid) {
    // Closing through the protocol lets the browser end its helper processes itself.
    run.client.post("Browser.close");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (run.client.pump(50) && std::chrono::steady_clock::now() < until) {
    }
  }
  run.client.close();
  if (run.pid && run.processes) {
    // Give the process a moment to exit on its own before it is ended by its id.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A browser of the host system beneath Wine is ended by its host process id.
    if (run.hostBrowser) endHostBrowser(*run.processes, run.profileArgument, 5000);
    else run.processes->terminate(run.pid);
  }
  run.pid = 0;
  if (!run.profile.empty()) {
    std::error_code ec;
    // Files of a just-ended browser can stay locked for a moment on Windows.
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::filesystem::remove_all(run.profile, ec);
      if (!std::filesystem::exists(run.profile, ec)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.profile.clear();
  }
}

}  // namespace cx::browser
