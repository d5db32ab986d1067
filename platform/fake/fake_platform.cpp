/*
 * Keeps the fake platform's files in memory. Each path is made full against the current folder and
 * folded to ASCII upper case to form its key in the files map, so lookups ignore case. Writes and
 * appends succeed only when the file's folder is one of the listed folders. Temporary files get
 * numbered names under C:\TEMP.
 */
#include "platform/fake/fake_platform.h"

#include "core/paths.h"

namespace cx::platform::fake {

ustr FakeFiles::fullPath(uview path) {
  // A path with a drive letter counts as full and is kept as given, for example "d:x" stays "d:x".
  if (path.size() >= 2 && path[1] == u':') return ustr(path);
  // A rooted path without a drive goes on drive C, so "\a" gives "C:\a".
  if (!path.empty() && isPathSeparator(path[0])) return u"C:" + ustr(path);
  return joinPath(cwd, path);
}

ustr FakeFiles::key(uview path) { return upperAscii(fullPath(path)); }

std::optional<Bytes> FakeFiles::readAll(uview path) {
  auto it = files.find(key(path));
  if (it == files.end()) return std::nullopt;
  return it->second;
}

ustr FakeFiles::writeAll(uview path, const Bytes& bytes) {
  // Stores nothing and returns the system's message when the file's folder is not listed; an empty
  // text means the bytes were stored.
  if (!folderExists(extractFileDir(fullPath(path)))) return u"The system cannot find the path specified.";
  files[key(path)] = bytes;
  return ustr();
}

bool FakeFiles::folderExists(uview path) {
  ustr k = upperAscii(fullPath(path));
  while (k.size() > 3 && isPathSeparator(k.back())) k.pop_back();
  // Trailing separators are dropped except on a three-character root, so "C:\work\" matches the
  // listed "C:\WORK" and "C:\" still matches "C:\".
  for (const auto& f : folders)
    if (upperAscii(f) == k) return true;
  return false;
}

namespace {
class FakeAppendFile : public AppendFile {
 public:
  FakeAppendFile(FakeFiles& files, ustr key) : files_(files), key_(std::move(key)) {}
  bool write(const Bytes& bytes) override {
    // Each write adds to the bytes stored under the key fixed at open, so the FakeFiles must
    // outlive the handle.
    files_.files[key_] += bytes;
    return true;
  }

 private:
  FakeFiles& files_;
  ustr key_;
};
}  // namespace

std::unique_ptr<AppendFile> FakeFiles::openAppend(uview path) {
  if (!folderExists(extractFileDir(fullPath(path)))) return nullptr;
  ustr k = key(path);
  // Creates an empty entry when the file is new, so it exists as soon as it is opened; existing
  // content is kept.
  files[k];
  ++appendOpens;
  return std::make_unique<FakeAppendFile>(*this, k);
}

ustr FakeFiles::makeTempFile(uview prefix) {
  // The counter goes up before use, so the first name ends in "1.tmp"; the entry is stored empty
  // under its upper-case key.
  ustr name = u"C:\\TEMP\\" + ustr(prefix) + toDecimal(++tempCounter) + u".tmp";
  files[upperAscii(name)] = Bytes();
  return name;
}

}  // namespace cx::platform::fake
