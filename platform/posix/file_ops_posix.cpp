// File operations of the native build: POSIX calls behind the Windows semantics scripts expect
// (wildcard searches, attribute bits, Windows error numbers).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/paths.h"
#include "platform/file_ops.h"
#include "platform/posix/posix_file_util.h"
#include "platform/posix/posix_paths.h"

namespace cx::platform {

namespace posixfs {

// ENOENT does not say whether the file or a folder on its way is missing, so the caller says which
// one it meant. Any errno not listed here becomes 31. EISDIR counts as access denied, which is how
// Windows answers a folder opened as a file.
int errorFromErrno(int e, bool creating) {
  switch (e) {
    case ENOENT:
      return creating ? kErrPathNotFound : kErrFileNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return kErrSharingViolation;
    case EEXIST:
      return kErrAlreadyExists;
    case ENOTEMPTY:
      return kErrDirNotEmpty;
    case ENAMETOOLONG:
      return kErrFilenameTooLong;
    case EINVAL:
    case EILSEQ:
      return kErrInvalidName;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return 112;  // ERROR_DISK_FULL
    case EMFILE:
    case ENFILE:
      return 4;  // ERROR_TOO_MANY_OPEN_FILES
    case EXDEV:
      return 17;  // ERROR_NOT_SAME_DEVICE
    case ELOOP:
      return 1921;  // ERROR_CANT_RESOLVE_FILENAME
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

// Refuses an empty name, any byte below 0x20, any of < > : " | ? *, and "." or "..". Bytes from
// 0x80 up pass, so UTF-8 names are allowed. The callers here check only the last part of a path.
bool validNewName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || std::strchr("<>:\"|?*", c)) return false;
  }
  return name != "." && name != "..";
}

// Counts 100-nanosecond ticks since 1601, cutting nanoseconds to whole ticks. Example: the Unix
// epoch plus 250 ns gives 11644473600 × 10^7 + 2 = 116444736000000002.
int64_t fileTimeOf(const struct timespec& ts) {
  // 1601-01-01 is 11644473600 seconds before the Unix epoch.
  return (int64_t(ts.tv_sec) + 11644473600LL) * 10000000LL + ts.tv_nsec / 100;
}

// Gives a day count with a fraction in local time, where the Unix epoch is day 25569. The offset
// comes from localtime_r for this instant, so daylight saving follows each file's own time.
// Example: 12:00 UTC on the epoch at offset +3600 gives 46800000 ms, which is 25569.5416….
static double localDaysOf(const struct timespec& ts) {
  struct tm lt;
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &lt);
  // Whole milliseconds, cut rather than rounded, so that a time never reads as a later second.
  int64_t ms = (int64_t(secs) + lt.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000;
  return double(ms) / 86400000.0 + 25569.0;
}

// Times, size and the read-only bit come from the target when there is one, and from the link
// itself when it dangles. The hidden bit is read from info.name, so the name must be set before
// this call. A directory, even one reached through a link, has size 0 and is never read-only.
void fillInfo(FileInfo& info, const struct stat& lst, const struct stat* st) {
  uint32_t a = 0;
  const struct stat& data = st ? *st : lst;
  if (S_ISLNK(lst.st_mode)) {
    a |= kAttrReparsePoint;
    if (st && S_ISDIR(st->st_mode)) a |= kAttrDirectory;
  } else if (S_ISDIR(lst.st_mode)) {
    a |= kAttrDirectory;
  } else {
    a |= kAttrArchive;
    if (!S_ISREG(lst.st_mode)) a |= kAttrSystem;
  }
  if (!(a & kAttrDirectory) && !(data.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  if (!info.name.empty() && info.name[0] == u'.') a |= kAttrHidden;
  info.attributes = a;
  info.size = (a & kAttrDirectory) ? 0 : int64_t(data.st_size);
  info.lastWriteUtc = fileTimeOf(data.st_mtim);
  info.lastWriteLocal = localDaysOf(data.st_mtim);
}

std::string baseName(const std::string& path) {
  size_t s = path.find_last_of('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

// "b" gives ".", "/b" gives "/" and "/a/b" gives "/a". A trailing slash is not stripped, so "/a/"
// gives "/a" and its baseName is empty.
std::string parentOf(const std::string& path) {
  size_t s = path.find_last_of('/');
  if (s == std::string::npos) return ".";
  return s == 0 ? "/" : path.substr(0, s);
}

// Only a link is looked up a second time. If that second lookup fails, the link dangles but still
// counts as an entry. Returns false only when lstat fails, and leaves its errno for the caller.
static bool entryInfo(const std::string& native, ustr name, FileInfo& info) {
  struct stat lst, st;
  if (::lstat(native.c_str(), &lst) != 0) return false;
  bool target = S_ISLNK(lst.st_mode) ? ::stat(native.c_str(), &st) == 0 : (st = lst, true);
  info.name = std::move(name);
  fillInfo(info, lst, target ? &st : nullptr);
  return true;
}

// NTFS keeps names in the order of their upper-case forms, and a script sees that order; sorting the
// same way makes the native listing as predictable.
static bool searchOrder(const FileInfo& a, const FileInfo& b) {
  // Names that are equal except for case fall back to their exact code units, so "A" always comes
  // before "a" and the result does not depend on the order readdir returns.
  ustr ua = upperAscii(a.name), ub = upperAscii(b.name);
  return ua != ub ? ua < ub : a.name < b.name;
}

int findEntries(uview pattern, std::vector<FileInfo>& out) {
  out.clear();
  if (pattern.find(u'\0') != uview::npos) return kErrInvalidName;
  size_t sep = pattern.find_last_of(u"\\/");
  uview folder = sep == uview::npos ? uview() : pattern.substr(0, sep + 1);
  uview last = sep == uview::npos ? pattern : pattern.substr(sep + 1);
  // A search for "folder\" names no entry: Windows fails it too. "." and ".." are never entries.
  if (last.empty() || last == u"." || last == u"..") return kErrFileNotFound;
  if (!hasWildcards(last)) {
    FileInfo info;
    if (!entryInfo(nativePath(pattern), ustr(last), info)) return errorFromErrno(errno);
    out.push_back(std::move(info));
    return 0;
  }
  return listFolder(folder.empty() ? std::string(".") : nativePath(folder), last, out);
}

// dir is taken by value because a slash is appended before entry names are joined to it. An entry
// that vanishes between readdir and lstat is skipped. A folder that cannot be opened because it is
// missing gives path not found. A folder with no matching entry gives file not found.
int listFolder(std::string dir, uview mask, std::vector<FileInfo>& out) {
  out.clear();
  DIR* d = ::opendir(dir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR ? kErrPathNotFound : errorFromErrno(errno);
  if (dir.back() != '/') dir.push_back('/');
  while (dirent* e = ::readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    ustr name = fromUtf8(e->d_name);
    if (!maskMatches(mask, name)) continue;
    FileInfo info;
    if (entryInfo(dir + e->d_name, std::move(name), info)) out.push_back(std::move(info));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), searchOrder);
  return out.empty() ? kErrFileNotFound : 0;
}

}  // namespace posixfs

namespace {

using namespace posixfs;

// Owns the descriptor and closes it on destruction. The stamp comes from fstat on the open
// descriptor, so it describes the file actually being read; it has the same fields pathStamp
// fills.
class PosixReadHandle : public ReadHandle {
 public:
  PosixReadHandle(int fd, const struct stat& st) : fd_(fd) {
    stamp_.volume = uint64_t(st.st_dev);
    stamp_.fileId = uint64_t(st.st_ino);
    stamp_.size = int64_t(st.st_size);
    stamp_.lastWrite = fileTimeOf(st.st_mtim);
    stamp_.changeTime = fileTimeOf(st.st_ctim);
  }
  ~PosixReadHandle() override { ::close(fd_); }
  const FileStamp& stamp() const override { return stamp_; }
  // pread leaves the descriptor's offset alone, so no seek is needed. got may be less than n, and
  // is 0 at the end of the file. An interrupted read is retried.
  bool readAt(uint64_t offset, char* dst, size_t n, size_t& got, int& error) override {
    for (;;) {
      ssize_t r = ::pread(fd_, dst, n, off_t(offset));
      if (r >= 0) {
        got = size_t(r);
        return true;
      }
      if (errno != EINTR) {
        error = errorFromErrno(errno);
        return false;
      }
    }
  }

 private:
  int fd_;
  FileStamp stamp_;
};

class PosixFileOps : public FileOps {
 public:
  int find(uview pattern, std::vector<FileInfo>& out) override { return findEntries(pattern, out); }

  // This follows a link and passes the same stat data as both the entry and its target, so a link
  // reads as the thing it names, without the reparse-point bit that find gives it.
  std::optional<FileInfo> stat(uview path) override {
    if (path.empty() || hasWildcards(path) || path.find(u'\0') != uview::npos) return std::nullopt;
    struct stat st;
    if (::stat(nativePath(path).c_str(), &st) != 0) return std::nullopt;
    FileInfo info;
    info.name = extractFileName(path);
    fillInfo(info, st, &st);
    return info;
  }

  bool folderExists(uview path) override {
    if (path.empty() || path.find(u'\0') != uview::npos) return false;
    struct stat st;
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // Trailing slashes are dropped so that baseName sees the new folder's name; a lone "/" is kept.
  // The folder gets 0777 less the umask, and an existing folder makes the call fail.
  bool createFolder(uview path) override {
    if (path.find(u'\0') != uview::npos) return false;
    std::string p = nativePath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (!validNewName(baseName(p))) return false;
    return ::mkdir(p.c_str(), 0777) == 0;
  }

  // Only a regular file has a stamp; a folder, a device or a missing path gives nothing.
  std::optional<FileStamp> pathStamp(uview path) override {
    if (path.empty() || path.find(u'\0') != uview::npos) return std::nullopt;
    struct stat st;
    if (::stat(nativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp s;
    s.volume = uint64_t(st.st_dev);
    s.fileId = uint64_t(st.st_ino);
    s.size = int64_t(st.st_size);
    s.lastWrite = fileTimeOf(st.st_mtim);
    s.changeTime = fileTimeOf(st.st_ctim);
    return s;
  }

  std::unique_ptr<ReadHandle> openRead(uview path, int& error) override {
    if (path.empty() || path.find(u'\0') != uview::npos) {
      error = path.empty() ? kErrPathNotFound : kErrInvalidName;
      return nullptr;
    }
    // Not blocking: opening a named pipe would otherwise wait for a writer.
    int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = errorFromErrno(errno);
      return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      error = errorFromErrno(errno);
      ::close(fd);
      return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
      // Windows refuses to open a folder as a file with "access denied".
      error = kErrAccessDenied;
      ::close(fd);
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      // A device or a pipe has no end to read up to (or never answers): it is not read as a file.
      error = kErrNotRegularFile;
      ::close(fd);
      return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<PosixReadHandle>(fd, st);
  }

  // Append opens or creates the file and adds to its end. Every other mode rewrites the file
  // whole, and Overwrite passes mustExist, so a missing file fails instead of being created.
  // opened is separate from error: an append can open the file and still fail while writing.
  WriteResult writeFile(uview path, std::string_view bytes, WriteMode mode, std::string_view mark) override {
    WriteResult r;
    if (path.find(u'\0') != uview::npos) {
      r.error = kErrInvalidName;
      return r;
    }
    if (path.empty()) {
      r.error = kErrPathNotFound;
      return r;
    }
    std::string p = nativePath(path);
    if (!validNewName(baseName(p))) {
      r.error = kErrInvalidName;
      return r;
    }
    if (mode != WriteMode::Append) {
      // Whole rewrites never leave a partial file behind.
      const int e = replaceWholeFile(p, mark, bytes, mode == WriteMode::Overwrite);
      // Only Replace may create the file, so a missing entry there means a missing folder (path
      // not found). For Overwrite, it means the file itself is missing (file not found).
      if (e) r.error = errorFromErrno(e, mode == WriteMode::Replace);
      r.opened = e == 0;
      return r;
    }
    int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
      r.error = errorFromErrno(errno, true);
      return r;
    }
    r.opened = true;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    // The mark is written only into an empty file, so appending to existing text never puts it in
    // the middle.
    if (ok && st.st_size == 0 && !mark.empty()) ok = writeAllFd(fd, mark);
    if (ok) ok = writeAllFd(fd, bytes);
    if (!ok) r.error = errorFromErrno(errno);
    // A failure to close is reported only if the writes succeeded, so the first error is the one
    // kept.
    if (::close(fd) != 0 && ok) r.error = errorFromErrno(errno);
    return r;
  }

  ShellResult shellOperation(const ShellRequest& request) override { return posixfs::shellOperation(request); }

  ustr errorMessage(int error) override {
    // The texts of the Windows messages for the numbers this build produces, so that a reported
    // failure reads the same on every build.
    switch (error) {
      case kErrNotRegularFile:
        return u"The file is a device or a pipe and cannot be read as text.";
      case kErrFileNotFound:
        return u"The system cannot find the file specified.";
      case kErrPathNotFound:
        return u"The system cannot find the path specified.";
      case kErrAccessDenied:
        return u"Access is denied.";
      case kErrSharingViolation:
        return u"The process cannot access the file because it is being used by another process.";
      case kErrFileExists:
        return u"The file exists.";
      case kErrInvalidName:
        return u"The filename, directory name, or volume label syntax is incorrect.";
      case kErrDirNotEmpty:
        return u"The directory is not empty.";
      case kErrAlreadyExists:
        return u"Cannot create a file when that file already exists.";
      case kErrFilenameTooLong:
        return u"The filename or extension is too long.";
      case 112:
        return u"There is not enough space on the disk.";
      default:
        return u"System error " + toDecimal(error);
    }
  }
};

}  // namespace

FileOps& systemFileOps() {
  static PosixFileOps ops;
  return ops;
}

}  // namespace cx::platform
