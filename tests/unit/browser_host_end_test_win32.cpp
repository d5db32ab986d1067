// Under Wine a browser of the host system is started through the layer but is no process of it: the
// id its start gives cannot end it. It is ended by its host process id, found by the exact profile
// argument it was started with; a browser with another profile is left running.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "browser/browser_paths.h"
#include "platform/processes.h"

using namespace cx;

namespace {

bool runsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Host processes that have this argument, read from the host's process table.
int hostProcessesWith(const std::string& argument) {
  int n = 0;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return -1;
  do {
    const std::string name = entry.cFileName;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in("Z:\\proc\\" + name + "\\cmdline", std::ios::binary);
    const std::string args{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (args.find(std::string(1, '\0') + argument + '\0') != std::string::npos) ++n;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return n;
}

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 300; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace

TEST(BrowserHostEnd, EndsOnlyTheBrowserWithThatProfile) {
  if (!runsUnderWine()) GTEST_SKIP() << "only a compatibility layer runs programs of a host system";
  auto& processes = platform::systemProcesses();
  const std::string token = "/nonexistent/corvex-end-" + std::to_string(GetCurrentProcessId());
  // One profile's name starts the other's: only the exact argument counts.
  const std::string mine = "--user-data-dir=" + token + "/p1", other = "--user-data-dir=" + token + "/p12";
  for (const std::string& arg : {mine, other}) {
    const ustr line = u"/bin/sh -c \"while :; do sleep 0.2; done\" " + fromUtf8(arg);
    ASSERT_TRUE(processes.start(line, platform::ssHidden, platform::StartWait::None).started);
  }
  ASSERT_TRUE(waitFor([&] { return hostProcessesWith(mine) == 1 && hostProcessesWith(other) == 1; }));

  EXPECT_TRUE(browser::endHostBrowser(processes, mine, 5000));
  EXPECT_EQ(hostProcessesWith(mine), 0);
  EXPECT_EQ(hostProcessesWith(other), 1);
  // Nothing left to end: at once.
  EXPECT_TRUE(browser::endHostBrowser(processes, mine, 5000));

  EXPECT_TRUE(browser::endHostBrowser(processes, other, 5000));
  EXPECT_EQ(hostProcessesWith(other), 0);
}
