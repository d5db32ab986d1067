// The native build's services: POSIX files and clock, standard output, no windows.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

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
#include "platform/net_status.h"
#include "platform/posix/posix_file_util.h"
#include "platform/posix/posix_paths.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/windows.h"

namespace cx::platform {

namespace {

class PosixConsole : public Console {
 public:
  bool available() override { return true; }
  void write(uview text) override {
    std::string s = toUtf8(text);
    size_t off = 0;
    while (off < s.size()) {
      ssize_t n = ::write(1, s.data() + off, s.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      off += size_t(n);
    }
  }
};

class PosixClock : public Clock {
 public:
  // The system tick counter is coarse (10-16 ms on Windows); the coarse clock matches it and costs a
  // fraction of the fine one, and every variable store reads it.
  uint32_t tickCount() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
  }
  uint64_t monotonicMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
  }
  double now() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm lt;
    time_t secs = ts.tv_sec;
    localtime_r(&secs, &lt);
    // Local seconds since the Unix epoch, then days since 1899-12-30 (25569 days before 1970-01-01).
    double local = double(secs) + double(lt.tm_gmtoff) + double(ts.tv_nsec) / 1e9;
    return local / 86400.0 + 25569.0;
  }
  void sleepMs(int ms) override {
    if (ms <= 0) return;
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
};

class PosixPump : public MessagePump {
 public:
  void lineTick() override {}
  void pumpAll() override {}
};

// Without a desktop, message boxes go to standard error and are answered as a non-interactive run
// must: OK (or the first button offered), so that a script never waits for nobody.
class PosixDialogs : public Dialogs {
 public:
  int messageDlg(uview text, int, unsigned buttons) override {
    std::string s = toUtf8(text) + "\n";
    (void)!::write(2, s.data(), s.size());
    if (buttons & mbOK) return mrOK;
    if (buttons & mbYes) return mrYes;
    if (buttons & mbRetry) return mrRetry;
    if (buttons & mbIgnore) return mrIgnore;
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    return mrOK;
  }
  void setBusyCursor(bool) override {}

  void messageWindow(const MessageRequest& r) override {
    std::string s = toUtf8(r.text) + "\n";
    (void)!::write(2, s.data(), s.size());
  }
  // Standard input answers when it is not a terminal; the end of input answers Cancel.
  std::optional<InputAnswer> inputBox(const InputRequest&) override {
    auto line = readAnswerLine();
    if (!line) return std::nullopt;
    InputAnswer a;
    a.ok = !eof_;
    a.text = *line;
    return a;
  }
  std::optional<ustr> readAnswerLine() override {
    if (::isatty(0)) return std::nullopt;
    std::string bytes;
    char c;
    eof_ = true;
    for (;;) {
      ssize_t n = ::read(0, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      eof_ = false;
      if (c == '\n') break;
      bytes.push_back(c);
    }
    if (!bytes.empty()) eof_ = false;
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    return fromUtf8(bytes);
  }

 private:
  bool eof_ = false;  // the last read found no line at all
};

class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { ::close(fd_); }
  bool write(const Bytes& bytes) override {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + off, bytes.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      off += size_t(n);
    }
    return true;
  }

 private:
  int fd_;
};

class PosixFiles : public FileSystem {
 public:
  std::unique_ptr<AppendFile> openAppend(uview path) override {
    int fd = ::open(nativePath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixAppendFile>(fd);
  }
  std::optional<Bytes> readAll(uview path) override {
    const std::string p = nativePath(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    Bytes b;
    b.resize(st.st_size > 0 ? size_t(st.st_size) : 0);
    size_t off = 0;
    for (;;) {
      if (off == b.size()) b.resize(b.size() + 65536);  // files whose size is not known ahead
      ssize_t n = ::read(fd, b.data() + off, b.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      off += size_t(n);
    }
    ::close(fd);
    b.resize(off);
    return b;
  }
  ustr writeAll(uview path, const Bytes& bytes) override {
    const int e = posixfs::replaceWholeFile(nativePath(path), {}, bytes, false, 0755);
    return e ? fromUtf8(std::strerror(e)) : ustr();
  }
  bool fileExists(uview path) override {
    struct stat st;
    return ::stat(nativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool folderExists(uview path) override {
    struct stat st;
    std::string p = nativePath(path);
    if (p.empty()) return false;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool removeFile(uview path) override { return ::unlink(nativePath(path).c_str()) == 0; }
  ustr fullPath(uview path) override { return reportedPath(absoluteNativePath(path)); }
  // Asked before every command: the conversion is done only when the folder has changed.
  ustr currentDir() override {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return ustr();
    if (cwdRaw_ != buf) {
      cwdRaw_ = buf;
      cwd_ = reportedPath(cwdRaw_);
    }
    return cwd_;
  }
  // Another process can only rename a folder above ours, and code of ours that changes the folder
  // without setCurrentDir is rare: either shows within 50 ms.
  const ustr& recentCurrentDir() override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const int64_t ms = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (recentKnown_ && ms - recentAt_ < 50) return cwd_;
    // currentDir refreshes cwd_; a folder that cannot be read (deleted under us) reads as empty.
    if (currentDir().empty()) {
      cwdRaw_.clear();
      cwd_.clear();
    }
    recentAt_ = ms;
    recentKnown_ = true;
    return cwd_;
  }
  bool setCurrentDir(uview path) override {
    recentKnown_ = false;
    return ::chdir(nativePath(path).c_str()) == 0;
  }
  ustr makeTempFile(uview prefix) override {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + toUtf8(prefix) + "XXXXXX";
    int fd = ::mkstemp(templ.data());
    if (fd < 0) return ustr();
    ::close(fd);
    return reportedPath(templ);
  }

 private:
  std::string cwdRaw_;
  ustr cwd_;
  int64_t recentAt_ = 0;
  bool recentKnown_ = false;
};

class PosixProcess : public ProcessEnv {
 public:
  ustr exePath() override {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ustr();
    return reportedPath(std::string(buf, size_t(n)));
  }
  ustr commandLine() override {
    // Arguments joined by blanks, those with blanks quoted, as a command line reads.
    ustr line;
    for (const ustr& a : arguments()) {
      if (!line.empty()) line.push_back(u' ');
      if (a.find(u' ') != ustr::npos) line += u"\"" + a + u"\"";
      else line += a;
    }
    return line;
  }
  std::vector<ustr> arguments() override {
    std::vector<ustr> out;
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t start = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\0') {
        out.push_back(fromUtf8(std::string_view(all).substr(start, i - start)));
        start = i + 1;
      }
    }
    if (start < all.size()) out.push_back(fromUtf8(std::string_view(all).substr(start)));
    return out;
  }
};

class PosixResources : public Resources {
 public:
  bool supported() override { return false; }
  void replaceMainIcon(uview, const std::vector<IconResource>&, const std::function<void(uview)>&) override {}
};

class PosixPrograms : public Programs {
 public:
  bool runHiddenAndWait(uview) override { return false; }
};

}  // namespace

Platform& systemPlatform() {
  static PosixConsole console;
  static PosixClock clock;
  static PosixPump pump;
  static PosixDialogs dialogs;
  static PosixFiles files;
  static PosixProcess process;
  static PosixResources resources;
  static PosixPrograms programs;
  static Platform p{&console, &clock,  &pump,     &dialogs,         &files,
                    &process, &resources, &programs, &systemLocale(), &systemInfo(), &systemFileOps(), &systemWindows(),
                    &systemRegistry(), &systemEnvironment(), &systemClipboard(), &systemProcesses(),
                    &systemNetStatus(), &systemKeyboard(), &systemDesktopExtras(), &systemMatchLibrary(),
                    &systemControls(), &systemTextCapture()};
  return p;
}

}  // namespace cx::platform
