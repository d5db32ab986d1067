// Programs and processes on Windows: CreateProcess and the shell's start, the Toolhelp process list,
// termination, the process behind a window, shutdown rights, a DDEML client and WOW64 redirection.
#include <windows.h>

#include <ddeml.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::systemMessage;
using win32::U16;
using win32::W;

// Maps the program's show states to ShowWindow codes; any other value shows the window normally.
int showCommand(int show) {
  switch (show) {
    case ssHidden:
      return SW_HIDE;
    case ssMinimized:
      return SW_MINIMIZE;
    case ssMaximized:
      return SW_SHOWMAXIMIZED;
    default:
      return SW_SHOWNORMAL;
  }
}

// Fills both the system error number and its message text.
void setError(StartOutcome& r, DWORD error) {
  r.error = error;
  r.message = systemMessage(error);
}

// Waits for a process to end while paint, timer and sent messages keep the program's windows alive.
// The stop key does not end this wait.
void waitForEnd(HANDLE process) {
  for (;;) {
    // Besides the process ending, only paint, timer and sent messages wake the wait; WAIT_OBJECT_0
    // + 1 means such input arrived.
    DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_PAINT | QS_TIMER | QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) return;  // ended, or the wait failed
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    // Paint messages go first, then everything else in the queue is translated and dispatched
    // before waiting again.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(1);
  }
}

int64_t exitCodeOf(HANDLE process) {
  DWORD code = 0;
  // A failed query reports kStillActive, so the polling loop in shellStart keeps asking waitWhile
  // instead of stopping.
  if (!GetExitCodeProcess(process, &code)) return kStillActive;
  return int64_t(code);
}

template <typename Fn>
Fn kernelFunction(const char* name) {
  // Looked up at run time, so a kernel32 without the function gives a null pointer rather than
  // stopping the program from loading.
  FARPROC p = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

// The value the system hands out when redirection is switched off, for switching it on again.
PVOID gRedirectionValue = nullptr;

// A DDEML client instance for one conversation; everything it made is freed with it.
class DdeClient {
 public:
  // Any failure along the way leaves conv_ null, which connected() reports; the destructor frees
  // only what was made.
  DdeClient(uview service, uview topic) {
    if (DdeInitializeW(&inst_, &DdeClient::callback, APPCLASS_STANDARD | APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
      inst_ = 0;
      return;
    }
    HSZ s = handle(service), t = handle(topic);
    // If either string handle could not be made, no connection is tried.
    if (s && t) conv_ = DdeConnect(inst_, s, t, nullptr);
  }
  ~DdeClient() {
    if (conv_) DdeDisconnect(conv_);
    for (HSZ h : strings_) DdeFreeStringHandle(inst_, h);
    if (inst_) DdeUninitialize(inst_);
  }
  bool connected() const { return conv_ != nullptr; }

  DdeStatus request(uview item, ustr& text) {
    HSZ i = handle(item);
    if (!i) return DdeStatus::Failed;
    // A synchronous request with a 10-second timeout; a null result covers both a refusal and a
    // timeout.
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv_, i, CF_TEXT, XTYP_REQUEST, kTimeoutMs, nullptr);
    if (!data) return DdeStatus::Failed;
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(data, &size);
    std::string ansi;
    if (bytes) {
      ansi.assign(reinterpret_cast<const char*>(bytes), size);
      DdeUnaccessData(data);
    }
    DdeFreeDataHandle(data);
    // The text ends at the first NUL, so 6 bytes holding "hello" and a zero become "hello"; data
    // without a NUL is kept whole.
    ansi.resize(ansi.find('\0') == std::string::npos ? ansi.size() : ansi.find('\0'));
    text = fromAnsi(ansi);
    return DdeStatus::Ok;
  }

  DdeStatus poke(uview item, uview data) {
    HSZ i = handle(item);
    if (!i) return DdeStatus::Failed;
    std::string ansi = toAnsi(data);
    // The size counts the zero std::string keeps after its data, so the server receives
    // NUL-terminated text.
    HDDEDATA r = DdeClientTransaction(reinterpret_cast<BYTE*>(ansi.data()), DWORD(ansi.size() + 1), conv_, i, CF_TEXT,
                                      XTYP_POKE, kTimeoutMs, nullptr);
    return r ? DdeStatus::Ok : DdeStatus::Failed;
  }

 private:
  static constexpr DWORD kTimeoutMs = 10000;
  // A client-only instance serves nothing; returning null answers any transaction the system sends
  // it.
  static HDDEDATA CALLBACK callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }
  HSZ handle(uview text) {
    if (!inst_) return nullptr;
    ustr s(text);
    HSZ h = DdeCreateStringHandleW(inst_, W(s), CP_WINUNICODE);
    // Every handle made is kept until the destructor frees them together.
    if (h) strings_.push_back(h);
    return h;
  }
  DWORD inst_ = 0;
  HCONV conv_ = nullptr;
  std::vector<HSZ> strings_;
};

class WinProcesses : public Processes {
 public:
  bool supports(ProcessFeature) override { return true; }

  StartOutcome start(uview commandLine, int show, StartWait wait, const std::function<bool()>& waitWhile) override {
    StartOutcome r;
    ustr line(commandLine);  // CreateProcessW may write into the buffer
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = WORD(showCommand(show));
    PROCESS_INFORMATION pi{};
    // Handles are not inherited, and CREATE_NEW_CONSOLE gives a console program a console of its
    // own.
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE,
                        NORMAL_PRIORITY_CLASS | CREATE_NEW_CONSOLE, nullptr, nullptr, &si, &pi)) {
      setError(r, GetLastError());
      return r;
    }
    // With End and a waitWhile callback the process is polled with no delay until it ends or
    // waitWhile returns false; without the callback waitForEnd keeps our windows painted until the
    // end.
    if (wait == StartWait::InputIdle)
      WaitForInputIdle(pi.hProcess, INFINITE);
    else if (wait == StartWait::End && waitWhile)
      while (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT && waitWhile()) {
      }
    else if (wait == StartWait::End)
      waitForEnd(pi.hProcess);
    r.started = true;
    r.id = pi.dwProcessId;
    // Without a completed wait the process may still run, and the code is whatever
    // GetExitCodeProcess reports at this moment.
    r.exitCode = exitCodeOf(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
  }

  StartOutcome shellStart(const ShellStart& req, const std::function<bool()>& waitWhile) override {
    StartOutcome r;
    // The shell copies names into fixed buffers and some of its versions crash on longer ones: a name
    // the file system could not hold anyway is refused before the call.
    if (req.file.size() >= MAX_PATH || req.folder.size() >= MAX_PATH || req.parameters.size() > 32000) {
      setError(r, ERROR_FILENAME_EXCED_RANGE);
      return r;
    }
    SHELLEXECUTEINFOW sei{};
    sei.cbSize = sizeof sei;
    // The failure is reported by the caller, not by a box of the shell's own.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    // The "runas" verb asks the shell to start the program elevated.
    sei.lpVerb = req.elevate ? L"runas" : nullptr;
    sei.lpFile = W(req.file);
    // Empty parameters and folder are passed as null so the shell uses its defaults.
    sei.lpParameters = req.parameters.empty() ? nullptr : W(req.parameters);
    sei.lpDirectory = req.folder.empty() ? nullptr : W(req.folder);
    sei.nShow = showCommand(req.show);
    if (!ShellExecuteExW(&sei)) {
      setError(r, GetLastError());
      return r;
    }
    r.started = true;
    // The handle stays null when the shell started no new process, for example when a running
    // program took the file; id and exit code then keep their defaults.
    if (sei.hProcess) {
      r.id = GetProcessId(sei.hProcess);
      if (waitWhile)
        while (exitCodeOf(sei.hProcess) == kStillActive && waitWhile()) {
        }
      r.exitCode = exitCodeOf(sei.hProcess);
      CloseHandle(sei.hProcess);
    }
    return r;
  }

  std::vector<ProcessEntry> list() override {
    std::vector<ProcessEntry> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    // Each process in the snapshot becomes one entry of its id and executable name.
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
      out.push_back({e.th32ProcessID, U16(e.szExeFile)});
    CloseHandle(snap);
    return out;
  }

  bool terminate(ProcessId id) override {
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (!h) return false;
    // The process is ended with exit code 0.
    const bool ok = TerminateProcess(h, 0) != 0;
    CloseHandle(h);
    return ok;
  }

  ProcessId windowProcess(WindowHandle window) override {
    HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    // A handle to a window that no longer exists gives id 0.
    if (!IsWindow(h)) return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid;
  }

  ustr executablePath(ProcessId id) override {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!h) return ustr();
    wchar_t buf[MAX_PATH];
    DWORD n = MAX_PATH;
    ustr path;
    // n comes back as the length written, so the path is taken without its terminating zero; a
    // path that does not fit MAX_PATH fails and yields an empty result.
    if (QueryFullProcessImageNameW(h, 0, buf, &n)) path = U16(buf, n);
    CloseHandle(h);
    return path;
  }

  bool attachForegroundInput() override {
    attachedTo_ = 0;
    HWND fg = GetForegroundWindow();
    if (!fg) return true;  // nothing to join; the idle counters still tell
    const DWORD thread = GetWindowThreadProcessId(fg, nullptr);
    // When our own thread owns the foreground window there is nothing to attach, and false is
    // returned.
    if (thread == GetCurrentThreadId()) return false;
    // attachedTo_ is set only when attaching worked, so detachForegroundInput undoes only a real
    // attachment.
    if (AttachThreadInput(GetCurrentThreadId(), thread, TRUE)) attachedTo_ = thread;
    return true;
  }
  void detachForegroundInput() override {
    if (attachedTo_) AttachThreadInput(GetCurrentThreadId(), attachedTo_, FALSE);
    attachedTo_ = 0;
  }

  bool enableShutdownPrivilege() override {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also succeeds when the privilege was not assigned, setting
    // ERROR_NOT_ALL_ASSIGNED, so the last error is checked as well.
    bool ok = LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
  }
  // The shutdown is marked as planned.
  bool exitWindows(unsigned flags) override { return ExitWindowsEx(flags, SHTDN_REASON_FLAG_PLANNED) != 0; }

  DdeStatus ddeRequest(uview service, uview topic, uview item, ustr& text) override {
    // Each call opens and closes its own conversation; nothing is kept between calls.
    DdeClient dde(service, topic);
    if (!dde.connected()) return DdeStatus::NoConversation;
    return dde.request(item, text);
  }
  DdeStatus ddePoke(uview service, uview topic, uview item, uview data) override {
    DdeClient dde(service, topic);
    if (!dde.connected()) return DdeStatus::NoConversation;
    return dde.poke(item, data);
  }

  bool isWow64() override {
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Looked up once; a system without IsWow64Process counts as not running under WOW64.
    static const IsWow64Fn fn = kernelFunction<IsWow64Fn>("IsWow64Process");
    BOOL wow = FALSE;
    return fn && fn(GetCurrentProcess(), &wow) && wow;
  }
  void disableRedirection() override {
    if (!isWow64()) return;
    using Fn = BOOL(WINAPI*)(PVOID*);
    // Redirection is per thread: the value kept in gRedirectionValue is what revertRedirection
    // hands back, so a disable must come before its revert.
    if (auto fn = kernelFunction<Fn>("Wow64DisableWow64FsRedirection")) fn(&gRedirectionValue);
  }
  void revertRedirection() override {
    if (!isWow64()) return;
    using Fn = BOOL(WINAPI*)(PVOID);
    if (auto fn = kernelFunction<Fn>("Wow64RevertWow64FsRedirection")) fn(gRedirectionValue);
  }

 private:
  DWORD attachedTo_ = 0;
};

}  // namespace

// One instance for the whole process, made on the first call.
Processes& systemProcesses() {
  static WinProcesses processes;
  return processes;
}

}  // namespace cx::platform
