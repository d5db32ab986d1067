// Fakes of the platform services for unit tests: they record what the code asked for and answer as
// the test says. Files are kept in memory.
#pragma once
#include <map>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/environment.h"
#include "platform/fake/fake_keyboard.h"
#include "platform/file_ops.h"
#include "platform/locale.h"
#include "platform/match_library.h"
#include "platform/platform.h"
#include "platform/system_info.h"
#include "platform/text_capture.h"
#include "platform/windows.h"

namespace cx::platform::fake {

// Collects everything written in out; a test clears present to take the console away.
class FakeConsole : public Console {
 public:
  bool available() override { return present; }
  void write(uview text) override { out += text; }
  bool present = true;
  ustr out;
};

// Time moves only when the code sleeps or the test changes ms: monotonicMs is ms itself, tickCount
// its low 32 bits, and now is today plus ms as a fraction of a day, so 43200000 ms adds 0.5.
class FakeClock : public Clock {
 public:
  uint32_t tickCount() override { return static_cast<uint32_t>(ms); }
  uint64_t monotonicMs() override { return ms; }
  double now() override { return today + double(ms) / 86400000.0; }
  // A negative or zero duration adds nothing, so time never goes back.
  void sleepMs(int d) override { ms += uint64_t(d > 0 ? d : 0); }
  uint64_t ms = 1000;
  double today = 46000.5;  // 2025-12-09 12:00
};

// Counts line ticks and full pumps and calls the test's hook on each, so a test can act at the
// moment the code yields.
class FakePump : public MessagePump {
 public:
  void lineTick() override {
    ++ticks;
    if (onTick) onTick();
  }
  void pumpAll() override {
    ++pumps;
    if (onPump) onPump();
  }
  int ticks = 0, pumps = 0;
  std::function<void()> onTick, onPump;
};

class FakeDialogs : public Dialogs {
 public:
  struct Shown {
    ustr text;
    int kind;
    unsigned buttons;
  };
  // Every message box is recorded and answered with answer, whatever its buttons.
  int messageDlg(uview text, int kind, unsigned buttons) override {
    shown.push_back({ustr(text), kind, buttons});
    return answer;
  }
  // An asking dialog counts in asked and is then recorded like any other message box.
  int askMessageDlg(uview text, int kind, unsigned buttons) override {
    ++asked;
    return messageDlg(text, kind, buttons);
  }
  void answerAskingYes() override { ++answeredYes; }
  void setBusyCursor(bool b) override { busy = b; }
  bool interactive() override { return isInteractive; }
  void messageWindow(const MessageRequest& r) override { messages.push_back(r); }
  // Input boxes and answer lines take from the front of the same answers queue; once it is empty
  // both give nothing.
  std::optional<InputAnswer> inputBox(const InputRequest& r) override {
    inputs.push_back(r);
    if (answers.empty()) return std::nullopt;
    InputAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::optional<ustr> readAnswerLine() override {
    if (answers.empty()) return std::nullopt;
    ustr t = answers.front().text;
    answers.erase(answers.begin());
    return t;
  }
  bool isInteractive = false;
  std::vector<MessageRequest> messages;
  std::vector<InputRequest> inputs;
  std::vector<InputAnswer> answers;  // taken in order by input boxes and answer lines
  std::vector<Shown> shown;
  int asked = 0, answeredYes = 0;
  int answer = mrOK;
  bool busy = false;
};

// Folders exist only when listed in folders; holding files does not make one exist.
class FakeFiles : public FileSystem {
 public:
  std::optional<Bytes> readAll(uview path) override;
  ustr writeAll(uview path, const Bytes& bytes) override;
  // Existence and removal use the same key as reading, so they ignore case and resolve relative
  // paths against cwd.
  bool fileExists(uview path) override { return files.count(key(path)) > 0; }
  bool folderExists(uview path) override;
  bool removeFile(uview path) override { return files.erase(key(path)) > 0; }
  ustr fullPath(uview path) override;
  ustr currentDir() override { return cwd; }
  // Accepts any path without checking that it exists and stores it as given.
  bool setCurrentDir(uview path) override {
    cwd = ustr(path);
    return true;
  }
  ustr makeTempFile(uview prefix) override;
  std::unique_ptr<AppendFile> openAppend(uview path) override;

  std::map<ustr, Bytes> files;  // by full path, folded to upper case
  // writeAll and openAppend succeed only for a file whose folder is here.
  std::vector<ustr> folders = {u"C:\\", u"C:\\WORK", u"C:\\TOOLS"};
  // Relative paths resolve against this; its case differs from the listed "C:\WORK", which the
  // upper-case comparison absorbs.
  ustr cwd = u"C:\\work";
  int tempCounter = 0;
  int appendOpens = 0;

 private:
  ustr key(uview path);
};

// Answers whatever the test sets; by default the arguments hold only the executable.
class FakeProcess : public ProcessEnv {
 public:
  ustr exePath() override { return exe; }
  ustr commandLine() override { return line; }
  std::vector<ustr> arguments() override { return args; }
  ustr exe = u"C:\\tools\\corvex.exe";
  ustr line;
  std::vector<ustr> args = {u"C:\\tools\\corvex.exe"};
};

// Records each replacement (path, icon count, the test's hook) without touching the executable;
// report is never called.
class FakeResources : public Resources {
 public:
  bool supported() override { return true; }
  void replaceMainIcon(uview exePath, const std::vector<IconResource>& icons,
                       const std::function<void(uview)>& report) override {
    replaced.push_back(ustr(exePath));
    iconCount = icons.size();
    if (onReplace) onReplace(exePath);
  }
  std::vector<ustr> replaced;
  size_t iconCount = 0;
  std::function<void(uview)> onReplace;
};

class FakePrograms : public Programs {
 public:
  // Records the command line and reports success without starting anything.
  bool runHiddenAndWait(uview line) override {
    started.push_back(ustr(line));
    return true;
  }
  std::vector<ustr> started;
};

class FakeLocale : public Locale {
 public:
  const DateTimeFormats& formats() override { return f; }
  DateTimeFormats f;
};

// Fixed facts of a Windows desktop and a fixed seed, so results that depend on them repeat from
// run to run.
class FakeSystemInfo : public SystemInfo {
 public:
  SystemFacts facts() override { return f; }
  uint32_t randomSeed() override { return seed; }
  SystemFacts f = [] {
    SystemFacts s;
    s.osPlatform = u"WIN32";
    s.osVersion = u"NT.10.0.19045";
    s.windowsDir = u"C:\\Windows";
    s.systemDir = u"C:\\Windows\\system32";
    s.sysNative = s.systemDir;
    s.tempDir = u"C:\\TEMP\\";
    s.documentsDir = u"C:\\Users\\tester\\Documents";
    s.desktopDir = u"C:\\Users\\tester\\Desktop";
    s.programFiles = u"C:\\Program Files";
    s.programFilesNative = u"C:\\Program Files";
    s.userName = u"tester";
    s.computerName = u"TESTBOX";
    s.menuHeight = 19;
    return s;
  }();
  uint32_t seed = 12345;
};

// A desktop described by the test: windows in enumeration order, each with its parent (0 = top level).
// What the code does to it is recorded as lines in actions ("activate 5", "button LeftDown", ...).
class FakeWindows : public WindowSystem {
 public:
  struct Window {
    WindowHandle handle;
    WindowHandle parent;
    ustr title;
    ustr className;
    bool visible = true;
    Rect rect{};
    WindowHandle owner = 0;  // a top-level window's owner, which the system reports as its parent
  };
  bool supported() override { return desktop; }
  // Top-level windows are those with parent 0, in the order of windows.
  std::vector<WindowHandle> topLevelWindows() override {
    std::vector<WindowHandle> out;
    for (auto& w : windows)
      if (w.parent == 0) out.push_back(w.handle);
    return out;
  }
  // Depth first, each child followed at once by its own descendants: for 1 with children 2 and 3,
  // and 2 with child 4, it gives 2, 4, 3.
  std::vector<WindowHandle> descendants(WindowHandle h) override {
    std::vector<WindowHandle> out;
    for (auto& w : windows)
      if (w.parent == h) {
        out.push_back(w.handle);
        auto sub = descendants(w.handle);
        out.insert(out.end(), sub.begin(), sub.end());
      }
    return out;
  }
  // Titles are cut to 254 characters while fullText gives the whole; an unknown handle gives an
  // empty text.
  ustr title(WindowHandle h) override { return find(h) ? find(h)->title.substr(0, 254) : ustr(); }
  ustr fullText(WindowHandle h) override { return find(h) ? find(h)->title : ustr(); }
  ustr className(WindowHandle h) override { return find(h) ? find(h)->className : ustr(); }
  bool isVisible(WindowHandle h) override { return find(h) && find(h)->visible; }
  // A child reports its parent; a top-level window reports its owner, 0 when it has none.
  WindowHandle parent(WindowHandle h) override {
    return find(h) ? (find(h)->parent ? find(h)->parent : find(h)->owner) : 0;
  }
  WindowHandle findTopLevel(uview t) override {
    for (auto& w : windows)
      if (w.parent == 0 && equalsNoCaseAscii(w.title, t)) return w.handle;
    return 0;
  }
  bool isWindow(WindowHandle h) override { return find(h) != nullptr; }

  std::optional<Rect> windowRect(WindowHandle h) override {
    if (!find(h)) return std::nullopt;
    return find(h)->rect;
  }
  void moveWindow(WindowHandle h, int x, int y) override { act("move", h, x, y); }
  void resizeWindow(WindowHandle h, int w, int ht) override { act("resize", h, w, ht); }
  void show(WindowHandle h, ShowCommand c) override { act("show", h, int(c)); }
  void postClose(WindowHandle h) override { act("close", h); }
  // Parent gives only the stored parent, never the owner; any other kind climbs parents to the
  // topmost window, which for an unknown handle is the handle itself.
  WindowHandle ancestor(WindowHandle h, AncestorKind kind) override {
    if (kind == AncestorKind::Parent) return find(h) ? find(h)->parent : 0;
    while (find(h) && find(h)->parent) h = find(h)->parent;
    return h;
  }
  WindowHandle foreground() override { return foregroundWindow; }
  // The activated window becomes the foreground, so a later foreground() returns it.
  void activate(WindowHandle h) override {
    act("activate", h);
    foregroundWindow = h;
  }
  WindowHandle focusedWindow() override { return focus; }
  std::optional<Point> cursorPos() override { return cursor; }
  void setCursorPos(int x, int y) override {
    act("cursor", x, y);
    cursor = {x, y};
  }
  void mouseMoveAbsolute(int nx, int ny) override { act("absolute", nx, ny); }
  void mouseMoveRelative(int dx, int dy) override { act("relative", dx, dy); }
  // Indexes names by the enumerator's value, so MouseButton's first six values must keep this
  // order.
  void mouseButton(MouseButton b) override {
    static const char* names[] = {"LeftDown", "LeftUp", "RightDown", "RightUp", "MiddleDown", "MiddleUp"};
    actions.push_back(ustr(u"button ") + fromUtf8(names[int(b)]));
  }
  std::optional<int> cursorShape() override { return shape; }
  uint64_t cursorProbe() override { return probe ? probe() : 0; }
  std::optional<Point> caretPos() override { return caret; }
  std::optional<bool> screenSaverEnabled() override { return screenSaver; }
  void setScreenSaverEnabled(bool on) override {
    act("screensaver", on);
    screenSaver = on;
  }
  Point screenSize() override { return screen; }
  Rect virtualScreen() override { return {0, 0, screen.x, screen.y}; }
  // Fills the image row by row from pixel(x, y) in screen coordinates, right and bottom edges
  // excluded, with 0 when no pixel function is set; each grab counts in grabs.
  std::optional<ScreenImage> grab(const Rect& a) override {
    ++grabs;
    ScreenImage img{a.width(), a.height(), {}};
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) img.pixels.push_back(pixel ? pixel(x, y) : 0);
    return img;
  }
  // Records the four edges, then appends the file and the format's number to the same line, as in
  // "capture 0 0 10 10 C:\a.png 1".
  bool capture(const Rect& a, uview file, ImageFormat f, bool clip) override {
    act(clip ? "capture+clipboard" : "capture", a.left, a.top, a.right, a.bottom);
    actions.back() += u" " + ustr(file) + u" " + toDecimal(int(f));
    return captureOk;
  }

  std::vector<Window> windows;
  bool desktop = true;
  WindowHandle foregroundWindow = 0, focus = 0;
  std::optional<Point> cursor;  // set by a test that needs a mouse
  std::optional<Point> caret;
  std::optional<int> shape = 0;
  std::function<uint64_t()> probe;
  std::function<uint32_t(int, int)> pixel;
  Point screen{1280, 1024};
  std::optional<bool> screenSaver;
  int grabs = 0;
  bool captureOk = true;
  std::vector<ustr> actions;

 private:
  // Writes the name and then each value in decimal, separated by spaces; a bool becomes 0 or 1, so
  // act("screensaver", true) gives "screensaver 1".
  template <class... N>
  void act(const char* what, N... n) {
    ustr line = fromUtf8(what);
    ((line += u" " + toDecimal(int64_t(n))), ...);
    actions.push_back(line);
  }
  // Linear search in which the first window with the handle wins; the pointer is valid only until
  // windows changes.
  Window* find(WindowHandle h) {
    for (auto& w : windows)
      if (w.handle == h) return &w;
    return nullptr;
  }
};

// An environment of its own, so that tests leave the process's untouched. Names match without regard
// to ASCII case, as on Windows.
class FakeEnvironment : public Environment {
 public:
  std::optional<ustr> get(uview name) override {
    auto it = vars.find(upperAscii(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  // Names are stored in upper case, so setting "Path" and then "PATH" leaves one variable; an
  // empty name or one containing '=' is refused and changes nothing.
  bool set(uview name, uview value) override {
    if (name.empty() || name.find(u'=') != uview::npos) return false;
    vars[upperAscii(name)] = ustr(value);
    return true;
  }
  std::map<ustr, ustr> vars;
};

// A clipboard the test fills; reads and writes fail as often as the test says, and another window
// holds it open while held is set.
class FakeClipboard : public Clipboard {
 public:
  bool supported() override { return true; }
  // Counts the check and calls the hook before answering, so a test can release the clipboard
  // after a chosen number of checks.
  bool heldOpen() override {
    ++heldChecks;
    if (onHeldCheck) onHeldCheck();
    return held;
  }
  // Ignores failReads: the text counts as offered even while reads fail.
  bool hasText() override { return text.has_value(); }
  // The first failReads reads fail and count down; every read counts in reads, failed or not.
  std::optional<ustr> readText() override {
    ++reads;
    if (failReads > 0) {
      --failReads;
      return std::nullopt;
    }
    return text;
  }
  // Formats are looked up by their exact name, with case mattering.
  std::optional<std::string> readFormat(uview name) override {
    auto it = formats.find(ustr(name));
    if (it == formats.end()) return std::nullopt;
    return it->second;
  }
  // The first failWrites writes fail and leave the text unchanged; every write counts in writes.
  bool writeText(uview t) override {
    ++writes;
    if (failWrites > 0) {
      --failWrites;
      return false;
    }
    text = ustr(t);
    return true;
  }
  std::optional<ustr> text;
  std::map<ustr, std::string> formats;
  bool held = false;
  int failReads = 0, failWrites = 0;
  int reads = 0, writes = 0, heldChecks = 0;
  std::function<void()> onHeldCheck;
};

// A complete fake platform.
struct FakePlatform {
  FakeConsole console;
  FakeClock clock;
  FakePump pump;
  FakeDialogs dialogs;
  FakeFiles files;
  FakeProcess process;
  FakeResources resources;
  FakePrograms programs;
  FakeLocale locale;
  FakeSystemInfo system;
  FakeWindows windows;
  FakeEnvironment environment;
  FakeClipboard clipboard;
  FakeKeyboard keyboard;
  // The members are declared before platform, so they are built before their addresses are taken
  // here; the nullptr slots have no fake, and the file operations, match library, controls and
  // text capture are the build's own.
  Platform platform{&console,  &clock,  &pump,   &dialogs,         &files,   &process,      &resources,
                    &programs, &locale, &system, &systemFileOps(), &windows, nullptr,       &environment,
                    &clipboard, nullptr,       nullptr,      &keyboard,       nullptr,  &systemMatchLibrary(),
                    &systemControls(), &systemTextCapture()};  // the build's own until a test puts in a fake
};

}  // namespace cx::platform::fake
