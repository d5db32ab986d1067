// The operating-system services the interpreter and the commands use, each behind a small interface.
// A run reaches them through its run context; tests install fakes (platform/fake).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/dialog_boxes.h"

namespace cx::platform {

using Bytes = std::string;  // raw file bytes

// Standard output of the process, when it has one.
class Console {
 public:
  virtual ~Console() = default;
  virtual bool available() = 0;
  virtual void write(uview text) = 0;  // written and flushed at once
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t tickCount() = 0;      // milliseconds, wraps like the system tick counter
  virtual uint64_t monotonicMs() = 0;    // milliseconds that never wrap
  virtual double now() = 0;              // local time as days since 1899-12-30
  virtual void sleepMs(int ms) = 0;
};

// Keeps the user interface of the process alive while a script runs.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Called before every script line: gives other programs the processor and handles pending messages.
  virtual void lineTick() = 0;
  // Handles every pending message now.
  virtual void pumpAll() = 0;
};

// Message box kinds, button bits and results of the standard message box.
enum MsgKind { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3, mkCustom = 4 };
enum MsgButton : unsigned {
  mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
  mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9, mbHelp = 1u << 10, mbClose = 1u << 11
};
enum MsgResult { mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual int messageDlg(uview text, int kind, unsigned buttons) = 0;
  // As messageDlg, but the box is the one currently asking while it is open, so that the Ask
  // time-out can answer it with Yes.
  virtual int askMessageDlg(uview text, int kind, unsigned buttons) { return messageDlg(text, kind, buttons); }
  // Closes the box currently asking with the answer Yes; nothing when no such box is open.
  virtual void answerAskingYes() {}

  // The Ask time-out: set by the command that asks, counted down by the host's idle timer.
  struct AskTimeout {
    bool active = false;
    int64_t remainingMs = 0;
  } askTimeout;
  // One tick of the idle timer (once a second): at 0 or below the asking box is answered Yes and
  // the count-down stays spent; otherwise a second is taken off.
  void askTimeoutTick() {
    if (!askTimeout.active) return;
    if (askTimeout.remainingMs <= 0) {
      answerAskingYes();
      askTimeout.remainingMs = -1;
    } else {
      askTimeout.remainingMs -= 1000;
    }
  }

  // Checked while a box is open: when it returns true the box closes with its cancelling answer
  // (the stop key must end a script even while a box waits for an answer).
  void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
  virtual void setBusyCursor(bool busy) = 0;

  // The message window and the input box. Without a desktop (interactive() false) messages go to
  // standard error and answers come from standard input when it is not a terminal.
  virtual bool interactive() { return false; }
  virtual void messageWindow(const MessageRequest& request) = 0;
  // nullopt when the question cannot be asked at all.
  virtual std::optional<InputAnswer> inputBox(const InputRequest& request) = 0;
  // One line of an answer from standard input (non-interactive builds); nullopt when none can come.
  virtual std::optional<ustr> readAnswerLine() { return std::nullopt; }
  // Closes every message window still open (end of the top-level run).
  virtual void closeMessageWindows() {}

 protected:
  std::function<bool()> cancelCheck_;
};

// A file opened for appending; closed when released.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  virtual bool write(const Bytes& bytes) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::optional<Bytes> readAll(uview path) = 0;
  // Writes the whole file, replacing it. Returns an empty text or the system's error message.
  virtual ustr writeAll(uview path, const Bytes& bytes) = 0;
  virtual bool fileExists(uview path) = 0;
  virtual bool folderExists(uview path) = 0;
  virtual bool removeFile(uview path) = 0;
  virtual ustr fullPath(uview path) = 0;
  virtual ustr currentDir() = 0;
  // The current directory as known within the last few milliseconds, exact after setCurrentDir: read
  // before every command, where asking the system each time would cost more than the command. The
  // text stays valid until the next call.
  virtual const ustr& recentCurrentDir() {
    recent_ = currentDir();
    return recent_;
  }
  virtual bool setCurrentDir(uview path) = 0;
  // A new empty file in the temporary folder whose name starts with prefix; empty on failure.
  virtual ustr makeTempFile(uview prefix) = 0;
  // Opens a file for appending, creating it when missing; others may read it meanwhile, nobody may
  // write it. nullptr when it cannot be opened.
  virtual std::unique_ptr<AppendFile> openAppend(uview path) = 0;

 private:
  ustr recent_;
};

// The process: its own file, its command line.
class ProcessEnv {
 public:
  virtual ~ProcessEnv() = default;
  virtual ustr exePath() = 0;
  virtual ustr commandLine() = 0;            // the whole command line as the system gives it
  virtual std::vector<ustr> arguments() = 0; // argument 0 is the program
};

// One image of an icon file: its 12-byte directory entry (without the offset) and its bytes.
struct IconResource {
  uint8_t entry[12];
  Bytes data;
};

// Executable resources; only the Windows builds can change them.
class Resources {
 public:
  virtual ~Resources() = default;
  virtual bool supported() = 0;
  // Replaces the main icon group (MAINICON) of an executable by the given icons, keeping its other
  // resources. Each message of the replacement is passed to report; the replacement goes on or ends
  // as each step requires.
  virtual void replaceMainIcon(uview exePath, const std::vector<IconResource>& icons,
                               const std::function<void(uview)>& report) = 0;
};

class Programs {
 public:
  virtual ~Programs() = default;
  // Starts a command line hidden and waits for it, keeping paint and timer messages alive.
  virtual bool runHiddenAndWait(uview commandLine) = 0;
};

class FileOps;
class WindowSystem;
class Locale;
class SystemInfo;
class Registry;
class Environment;
class Clipboard;
class Processes;
class NetStatus;
class Keyboard;
class DesktopExtras;
class MatchLibrary;
class Controls;
class TextCapture;

struct Platform {
  Console* console = nullptr;
  Clock* clock = nullptr;
  MessagePump* pump = nullptr;
  Dialogs* dialogs = nullptr;
  FileSystem* files = nullptr;
  ProcessEnv* process = nullptr;
  Resources* resources = nullptr;
  Programs* programs = nullptr;
  Locale* locale = nullptr;
  SystemInfo* system = nullptr;
  FileOps* fileOps = nullptr;
  WindowSystem* windows = nullptr;
  Registry* registry = nullptr;        // platform/registry.h
  Environment* environment = nullptr;  // platform/environment.h
  Clipboard* clipboard = nullptr;      // platform/clipboard.h
  Processes* processes = nullptr;      // platform/processes.h
  NetStatus* netStatus = nullptr;      // platform/net_status.h
  Keyboard* keyboard = nullptr;        // platform/keyboard.h
  DesktopExtras* extras = nullptr;     // platform/desktop_extras.h
  MatchLibrary* matchLibrary = nullptr;  // platform/match_library.h
  Controls* controls = nullptr;          // platform/controls.h
  TextCapture* textCapture = nullptr;    // platform/text_capture.h
};

// The real services of the build (platform/posix or platform/win32). Lives for the process.
Platform& systemPlatform();

// The byte codec for ANSI text: the system code page on Windows, Windows-1252 natively.
std::string toAnsi(uview text);
ustr fromAnsi(std::string_view bytes);

}  // namespace cx::platform
