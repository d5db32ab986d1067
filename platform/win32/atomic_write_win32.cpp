// Whole-file rewrites that never leave a partial file: the new contents go to a temporary file in the
// same folder, which takes the old file's place only when every byte has been written. ReplaceFileW
// keeps the old file's attributes, security and creation time; a new file is moved into place.
#include <windows.h>

#include <string_view>

#include "core/paths.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

bool writeFully(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(h, bytes.data(), chunk, &done, nullptr)) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// The file a link names, so that the link stays a link and its target gets the new contents.
ustr finalPath(const ustr& path) {
  HANDLE h = CreateFileW(W(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  wchar_t buf[32768];
  const DWORD n = GetFinalPathNameByHandleW(h, buf, DWORD(std::size(buf)), FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= std::size(buf)) return path;
  return U16(buf, n);
}

// The old way, used only where no file can take the old one's place (a folder without the right to
// create files, a file another program holds open without allowing it to be replaced): truncate and
// write in place.
DWORD writeInPlace(const ustr& target, std::string_view mark, std::string_view bytes, bool mustExist) {
  HANDLE h = CreateFileW(W(target), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         mustExist ? TRUNCATE_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD err = 0;
  if (!writeFully(h, mark) || !writeFully(h, bytes)) err = GetLastError();
  if (!CloseHandle(h) && !err) err = GetLastError();
  return err;
}

bool replacementRefused(DWORD e) {
  return e == ERROR_UNABLE_TO_REMOVE_REPLACED || e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED;
}

}  // namespace

DWORD replaceWholeFile(const ustr& path, std::string_view mark, std::string_view bytes, bool mustExist) {
  ustr target = path;
  const DWORD attrs = GetFileAttributesW(W(path));
  const bool exists = attrs != INVALID_FILE_ATTRIBUTES;
  if (!exists) {
    const DWORD e = GetLastError();
    if (mustExist || (e != ERROR_FILE_NOT_FOUND)) return e;
  } else {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
    if (attrs & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) target = finalPath(path);
  }
  // The temporary file goes into the target's own folder, named in full: a rename within one folder
  // never copies, and relative folder names are not taken everywhere.
  wchar_t full[32768];
  const DWORD n = GetFullPathNameW(W(target), DWORD(std::size(full)), full, nullptr);
  if (n == 0 || n >= std::size(full)) return n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
  target = U16(full, n);
  ustr folder = extractFilePath(target);
  if (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  wchar_t temp[MAX_PATH + 1];
  if (!GetTempFileNameW(W(folder), L"cxw", 0, temp)) {
    const DWORD e = GetLastError();
    return exists && e == ERROR_ACCESS_DENIED ? writeInPlace(target, mark, bytes, true) : e;
  }
  HANDLE h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    DeleteFileW(temp);
    return e;
  }
  DWORD err = 0;
  if (!writeFully(h, mark) || !writeFully(h, bytes) || !FlushFileBuffers(h)) err = GetLastError();
  if (!CloseHandle(h) && !err) err = GetLastError();
  if (!err) {
    if (exists) {
      if (!ReplaceFileW(W(target), temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        err = GetLastError();
        // Some file systems cannot carry the old file's properties over; the contents still count.
        if (err == ERROR_UNABLE_TO_MOVE_REPLACEMENT || err == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 ||
            err == ERROR_INVALID_PARAMETER)
          err = MoveFileExW(temp, W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : GetLastError();
      }
    } else if (!MoveFileExW(temp, W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      err = GetLastError();
    }
  }
  // Some systems' replacement does not carry the attributes over (and a move never does).
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (!err && exists && (attrs & kKept) != (GetFileAttributesW(W(target)) & kKept))
    SetFileAttributesW(W(target), (attrs & kKept) ? (attrs & kKept) : FILE_ATTRIBUTE_NORMAL);
  if (err) DeleteFileW(temp);
  // The new contents fitted on the disk once, so writing them in place cannot run out of room.
  if (exists && replacementRefused(err)) err = writeInPlace(target, mark, bytes, true);
  return err;
}

}  // namespace cx::platform::win32
