// Programs and processes: starting programs, the process list, ending processes, the process behind a
// window, shutting down, DDE conversations and the file-system redirection of 32-bit programs.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::platform {

using ProcessId = uint32_t;

// The exit code the system reports while a process still runs.
inline constexpr int64_t kStillActive = 259;

// Window state of a started program; the values scripts write.
enum ShowState { ssHidden = 0, ssNormal = 1, ssMinimized = 2, ssMaximized = 3 };

enum class StartWait {
  None,       // return once the program is started
  InputIdle,  // until the program waits for input (only the Windows builds can tell)
  End         // until the program ends
};

struct StartOutcome {
  bool started = false;
  int64_t exitCode = kStillActive;  // when started: the exit code, or kStillActive while it runs
  uint32_t error = 0;               // when not started: the system's error number (Windows numbering)
  ustr message;                     // and its text
  ProcessId id = 0;
};

struct ShellStart {
  ustr file;
  ustr parameters;
  ustr folder;
  int show = ssNormal;
  bool elevate = false;
};

struct ProcessEntry {
  ProcessId id = 0;
  ustr executable;  // the executable as the process list gives it: a file name or a whole path
};

// What the system cannot do everywhere.
enum class ProcessFeature { Dde, Shutdown, Redirection, Elevation };

enum class DdeStatus { Ok, NoConversation, Failed };

class Processes {
 public:
  virtual ~Processes() = default;

  virtual bool supports(ProcessFeature feature) = 0;

  // Starts a whole command line as it is (no shell in between); waits as asked, keeping the
  // program's own windows painted while it waits for the end. When waitWhile is given, a wait for the
  // end calls it repeatedly and ends when it returns false (the stop key).
  virtual StartOutcome start(uview commandLine, int show, StartWait wait,
                             const std::function<bool()>& waitWhile = {}) = 0;

  // Starts a file as the shell opens it (a program, or a document with the program that opens it),
  // with its parameters. When waitWhile is given and the start succeeds, it is called repeatedly while
  // the started process runs; the wait ends when it returns false.
  virtual StartOutcome shellStart(const ShellStart& request, const std::function<bool()>& waitWhile) = 0;

  // Every process of the system, in the system's order.
  virtual std::vector<ProcessEntry> list() = 0;
  // Ends a process at once with exit code 0 where the system allows the code to be chosen. False when
  // it cannot be opened or ended.
  virtual bool terminate(ProcessId id) = 0;

  // The process that owns a window, 0 when the window does not exist.
  virtual ProcessId windowProcess(WindowHandle window) = 0;
  // The full path of a process's executable; empty when it cannot be read.
  virtual ustr executablePath(ProcessId id) = 0;

  // Joins the input of the program's thread to that of the foreground window's thread, so that
  // user-interface activity there shows in the program's idle counters. False (and nothing joined)
  // when the foreground window belongs to the program's own thread or there is none.
  virtual bool attachForegroundInput() = 0;
  virtual void detachForegroundInput() = 0;

  // Gives the program the right to shut the system down; false when that fails.
  virtual bool enableShutdownPrivilege() = 0;
  // Shuts down, restarts or logs off (the system's ExitWindowsEx flags).
  virtual bool exitWindows(unsigned flags) = 0;

  // A DDE client conversation with service and topic: the item's text, or the data sent to the item.
  virtual DdeStatus ddeRequest(uview service, uview topic, uview item, ustr& text) = 0;
  virtual DdeStatus ddePoke(uview service, uview topic, uview item, uview data) = 0;

  // True when the program runs as a 32-bit process on 64-bit Windows.
  virtual bool isWow64() = 0;
  // Switches the file-system redirection of such a process off and on again; nothing elsewhere.
  virtual void disableRedirection() = 0;
  virtual void revertRedirection() = 0;
};

Processes& systemProcesses();

}  // namespace cx::platform
