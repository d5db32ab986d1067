// The shell's copy, move, rename and delete on the native build, with the semantics scripts rely on
// from the Windows shell: wildcards in the source, a missing target folder is created, and an
// existing target is kept (the new item gets a free name) unless overwriting was asked for.
//
// Deleting never follows a link: a link is removed as itself, so a wildcard delete cannot reach
// outside the folder the script named. Walks work relative to open folder handles so that a folder
// swapped for a link half-way is not followed either.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/posix_file_util.h"
#include "platform/posix/posix_paths.h"

namespace cx::platform::posixfs {

namespace {

constexpr int kSameFile = 0x71;     // the shell's "source and target are the same file"
constexpr int kDestSubtree = 0x76;  // the shell's "target is inside the source folder"

std::vector<std::string> childNames(DIR* d) {
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
  return names;
}

int removeAt(int dirfd, const char* name) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errorFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirfd, name, 0) == 0 ? 0 : errorFromErrno(errno);
  int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errorFromErrno(errno);
  DIR* d = ::fdopendir(fd);
  if (!d) {
    int e = errno;
    ::close(fd);
    return errorFromErrno(e);
  }
  int err = 0;
  for (const std::string& child : childNames(d)) {
    err = removeAt(::dirfd(d), child.c_str());
    if (err) break;
  }
  ::closedir(d);
  if (err) return err;
  return ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0 ? 0 : errorFromErrno(errno);
}

int copyFile(const std::string& src, const std::string& dst) {
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errorFromErrno(errno);
  struct stat st;
  if (::fstat(in, &st) != 0) {
    int e = errno;
    ::close(in);
    return errorFromErrno(e);
  }
  // The target may be the source under another name (a link to it, a second hard link): opening it
  // for writing would empty the source before a byte is read.
  struct stat ds;
  if (::stat(dst.c_str(), &ds) == 0 && ds.st_dev == st.st_dev && ds.st_ino == st.st_ino) {
    ::close(in);
    return kSameFile;
  }
  int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return errorFromErrno(e, true);
  }
  int err = 0;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) err = errorFromErrno(errno);
      break;
    }
    for (ssize_t off = 0; off < n && !err;) {
      ssize_t w = ::write(out, buf + off, size_t(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0)
        err = errorFromErrno(errno);
      else
        off += w;
    }
    if (err) break;
  }
  // A copy keeps the source's last-write time, as a Windows copy does.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (!err) ::futimens(out, times);
  if (::close(out) != 0 && !err) err = errorFromErrno(errno);
  ::close(in);
  return err;
}

// Copies a file, a link or a whole folder. merge: the target folder exists and its files are replaced.
int copyTree(const std::string& src, const std::string& dst, bool merge) {
  struct stat lst, st;
  if (::lstat(src.c_str(), &lst) != 0) return errorFromErrno(errno);
  if (S_ISLNK(lst.st_mode)) {
    // A link to a file is copied as the file; any other link stays a link, so a copy never walks
    // through a folder link (which could lead back into the tree being copied).
    if (::stat(src.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return copyFile(src, dst);
    std::string target(size_t(lst.st_size) + 1, '\0');
    ssize_t n = ::readlink(src.c_str(), target.data(), target.size());
    if (n < 0) return errorFromErrno(errno);
    target.resize(size_t(n));
    if (merge) ::unlink(dst.c_str());
    return ::symlink(target.c_str(), dst.c_str()) == 0 ? 0 : errorFromErrno(errno, true);
  }
  if (!S_ISDIR(lst.st_mode)) return copyFile(src, dst);
  if (::mkdir(dst.c_str(), (lst.st_mode & 0777) | 0700) != 0) {
    struct stat ds;
    if (!(merge && errno == EEXIST && ::stat(dst.c_str(), &ds) == 0 && S_ISDIR(ds.st_mode)))
      return errorFromErrno(errno, true);
  }
  DIR* d = ::opendir(src.c_str());
  if (!d) return errorFromErrno(errno);
  std::vector<std::string> names = childNames(d);
  ::closedir(d);
  for (const std::string& child : names)
    if (int err = copyTree(src + "/" + child, dst + "/" + child, merge)) return err;
  return 0;
}

int moveTree(const std::string& src, const std::string& dst, bool merge) {
  if (::rename(src.c_str(), dst.c_str()) == 0) return 0;
  int e = errno;
  if (e == EXDEV) {
    if (int err = copyTree(src, dst, merge)) return err;
    return removeAt(AT_FDCWD, src.c_str());
  }
  struct stat ss, ds;
  if (merge && (e == ENOTEMPTY || e == EEXIST) && ::lstat(src.c_str(), &ss) == 0 && S_ISDIR(ss.st_mode) &&
      ::stat(dst.c_str(), &ds) == 0 && S_ISDIR(ds.st_mode)) {
    DIR* d = ::opendir(src.c_str());
    if (!d) return errorFromErrno(errno);
    std::vector<std::string> names = childNames(d);
    ::closedir(d);
    for (const std::string& child : names)
      if (int err = moveTree(src + "/" + child, dst + "/" + child, true)) return err;
    return ::rmdir(src.c_str()) == 0 ? 0 : errorFromErrno(errno);
  }
  return errorFromErrno(e);
}

bool entryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// A name beside dst that is not taken: "name (2).ext", or "name - Copy.ext" for a copy of a file
// beside itself, as the shell names them.
std::string freeName(const std::string& dst, bool isFolder, bool besideItself) {
  std::string folder = parentOf(dst), name = baseName(dst), ext;
  size_t dot = isFolder ? std::string::npos : name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    ext = name.substr(dot);
    name.resize(dot);
  }
  if (folder != "/") folder.push_back('/');
  for (int k = 1; k < 100000; ++k) {
    std::string stem = besideItself ? name + " - Copy" + (k == 1 ? "" : " (" + std::to_string(k) + ")")
                                    : name + " (" + std::to_string(k + 1) + ")";
    std::string candidate = folder + stem + ext;
    if (!entryExists(candidate)) return candidate;
  }
  return std::string();
}

int makeFolders(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : kErrAlreadyExists;
  if (path == "/" || path.empty()) return kErrPathNotFound;
  if (int err = makeFolders(parentOf(path))) return err;
  if (!validNewName(baseName(path))) return kErrInvalidName;
  return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errorFromErrno(errno, true);
}

bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

int transfer(const std::string& src, std::string dst, bool move, bool overwrite) {
  struct stat ss, ds;
  if (::lstat(src.c_str(), &ss) != 0) return errorFromErrno(errno);
  const bool srcFolder = S_ISDIR(ss.st_mode);
  // A folder copied or moved into itself would never end.
  if (srcFolder && inside(dst, src)) return kDestSubtree;
  bool exists = ::lstat(dst.c_str(), &ds) == 0;
  bool merge = false;
  // The same file by identity, links followed: the target names the source itself or reaches it.
  struct stat sf, df;
  const bool sameEntry = exists && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino;
  const bool sameFile = sameEntry || (exists && ::stat(src.c_str(), &sf) == 0 && ::stat(dst.c_str(), &df) == 0 &&
                                      sf.st_dev == df.st_dev && sf.st_ino == df.st_ino);
  if (sameFile) {
    if (move || overwrite) return kSameFile;
    dst = freeName(dst, srcFolder, sameEntry);
  } else if (exists && !overwrite) {
    dst = freeName(dst, srcFolder, false);
  } else if (exists) {
    if (S_ISDIR(ds.st_mode) != srcFolder) return kErrAlreadyExists;
    merge = srcFolder;
  }
  if (dst.empty()) return kErrAlreadyExists;
  if (int err = makeFolders(parentOf(dst))) return err;
  return move ? moveTree(src, dst, merge) : copyTree(src, dst, merge);
}

}  // namespace

ShellResult shellOperation(const ShellRequest& r) {
  ShellResult res;
  auto fail = [&res](int code) {
    res.code = code;
    return res;
  };
  if (r.from.find(u'\0') != uview::npos || r.to.find(u'\0') != uview::npos) return fail(kErrInvalidName);
  if (r.from.empty()) return fail(kErrFileNotFound);
  const std::string from = absoluteNativePath(r.from);
  const std::string dir = parentOf(from), last = baseName(from);
  if (last.empty()) return fail(kErrFileNotFound);

  std::vector<std::string> sources;
  const bool multi = hasWildcards(fromUtf8(last));
  if (multi) {
    std::vector<FileInfo> found;
    listFolder(dir, fromUtf8(last), found);
    for (const FileInfo& f : found) sources.push_back((dir == "/" ? dir : dir + "/") + toUtf8(f.name));
    if (sources.empty()) return fail(kErrFileNotFound);
  } else {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return fail(errorFromErrno(errno));
    sources.push_back(from);
  }

  if (r.op == ShellOp::Delete) {
    for (const std::string& s : sources)
      if (int err = removeAt(AT_FDCWD, s.c_str())) return fail(err);
    return res;
  }

  if (r.to.empty()) return fail(kErrPathNotFound);
  std::string to;
  if (r.op == ShellOp::Rename) {
    if (multi) return fail(kErrInvalidName);
    // A bare new name stays in the source's folder.
    bool bare = r.to.find_first_of(u"\\/") == uview::npos;
    to = bare ? (dir == "/" ? dir : dir + "/") + toUtf8(r.to) : absoluteNativePath(r.to);
  } else {
    to = absoluteNativePath(r.to);
  }
  const bool namedAsFolder = to.size() > 1 && to.back() == '/';
  while (to.size() > 1 && to.back() == '/') to.pop_back();
  if (!validNewName(baseName(to))) return fail(kErrInvalidName);

  bool intoFolder = false;
  if (r.op != ShellOp::Rename) {
    struct stat ts;
    const bool isFolder = ::stat(to.c_str(), &ts) == 0 && S_ISDIR(ts.st_mode);
    intoFolder = multi || isFolder || namedAsFolder;
    if (intoFolder && !isFolder)
      if (int err = makeFolders(to)) return fail(err);
  }
  for (const std::string& src : sources) {
    std::string dst = intoFolder ? to + "/" + baseName(src) : to;
    if (int err = transfer(src, dst, r.op != ShellOp::Copy, r.overwrite)) return fail(err);
  }
  return res;
}

}  // namespace cx::platform::posixfs
