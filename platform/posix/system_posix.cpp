// Machine facts and formats on the native build. There is no Windows folder layout here: the
// folders are the nearest Linux equivalents, written with "\" as scripts expect.
#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "core/paths.h"
#include "platform/locale.h"
#include "platform/posix/posix_paths.h"
#include "platform/system_info.h"

namespace cx::platform {

namespace {

class PosixSystemInfo : public SystemInfo {
 public:
  SystemFacts facts() override {
    SystemFacts f;
    f.osPlatform = u"LINUX";
    utsname u;
    f.osVersion = ::uname(&u) == 0 ? u"Linux." + fromUtf8(u.release) : u"Linux";
    const char* home = std::getenv("HOME");
    ustr h = reportedPath(home && *home ? home : "/root");
    f.windowsDir = u"\\";
    f.systemDir = u"\\usr\\bin";
    f.sysNative = f.systemDir;
    const char* tmp = std::getenv("TMPDIR");
    f.tempDir = joinPath(reportedPath(tmp && *tmp ? tmp : "/tmp"), u"");
    if (f.tempDir.empty() || f.tempDir.back() != u'\\') f.tempDir.push_back(u'\\');
    f.documentsDir = joinPath(h, u"Documents");
    f.desktopDir = joinPath(h, u"Desktop");
    f.programFiles = u"\\usr";
    f.programFilesNative = u"\\usr";
    if (passwd* pw = ::getpwuid(::geteuid())) f.userName = fromUtf8(pw->pw_name);
    char host[256] = {};
    f.computerName = ::gethostname(host, sizeof host - 1) == 0 ? fromUtf8(host) : u"ERR";
    return f;
  }
  uint32_t randomSeed() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec));
  }
};

// The native build's user formats are fixed (the defaults of DateTimeFormats).
class PosixLocale : public Locale {
 public:
  const DateTimeFormats& formats() override { return formats_; }

 private:
  DateTimeFormats formats_;
};

}  // namespace

SystemInfo& systemInfo() {
  static PosixSystemInfo s;
  return s;
}

Locale& systemLocale() {
  static PosixLocale l;
  return l;
}

}  // namespace cx::platform
