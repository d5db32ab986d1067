// Programs and processes of the native build. Programs start directly (never through a shell): the
// command line is split into arguments by the Windows rules a started program would apply itself. The
// process list comes from /proc. There are no windows, DDE, shutdown rights or redirection here.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/command_line.h"
#include "platform/file_ops.h"
#include "platform/posix/posix_file_util.h"
#include "platform/posix/posix_paths.h"
#include "platform/processes.h"

extern char** environ;

namespace cx::platform {

namespace {

constexpr uint32_t kErrBadExeFormat = 193;
constexpr uint32_t kErrNoAssociation = 1155;

// Windows numbering for the errors of a start, with the texts the Windows builds show for them.
void setStartError(StartOutcome& r, int e) {
  if (e == ENOEXEC) {
    r.error = kErrBadExeFormat;
    r.message = fromUtf8(std::strerror(e));
    return;
  }
  r.error = uint32_t(posixfs::errorFromErrno(e));
  r.message = systemFileOps().errorMessage(int(r.error));
  if (r.message.rfind(u"System error", 0) == 0) r.message = fromUtf8(std::strerror(e));
}

int64_t exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 0;
}

// A file of /proc: empty when it cannot be read. The process may end while its files are read, which
// makes the read fail (ESRCH); a stream would throw then, this simply stops.
std::string readSmallFile(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

std::string readLink(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string s(buf, size_t(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (s.size() > kDeleted.size() && s.compare(s.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    s.resize(s.size() - kDeleted.size());
  return s;
}

// A zombie has ended: only its parent has not collected its exit code yet.
bool hasEnded(const std::string& procDir) {
  const std::string stat = readSmallFile(procDir + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || (close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
}

// The executable of a process: its file when it may be read, else the program of its command line,
// else the name the kernel keeps for it.
std::string executableOf(const std::string& procDir) {
  std::string exe = readLink(procDir + "/exe");
  if (!exe.empty()) return exe;
  const std::string cmd = readSmallFile(procDir + "/cmdline");
  exe = cmd.substr(0, cmd.find('\0'));
  if (!exe.empty()) return exe;
  exe = readSmallFile(procDir + "/comm");
  while (!exe.empty() && exe.back() == '\n') exe.pop_back();
  return exe;
}

class PosixProcesses : public Processes {
 public:
  bool supports(ProcessFeature) override { return false; }

  StartOutcome start(uview commandLine, int, StartWait wait, const std::function<bool()>& waitWhile) override {
    reap();
    StartOutcome r;
    // Blanks before the program are skipped, as the system's process creation does.
    while (!commandLine.empty() && (commandLine[0] == u' ' || commandLine[0] == u'\t')) commandLine.remove_prefix(1);
    std::vector<ustr> args = splitCommandLine(commandLine);
    if (args.empty()) {
      setStartError(r, ENOENT);
      return r;
    }
    std::vector<std::string> argv;
    argv.push_back(nativePath(args[0]));
    for (size_t i = 1; i < args.size(); ++i) argv.push_back(toUtf8(args[i]));
    spawn(argv, r);
    if (!r.started) return r;
    // Nothing here tells when a program waits for input: only the end is waited for.
    if (wait == StartWait::End && waitWhile) {
      while (!finish(r, false) && waitWhile()) {
      }
    } else {
      finish(r, wait == StartWait::End);
    }
    return r;
  }

  // Without a shell association only programs start; a document is refused with the error Windows
  // gives for a file that no program opens.
  StartOutcome shellStart(const ShellStart& req, const std::function<bool()>& waitWhile) override {
    reap();
    StartOutcome r;
    std::string file = nativePath(req.file);
    // A name without a folder is looked for in the current folder first, then along PATH.
    const bool hasSlash = file.find('/') != std::string::npos;
    struct stat st;
    const bool here = !hasSlash && ::stat(file.c_str(), &st) == 0;
    if (hasSlash || here) {
      if (!here && ::stat(file.c_str(), &st) != 0) {
        setStartError(r, errno);
        return r;
      }
      if (!S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0) {
        r.error = kErrNoAssociation;
        r.message = u"No application is associated with the specified file for this operation.";
        return r;
      }
      if (here) file = "./" + file;
    }
    std::vector<std::string> argv{file};
    // The parameters are split as they would be behind a program name.
    std::vector<ustr> params = splitCommandLine(u"x " + req.parameters);
    for (size_t i = 1; i < params.size(); ++i) argv.push_back(toUtf8(params[i]));
    spawn(argv, r);
    if (!r.started) return r;
    if (waitWhile) {
      while (!finish(r, false) && waitWhile()) {
      }
    } else {
      finish(r, false);
    }
    return r;
  }

  std::vector<ProcessEntry> list() override {
    reap();
    std::vector<ProcessEntry> out;
    DIR* d = ::opendir("/proc");
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
      const char* n = e->d_name;
      if (!*n || !std::all_of(n, n + std::strlen(n), [](char c) { return c >= '0' && c <= '9'; })) continue;
      const unsigned long id = std::strtoul(n, nullptr, 10);
      if (id == 0 || id > UINT32_MAX) continue;
      const std::string dir = std::string("/proc/") + n;
      if (hasEnded(dir)) continue;
      const std::string exe = executableOf(dir);
      if (exe.empty()) continue;  // gone meanwhile
      out.push_back({ProcessId(id), fromUtf8(exe)});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return out;
  }

  bool terminate(ProcessId id) override {
    // Only a single real process: 0 and negative numbers would reach whole process groups.
    if (id == 0 || id > ProcessId(INT_MAX)) return false;
    const pid_t pid = pid_t(id);
    if (::kill(pid, SIGKILL) != 0) return false;
    auto it = std::find(children_.begin(), children_.end(), pid);
    if (it != children_.end()) {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      children_.erase(it);
    }
    return true;
  }

  ProcessId windowProcess(WindowHandle) override { return 0; }

  ustr executablePath(ProcessId id) override {
    if (id == 0) return ustr();
    const std::string exe = readLink("/proc/" + std::to_string(id) + "/exe");
    return exe.empty() ? ustr() : reportedPath(exe);
  }

  bool attachForegroundInput() override { return false; }
  void detachForegroundInput() override {}
  bool enableShutdownPrivilege() override { return false; }
  bool exitWindows(unsigned) override { return false; }
  DdeStatus ddeRequest(uview, uview, uview, ustr&) override { return DdeStatus::NoConversation; }
  DdeStatus ddePoke(uview, uview, uview, uview) override { return DdeStatus::NoConversation; }
  bool isWow64() override { return false; }
  void disableRedirection() override {}
  void revertRedirection() override {}

 private:
  // posix_spawnp reports a program that cannot be run as an error of the call itself.
  void spawn(const std::vector<std::string>& args, StartOutcome& r) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
      setStartError(r, rc);
      return;
    }
    r.started = true;
    r.id = ProcessId(pid);
  }

  // Collects the exit code when the process has ended (waiting for that when asked); otherwise
  // remembers the process so that its end is collected later. True when it has ended.
  bool finish(StartOutcome& r, bool waitForEnd) {
    const pid_t pid = pid_t(r.id);
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(pid, &status, waitForEnd ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid) {
      r.exitCode = exitCodeOf(status);
      children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
      return true;
    }
    r.exitCode = kStillActive;
    if (std::find(children_.begin(), children_.end(), pid) == children_.end()) children_.push_back(pid);
    return got < 0;  // no such child any more
  }

  // Collects the ends of programs started earlier, so that none lingers as a zombie.
  void reap() {
    std::erase_if(children_, [](pid_t pid) {
      int status = 0;
      pid_t got = ::waitpid(pid, &status, WNOHANG);
      return got == pid || (got < 0 && errno == ECHILD);
    });
  }

  std::vector<pid_t> children_;  // started here and not yet collected
};

}  // namespace

Processes& systemProcesses() {
  static PosixProcesses processes;
  return processes;
}

}  // namespace cx::platform
