// Whole-file rewrites that never leave a partial file: the new contents go to a temporary file in the
// same folder, which replaces the old file by a rename only when every byte has been written. A full
// disk or any other failure leaves the old file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_file_util.h"

namespace cx::platform::posixfs {

bool writeAllFd(int fd, std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += size_t(n);
  }
  return true;
}

int replaceWholeFile(const std::string& path, std::string_view mark, std::string_view bytes, bool mustExist,
                     mode_t newMode) {
  // A link is followed: the file it names gets the new contents and the link stays a link.
  std::string target = path;
  struct stat old {};
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && (errno != ENOENT || mustExist)) return errno;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    if (!S_ISREG(old.st_mode)) return EINVAL;  // a device or a pipe is not rewritten by a rename
    if (::access(path.c_str(), W_OK) != 0) return errno;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
  }
  std::string temp = parentOf(target);
  if (temp != "/") temp.push_back('/');
  temp += "." + baseName(target) + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  if (!writeAllFd(fd, mark) || !writeAllFd(fd, bytes) || ::fsync(fd) != 0) err = errno;
  if (!err) {
    // The rewritten file keeps the old one's permissions (and owner, where allowed).
    if (exists) {
      ::fchmod(fd, old.st_mode & 07777);
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      }
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, newMode & ~mask);
    }
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err) ::unlink(temp.c_str());
  return err;
}

}  // namespace cx::platform::posixfs
