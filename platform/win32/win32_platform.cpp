// The Windows services: files, clock, message pump, message boxes, the process and its console.
#include <windows.h>

#include <shellapi.h>
#include <intrin.h>

#include <vector>

#include "core/paths.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/match_library.h"
#include "platform/text_capture.h"
#include "platform/environment.h"
#include "platform/file_ops.h"
#include "platform/locale.h"
#include "platform/desktop_extras.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "platform/net_status.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "platform/windows.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace win32 {

// FormatMessageW allocates the text itself and writes its address into buf, so buf must be
// released with LocalFree; n counts the characters without the terminator and is 0 when the system
// has no text for the code, in which case the number is named instead, e.g. code 1234 gives
// "System error 1234".
ustr systemMessage(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  ustr msg = n ? trim(U16(buf, n)) : u"System error " + toDecimal(int64_t(code));
  if (buf) LocalFree(buf);
  return msg;
}

}  // namespace win32

namespace {

using namespace win32;

// Standard output: an inherited handle (a pipe or a file) or the parent's console.
class WinConsole : public Console {
 public:
  // The handle is looked for once, on the first call, and the answer is kept for the life of the
  // object.
  bool available() override {
    if (!probed_) probe();
    return handle_ != nullptr;
  }
  void write(uview text) override {
    if (!available()) return;
    // A real console takes UTF-16 as it is; a pipe or a file is given UTF-8 bytes instead.
    if (isConsole_) {
      DWORD done = 0;
      WriteConsoleW(handle_, text.data(), DWORD(text.size()), &done, nullptr);
      return;
    }
    std::string bytes = toUtf8(text);
    size_t off = 0;
    while (off < bytes.size()) {
      DWORD done = 0;
      // Partial writes are continued from where they stopped; a failed or zero-byte write drops
      // the rest of the text without reporting it.
      if (!WriteFile(handle_, bytes.data() + off, DWORD(bytes.size() - off), &done, nullptr) || done == 0) return;
      off += done;
    }
    FlushFileBuffers(handle_);
  }

 private:
  // An inherited output the system can tell the type of is used as it is; otherwise, when a parent
  // process has a console, its output is opened through CONOUT$. GetConsoleMode succeeds only on a
  // console, which tells the two write paths apart.
  void probe() {
    probed_ = true;
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    if (h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN) {
      handle_ = h;
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      h = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) handle_ = h;
    }
    DWORD mode = 0;
    isConsole_ = handle_ && GetConsoleMode(handle_, &mode);
  }
  bool probed_ = false;
  bool isConsole_ = false;
  HANDLE handle_ = nullptr;
};

class WinClock : public Clock {
 public:
  uint32_t tickCount() override { return GetTickCount(); }
  uint64_t monotonicMs() override { return GetTickCount64(); }
  // Local time as days since 1899-12-30 with the time of day as the fraction: 864000000000 is
  // 10,000,000 units per second times 86,400 seconds, so noon on 1899-12-31 gives 1.5.
  double now() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    // 100 ns units since 1601-01-01; 1601-01-01 is 109205 days before 1899-12-30.
    return double(u.QuadPart) / 864000000000.0 - 109205.0;
  }
  // A negative wait is taken as 0, which only gives up the rest of the time slice.
  void sleepMs(int ms) override { Sleep(DWORD(ms > 0 ? ms : 0)); }
};

class WinPump : public MessagePump {
 public:
  WinPump() {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    // The floor of 1 keeps the millisecond threshold above zero on a counter slower than 1000
    // ticks a second.
    perMs_ = f.QuadPart / 1000 > 0 ? f.QuadPart / 1000 : 1;
  }
  // Gives up the processor and handles the queue at least every millisecond: often enough for the
  // window, the tray and the stop key, and far cheaper than a system call on every line.
  // Some systems answer the performance counter with a system call, which costs more than a short
  // line; the processor's time-stamp counter is read in a few cycles. So each line reads that, and
  // the performance counter is asked only once as many time-stamp ticks have passed as made up the
  // last millisecond (or after kMaxQuietLines lines, should the time-stamp counter stand still).
  void lineTick() override {
    const uint64_t tsc = __rdtsc();
    // When the last interval gave no rate (tscPerMs_ 0, as on the first call), the unsigned
    // difference is never below it and the performance counter is asked on every line; a
    // time-stamp counter that went back gives a huge difference and does the same.
    if (tsc - lastTsc_ < tscPerMs_ && ++quietLines_ < kMaxQuietLines) return;
    quietLines_ = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONGLONG passed = now.QuadPart - last_;
    // last_ is left as it was, so the interval keeps growing until a whole millisecond has passed.
    if (passed < perMs_) return;
    // What a millisecond was in time-stamp ticks over this interval (none when the counter went back).
    tscPerMs_ = tsc > lastTsc_ && last_ != 0 ? uint64_t(double(tsc - lastTsc_) * double(perMs_) / double(passed)) : 0;
    last_ = now.QuadPart;
    lastTsc_ = tsc;
    Sleep(0);
    pumpAll();
  }
  // Drains every queued message of this thread's windows; TranslateMessage turns key presses into
  // character messages before they are dispatched.
  void pumpAll() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

 private:
  static constexpr unsigned kMaxQuietLines = 4096;
  LONGLONG perMs_ = 1;
  LONGLONG last_ = 0;
  uint64_t lastTsc_ = 0;
  uint64_t tscPerMs_ = 0;
  unsigned quietLines_ = 0;
};

class WinAppendFile : public AppendFile {
 public:
  // Takes over the handle, which the destructor closes.
  explicit WinAppendFile(HANDLE h) : h_(h) {}
  ~WinAppendFile() override { CloseHandle(h_); }
  // False on the first failed or zero-byte write; what was written before it stays in the file.
  bool write(const Bytes& bytes) override {
    size_t off = 0;
    while (off < bytes.size()) {
      DWORD done = 0;
      if (!WriteFile(h_, bytes.data() + off, DWORD(bytes.size() - off), &done, nullptr) || done == 0) return false;
      off += done;
    }
    return true;
  }

 private:
  HANDLE h_;
};

class WinFiles : public FileSystem {
 public:
  std::unique_ptr<AppendFile> openAppend(uview path) override {
    ustr p(path);
    // With append access only, each write lands at the end of the file; OPEN_ALWAYS creates a
    // missing file, and other programs may read it meanwhile but not write.
    HANDLE h = CreateFileW(W(p), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WinAppendFile>(h);
  }
  std::optional<Bytes> readAll(uview path) override {
    ustr p(path);
    // Sharing reading, writing and deleting lets a file that another program holds open still be
    // read.
    HANDLE h = CreateFileW(W(p), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size;
    std::optional<Bytes> out;
    // A size that cannot be read, or 2^31 bytes and more, gives nothing, as does a failed read; a
    // file that ends early (done 0) gives the bytes read so far.
    if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && uint64_t(size.QuadPart) < (uint64_t(1) << 31)) {
      Bytes b(size_t(size.QuadPart), '\0');
      size_t off = 0;
      bool ok = true;
      while (off < b.size()) {
        DWORD done = 0;
        if (!ReadFile(h, b.data() + off, DWORD(b.size() - off), &done, nullptr)) {
          ok = false;
          break;
        }
        if (done == 0) break;
        off += done;
      }
      b.resize(off);
      if (ok) out = std::move(b);
    }
    CloseHandle(h);
    return out;
  }
  ustr writeAll(uview path, const Bytes& bytes) override {
    // No mark is written and a missing file is created; the empty text means success.
    const DWORD e = replaceWholeFile(ustr(path), {}, bytes, false);
    return e ? systemMessage(e) : ustr();
  }
  bool fileExists(uview path) override {
    // A folder, a missing path or any other failure to read the attributes answers false.
    DWORD a = GetFileAttributesW(W(ustr(path)));
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool folderExists(uview path) override {
    if (path.empty()) return false;
    DWORD a = GetFileAttributesW(W(ustr(path)));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool removeFile(uview path) override { return DeleteFileW(W(ustr(path))) != 0; }
  ustr fullPath(uview path) override {
    ustr p(path);
    // Asked with no buffer, the system returns the length including the terminator; the second
    // call returns it without. A failure gives the path back unchanged.
    DWORD n = GetFullPathNameW(W(p), 0, nullptr, nullptr);
    if (n == 0) return p;
    std::vector<wchar_t> buf(n + 1);
    n = GetFullPathNameW(W(p), DWORD(buf.size()), buf.data(), nullptr);
    return U16(buf.data(), n);
  }
  ustr currentDir() override {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buf(n + 1);
    n = GetCurrentDirectoryW(DWORD(buf.size()), buf.data());
    return U16(buf.data(), n);
  }
  // Asked before every command: the folder is asked of the system at most every 50 ms (and at once
  // after setCurrentDir), as code of ours that changes it another way is rare.
  const ustr& recentCurrentDir() override {
    const ULONGLONG now = GetTickCount64();
    // Example: read at tick 1000, calls up to tick 1049 return the kept text and the one at 1050
    // asks again; the reference stays valid until a later call replaces cwd_.
    if (recentKnown_ && now - recentAt_ < 50) return cwd_;
    cwd_ = currentDir();
    recentAt_ = now;
    recentKnown_ = true;
    return cwd_;
  }
  bool setCurrentDir(uview path) override {
    // Cleared before the change and even when it fails, so the next recentCurrentDir asks the
    // system.
    recentKnown_ = false;
    return SetCurrentDirectoryW(W(ustr(path))) != 0;
  }
  ustr makeTempFile(uview prefix) override {
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH, dir)) return ustr();
    ustr pre(prefix);
    // Unique 0 makes GetTempFileNameW create an empty file under a new name; any failure gives the
    // empty text.
    if (!GetTempFileNameW(dir, W(pre), 0, name)) return ustr();
    return U16(name);
  }

 private:
  ustr cwd_;
  ULONGLONG recentAt_ = 0;
  bool recentKnown_ = false;
};

class WinProcess : public ProcessEnv {
 public:
  ustr exePath() override {
    // When the buffer is too short the name is cut and n equals the buffer size, so the buffer
    // doubles (260, 520, 1040 …) until the whole path fits.
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
      if (n < buf.size()) return U16(buf.data(), n);
      buf.resize(buf.size() * 2);
    }
  }
  ustr commandLine() override { return U16(GetCommandLineW()); }
  std::vector<ustr> arguments() override {
    int n = 0;
    // Split by the system's quoting rules, with the program's own name first; a failed split
    // returns a null argv and n 0, giving an empty list.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<ustr> out;
    for (int i = 0; i < n; ++i) out.push_back(U16(argv[i]));
    if (argv) LocalFree(argv);
    return out;
  }
};

class WinPrograms : public Programs {
 public:
  bool runHiddenAndWait(uview commandLine) override {
    // CreateProcessW may write into the command line it is given, so it gets a changeable copy.
    ustr line(commandLine);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    // With no application name the program is the line's first token; CREATE_NEW_CONSOLE with
    // SW_HIDE gives a console program its own hidden window. False only when the program could not
    // be started; its exit code is not read.
    if (!CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE, nullptr, nullptr, &si, &pi))
      return false;
    // Paint, timer and sent messages stay alive while waiting; other input waits.
    for (;;) {
      DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_PAINT | QS_TIMER | QS_SENDMESSAGE);
      // WAIT_OBJECT_0 means the process ended; anything but WAIT_OBJECT_0 + 1 (messages of the
      // asked kinds arrived) ends the wait too. Sent messages are delivered inside the
      // PeekMessageW calls.
      if (r != WAIT_OBJECT_0 + 1) break;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
      while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
  }
};

}  // namespace

// Each service is built once, on the first call, and the returned Platform holds pointers to these
// objects for the rest of the run.
Platform& systemPlatform() {
  static WinConsole console;
  static WinClock clock;
  static WinPump pump;
  static win32::WinDialogs dialogs;
  static WinFiles files;
  static WinProcess process;
  static Programs* programs = new WinPrograms();
  static Platform p{&console, &clock,   &pump,           &dialogs,       &files, &process,
                    &win32::resources(), programs, &systemLocale(), &systemInfo(), &systemFileOps(), &systemWindows(),
                    &systemRegistry(), &systemEnvironment(), &systemClipboard(), &systemProcesses(),
                    &systemNetStatus(), &systemKeyboard(), &systemDesktopExtras(), &systemMatchLibrary(),
                    &systemControls(), &systemTextCapture()};
  return p;
}

}  // namespace cx::platform
