// File operations of the Windows builds: the directory search, attributes and times of the file
// system, and the shell's file operation for copy, move, rename and delete.
#include <windows.h>

#include <shellapi.h>
#include <winternl.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/calendar.h"
#include "core/paths.h"
#include "platform/file_ops.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using namespace win32;

static_assert(int(ShellOp::Move) == FO_MOVE && int(ShellOp::Copy) == FO_COPY && int(ShellOp::Delete) == FO_DELETE &&
              int(ShellOp::Rename) == FO_RENAME);

constexpr int kDeSameFile = 0x71;  // the shell's "source and target are the same file"

// Two names of one file, links followed: the same volume and file index.
bool sameFile(const ustr& a, const ustr& b) {
  auto identity = [](const ustr& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

int64_t fileTime64(const FILETIME& ft) {
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  return int64_t(u.QuadPart);
}

// The time zone, read again at most once a minute: looking it up for every file costs milliseconds
// under some systems, and a listing converts the time of every entry.
TIME_ZONE_INFORMATION currentTimeZone() {
  static std::mutex mutex;
  static TIME_ZONE_INFORMATION tz;
  static ULONGLONG readAt = 0;
  std::lock_guard<std::mutex> lock(mutex);
  const ULONGLONG now = GetTickCount64();
  if (readAt == 0 || now - readAt > 60000) {
    if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_INVALID) tz = TIME_ZONE_INFORMATION{};
    readAt = now;
  }
  return tz;
}

// Local time with the daylight-saving rule of the file's own date (what Explorer shows), in whole
// milliseconds so that a time never rounds up into the next second.
double localDays(const FILETIME& utc) {
  SYSTEMTIME su, sl;
  TIME_ZONE_INFORMATION tz = currentTimeZone();
  if (!FileTimeToSystemTime(&utc, &su) || !SystemTimeToTzSpecificLocalTime(&tz, &su, &sl)) return 0;
  const int64_t ms =
      int64_t(sl.wHour) * 3600000 + int64_t(sl.wMinute) * 60000 + int64_t(sl.wSecond) * 1000 + sl.wMilliseconds;
  return double(daysFromCivil(sl.wYear, sl.wMonth, sl.wDay)) + double(ms) / 86400000.0;
}

void fillInfo(FileInfo& info, DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& lastWrite) {
  info.attributes = attributes;
  info.size = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : int64_t((uint64_t(sizeHigh) << 32) | sizeLow);
  info.lastWriteUtc = fileTime64(lastWrite);
  info.lastWriteLocal = localDays(lastWrite);
}

bool hasNul(uview s) {
  return s.find(u'\0') != uview::npos;
}

ustr fullPathOf(const ustr& path) {
  DWORD n = GetFullPathNameW(W(path), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buf(n + 1);
  n = GetFullPathNameW(W(path), DWORD(buf.size()), buf.data(), nullptr);
  return U16(buf.data(), n);
}

// Attributes, size and times of an open file. GetFileInformationByHandle would give the same but also
// asks for the volume, which some systems answer slowly; this runs on every ReadLn.
struct HandleInfo {
  DWORD attributes = 0;
  int64_t size = 0;
  FILETIME lastWrite{};
  int64_t created = 0, changed = 0;
};

bool infoByHandle(HANDLE h, HandleInfo& out) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
    return false;
  out.attributes = basic.FileAttributes;
  out.size = standard.EndOfFile.QuadPart;
  out.lastWrite.dwLowDateTime = DWORD(uint64_t(basic.LastWriteTime.QuadPart) & 0xFFFFFFFFu);
  out.lastWrite.dwHighDateTime = DWORD(uint64_t(basic.LastWriteTime.QuadPart) >> 32);
  out.created = basic.CreationTime.QuadPart;
  out.changed = basic.ChangeTime.QuadPart;
  return true;
}

// Opens a file or folder for its information only, following links.
HANDLE openForInfo(const ustr& path) {
  return CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The stamp of a file by its name. The system's own attribute query (the one under
// GetFileAttributesEx) answers without opening the file and, unlike that function, also gives the
// change time, which moves on a rename over the name and cannot be set back by a program.
struct NetworkOpenInfo {
  LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime, allocationSize, endOfFile;
  ULONG fileAttributes;
};
using QueryFullAttributesFn = LONG(NTAPI*)(POBJECT_ATTRIBUTES, NetworkOpenInfo*);
using DosPathToNtPathFn = BOOLEAN(NTAPI*)(PCWSTR, PUNICODE_STRING, PWSTR*, void*);
using FreeUnicodeStringFn = VOID(NTAPI*)(PUNICODE_STRING);

struct NtNameQuery {
  QueryFullAttributesFn query = nullptr;
  DosPathToNtPathFn toNtPath = nullptr;
  FreeUnicodeStringFn freeString = nullptr;
  NtNameQuery() {
    if (HMODULE nt = GetModuleHandleW(L"ntdll.dll")) {
      query = reinterpret_cast<QueryFullAttributesFn>(
          reinterpret_cast<void*>(GetProcAddress(nt, "NtQueryFullAttributesFile")));
      toNtPath = reinterpret_cast<DosPathToNtPathFn>(
          reinterpret_cast<void*>(GetProcAddress(nt, "RtlDosPathNameToNtPathName_U")));
      freeString =
          reinterpret_cast<FreeUnicodeStringFn>(reinterpret_cast<void*>(GetProcAddress(nt, "RtlFreeUnicodeString")));
    }
  }
  bool usable() const { return query && toNtPath && freeString; }
};

std::optional<FileStamp> stampByName(const ustr& path) {
  static const NtNameQuery nt;
  if (!nt.usable()) return std::nullopt;
  UNICODE_STRING name{};
  if (!nt.toNtPath(W(path), &name, nullptr, nullptr)) return std::nullopt;
  OBJECT_ATTRIBUTES attrs;
  InitializeObjectAttributes(&attrs, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  NetworkOpenInfo info{};
  const LONG status = nt.query(&attrs, &info);
  nt.freeString(&name);
  // Links and folders take the slow way: the attributes of a link are its own, not its target's.
  if (status < 0 || (info.fileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return std::nullopt;
  FileStamp s;
  s.fileId = uint64_t(info.creationTime.QuadPart);
  s.size = info.endOfFile.QuadPart;
  s.lastWrite = info.lastWriteTime.QuadPart;
  s.changeTime = info.changeTime.QuadPart;
  return s;
}

class WinReadHandle : public ReadHandle {
 public:
  explicit WinReadHandle(HANDLE h) : h_(h) {
    HandleInfo info;
    if (infoByHandle(h, info)) {
      // A file put in place of another one is told apart by its creation time; the volume and file
      // index are not asked for, as that is the slow part of the query.
      stamp_.fileId = uint64_t(info.created);
      stamp_.size = info.size;
      stamp_.lastWrite = fileTime64(info.lastWrite);
      stamp_.changeTime = info.changed;
    }
  }
  ~WinReadHandle() override { CloseHandle(h_); }
  const FileStamp& stamp() const override { return stamp_; }
  bool readAt(uint64_t offset, char* dst, size_t n, size_t& got, int& error) override {
    OVERLAPPED ov{};
    ov.Offset = DWORD(offset & 0xFFFFFFFFu);
    ov.OffsetHigh = DWORD(offset >> 32);
    DWORD done = 0;
    const DWORD want = DWORD(std::min<size_t>(n, size_t(1) << 30));
    if (!ReadFile(h_, dst, want, &done, &ov)) {
      DWORD e = GetLastError();
      if (e == ERROR_HANDLE_EOF) {
        got = 0;
        return true;
      }
      error = int(e);
      return false;
    }
    got = done;
    return true;
  }

 private:
  HANDLE h_;
  FileStamp stamp_;
};

bool writeAll(HANDLE h, std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    DWORD done = 0;
    const DWORD want = DWORD(std::min<size_t>(bytes.size() - off, size_t(1) << 30));
    if (!WriteFile(h, bytes.data() + off, want, &done, nullptr)) return false;
    off += done;
  }
  return true;
}

// --- Deleting without following links -------------------------------------------------------------

bool treeHasLinks(const ustr& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(path + u"\\*"), &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    ustr name = U16(fd.cFileName);
    if (name == u"." || name == u"..") continue;
    found = treeHasLinks(path + u"\\" + name, fd.dwFileAttributes);
  } while (!found && FindNextFileW(h, &fd));
  FindClose(h);
  return found;
}

// Removes a file, a link (as itself: a folder link goes with RemoveDirectory, its target stays) or a
// whole folder. Read-only files go too, as the shell deletes them without asking.
int removeTree(const ustr& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(W(path), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(path + u"\\*"), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      std::vector<std::pair<ustr, DWORD>> children;
      do {
        ustr name = U16(fd.cFileName);
        if (name != u"." && name != u"..") children.emplace_back(path + u"\\" + name, fd.dwFileAttributes);
      } while (FindNextFileW(h, &fd));
      FindClose(h);
      for (const auto& [child, attrs] : children)
        if (int err = removeTree(child, attrs)) return err;
    }
  }
  const BOOL ok = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(W(path)) : DeleteFileW(W(path));
  return ok ? 0 : int(GetLastError());
}

class WinFileOps : public FileOps {
 public:
  int find(uview pattern, std::vector<FileInfo>& out) override {
    out.clear();
    if (hasNul(pattern)) return ERROR_INVALID_NAME;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(W(ustr(pattern)), &fd);
    if (h == INVALID_HANDLE_VALUE) return int(GetLastError());
    do {
      FileInfo info;
      info.name = U16(fd.cFileName);
      if (info.name == u"." || info.name == u"..") continue;
      fillInfo(info, fd.dwFileAttributes, fd.nFileSizeHigh, fd.nFileSizeLow, fd.ftLastWriteTime);
      out.push_back(std::move(info));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return 0;
  }

  std::optional<FileInfo> stat(uview path) override {
    if (path.empty() || hasWildcards(path) || hasNul(path)) return std::nullopt;
    const ustr p(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(W(p), GetFileExInfoStandard, &data)) return std::nullopt;
    FileInfo info;
    info.name = extractFileName(path);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The attributes of a link are its own; what scripts ask about is what it points to.
      HANDLE h = openForInfo(p);
      if (h == INVALID_HANDLE_VALUE) return std::nullopt;
      HandleInfo hi;
      const bool ok = infoByHandle(h, hi);
      CloseHandle(h);
      if (!ok) return std::nullopt;
      fillInfo(info, hi.attributes, DWORD(uint64_t(hi.size) >> 32), DWORD(uint64_t(hi.size) & 0xFFFFFFFFu),
               hi.lastWrite);
    } else {
      fillInfo(info, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
    }
    return info;
  }

  bool folderExists(uview path) override {
    if (path.empty() || hasNul(path)) return false;
    const ustr p(path);
    SetLastError(ERROR_SUCCESS);
    const DWORD a = GetFileAttributesW(W(p));
    // A share that cannot be reached can still answer the attribute call; that is no folder.
    if (a == INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_BAD_NET_NAME || !(a & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    HANDLE h = openForInfo(p);
    if (h == INVALID_HANDLE_VALUE) return false;
    HandleInfo hi;
    const bool ok = infoByHandle(h, hi) && (hi.attributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return ok;
  }

  bool createFolder(uview path) override { return !hasNul(path) && CreateDirectoryW(W(ustr(path)), nullptr); }

  std::optional<FileStamp> pathStamp(uview path) override {
    if (path.empty() || hasNul(path) || hasWildcards(path)) return std::nullopt;
    return stampByName(ustr(path));
  }

  std::unique_ptr<ReadHandle> openRead(uview path, int& error) override {
    if (hasNul(path)) {
      error = ERROR_INVALID_NAME;
      return nullptr;
    }
    HANDLE h = CreateFileW(W(ustr(path)), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = int(GetLastError());
      return nullptr;
    }
    return std::make_unique<WinReadHandle>(h);
  }

  WriteResult writeFile(uview path, std::string_view bytes, WriteMode mode, std::string_view mark) override {
    WriteResult r;
    if (hasNul(path)) {
      r.error = ERROR_INVALID_NAME;
      return r;
    }
    if (mode != WriteMode::Append) {
      // Whole rewrites never leave a partial file behind.
      const DWORD e = replaceWholeFile(ustr(path), mark, bytes, mode == WriteMode::Overwrite);
      r.error = int(e);
      r.opened = e == 0;
      return r;
    }
    HANDLE h = CreateFileW(W(ustr(path)), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      r.error = int(GetLastError());
      return r;
    }
    r.opened = true;
    LARGE_INTEGER size{}, zero{};
    bool ok = GetFileSizeEx(h, &size) && SetFilePointerEx(h, zero, nullptr, FILE_END);
    if (ok && size.QuadPart == 0 && !mark.empty()) ok = writeAll(h, mark);
    if (ok) ok = writeAll(h, bytes);
    if (!ok) r.error = int(GetLastError());
    if (!CloseHandle(h) && ok) r.error = int(GetLastError());
    return r;
  }

  // Whether a copy or move would write onto one of its sources under another name (a link to it, a
  // second hard link): the copy would empty the source before reading it. Each source is compared by
  // identity with the target and with its own name inside the target folder.
  bool targetIsSource(const ustr& from, const ustr& to) {
    std::vector<FileInfo> matches;
    find(from, matches);
    const ustr folder = extractFilePath(from);
    const ustr into = to.empty() || to.back() == u'\\' ? to : to + u"\\";
    for (const FileInfo& m : matches) {
      const ustr src = folder + m.name;
      if (sameFile(src, to) || sameFile(src, into + m.name)) return true;
    }
    return false;
  }

  ShellResult shellOperation(const ShellRequest& req) override {
    ShellResult r;
    if (hasNul(req.from) || hasNul(req.to)) {
      r.code = ERROR_INVALID_NAME;
      return r;
    }
    if (req.from.empty()) {
      r.code = ERROR_FILE_NOT_FOUND;
      return r;
    }
    // Full paths: the shell documents relative paths as unsafe.
    const ustr from = fullPathOf(req.from);
    ustr to;
    if (req.op == ShellOp::Rename && req.to.find_first_of(u"\\/") == ustr::npos)
      to = extractFilePath(from) + req.to;  // a bare new name stays in the source's folder
    else if (req.op != ShellOp::Delete && !req.to.empty())
      to = fullPathOf(req.to);
    if (req.op != ShellOp::Delete && to.empty()) {
      r.code = ERROR_PATH_NOT_FOUND;
      return r;
    }
    if (from.size() > kShellMaxPath || to.size() > kShellMaxPath) {
      r.code = ERROR_FILENAME_EXCED_RANGE;
      r.aborted = true;
      return r;
    }
    if (req.op == ShellOp::Delete) {
      // Whether the shell walks into a folder link depends on its version; a delete must never reach
      // through one, so matches that hold a link anywhere are removed here, links as themselves.
      std::vector<FileInfo> matches;
      find(from, matches);
      const ustr folder = extractFilePath(from);
      bool links = false;
      for (const FileInfo& m : matches) links = links || treeHasLinks(folder + m.name, m.attributes);
      if (links) {
        for (const FileInfo& m : matches)
          if (int err = removeTree(folder + m.name, m.attributes)) {
            r.code = err;
            break;
          }
        return r;
      }
    }
    if ((req.op == ShellOp::Copy || req.op == ShellOp::Move) && req.overwrite && targetIsSource(from, to)) {
      r.code = kDeSameFile;
      return r;
    }
    // Zero-filled buffers: one path each, ended by the double zero the shell expects.
    std::vector<wchar_t> fromBuf(kShellMaxPath + 2, L'\0'), toBuf(kShellMaxPath + 2, L'\0');
    std::copy(from.begin(), from.end(), fromBuf.begin());
    std::copy(to.begin(), to.end(), toBuf.begin());
    SHFILEOPSTRUCTW op{};
    op.hwnd = nullptr;
    op.wFunc = UINT(req.op);
    op.pFrom = fromBuf.data();
    op.pTo = req.op == ShellOp::Delete ? nullptr : toBuf.data();
    FILEOP_FLAGS flags = FOF_NOCONFIRMATION;
    if (!req.showProgress) flags |= FOF_SILENT | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    if (!req.overwrite) flags |= FOF_RENAMEONCOLLISION;
    op.fFlags = flags;
    r.code = SHFileOperationW(&op);
    r.aborted = op.fAnyOperationsAborted != FALSE;
    return r;
  }

  ustr errorMessage(int error) override { return systemMessage(DWORD(error)); }
};

}  // namespace

FileOps& systemFileOps() {
  static WinFileOps ops;
  return ops;
}

}  // namespace cx::platform
