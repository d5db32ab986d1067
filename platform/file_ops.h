// File and folder operations beyond reading and writing whole files: directory searches with
// wildcards, attributes, sizes and times, reading at an offset, appending, folders, and the shell's
// copy / move / rename / delete.
//
// Error numbers are Windows system error codes on every build (2 file not found, 3 path not found,
// 5 access denied, 32 sharing violation, 123 invalid name, ...): scripts see them as results, and a
// script must give the same answers on every build, so the native build maps its errors onto them.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace cx::platform {

// Attribute bits as the Windows file system reports them; the native build maps its kinds of file
// onto them (a plain file is "archive", a name starting with "." is hidden, a symbolic link is a
// reparse point).
enum FileAttribute : uint32_t {
  kAttrReadOnly = 0x1,
  kAttrHidden = 0x2,
  kAttrSystem = 0x4,
  kAttrVolumeLabel = 0x8,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
  kAttrReparsePoint = 0x400,
};

// The Windows error codes the native build produces (and the handlers compare against).
enum SystemError : int {
  kErrNotRegularFile = 1,  // ERROR_INVALID_FUNCTION: a device, a pipe or a socket read as a file
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrAccessDenied = 5,
  kErrSharingViolation = 32,
  kErrFileExists = 80,
  kErrInvalidName = 123,
  kErrDirNotEmpty = 145,
  kErrAlreadyExists = 183,
  kErrFilenameTooLong = 206,
};

struct FileInfo {
  ustr name;                  // without its folder
  uint32_t attributes = 0;    // FileAttribute bits
  int64_t size = 0;           // bytes; 0 for folders
  int64_t lastWriteUtc = 0;   // 100 ns units since 1601-01-01 UTC, as the file system keeps it
  double lastWriteLocal = 0;  // the same moment in local time, days since 1899-12-30

  bool isFolder() const { return (attributes & kAttrDirectory) != 0; }
  bool isLink() const { return (attributes & kAttrReparsePoint) != 0; }
};

// What identifies one state of a file's contents: a reader compares two stamps to learn whether the
// file may have changed since it last looked.
struct FileStamp {
  // Identity, as far as the system tells it cheaply (device and inode natively; the creation time on
  // Windows): the same name may be a new file.
  uint64_t volume = 0, fileId = 0;
  int64_t size = 0;
  int64_t lastWrite = 0;   // 100 ns units, as precise as the file system keeps it
  int64_t changeTime = 0;  // metadata change, which a script cannot set back; 0 when unknown
  bool operator==(const FileStamp&) const = default;
};

// An open file for reading at any offset. Other writers are not shut out.
class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  virtual const FileStamp& stamp() const = 0;
  // Reads up to n bytes at offset into dst; got is 0 at the end of the file. False (with error set)
  // when the system fails.
  virtual bool readAt(uint64_t offset, char* dst, size_t n, size_t& got, int& error) = 0;
};

// Append and Replace create a missing file. Overwrite replaces the contents of an existing file in
// place (never creating one), so that the file keeps its attributes: a hidden file may be rewritten.
enum class WriteMode { Append, Replace, Overwrite };

struct WriteResult {
  int error = 0;        // 0 on success
  bool opened = false;  // the file was opened: a non-zero error happened while writing or closing
};

// The shell's file operations, numbered as the shell numbers them.
enum class ShellOp : int { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

// The longest path the shell request accepts: its buffers hold 260 characters and the double zero.
inline constexpr size_t kShellMaxPath = 260;

struct ShellRequest {
  ShellOp op = ShellOp::Copy;
  ustr from;  // one path; its last part may hold wildcards
  ustr to;    // target path or folder; for Rename a bare name stays in the source's folder
  // false: an existing target is kept and the new item gets a new name ("name (2).ext", or
  // "name - Copy.ext" for a copy beside itself).
  bool overwrite = false;
  bool showProgress = false;  // the shell may show its progress and error windows
};

struct ShellResult {
  int code = 0;          // 0 on success; otherwise the shell's or the system's code
  bool aborted = false;  // the shell reports that operations were aborted
};

class FileOps {
 public:
  virtual ~FileOps() = default;

  // The system's directory search: the entries matching pattern, whose last part may hold "*" and
  // "?" (a last part without wildcards names one entry, which may be a folder; a link is reported as
  // itself). "." and ".." never appear. Returns 0 (entries may still be empty) or the search's error.
  virtual int find(uview pattern, std::vector<FileInfo>& out) = 0;

  // Attributes, size and times of one file or folder, following links; nothing for a missing path or
  // a path with wildcards.
  virtual std::optional<FileInfo> stat(uview path) = 0;

  // The system's folder test, following links. A network name that cannot be reached is missing.
  virtual bool folderExists(uview path) = 0;

  // Creates one folder level.
  virtual bool createFolder(uview path) = 0;

  virtual std::unique_ptr<ReadHandle> openRead(uview path, int& error) = 0;

  // The stamp of a regular file read by its name, without opening it: on some systems opening costs
  // far more than asking. Comparable only with other results of this call, never with a handle's
  // stamp. Nothing when the system cannot tell it cheaply (links, folders, missing files): callers
  // then open the file.
  virtual std::optional<FileStamp> pathStamp(uview path) {
    (void)path;
    return std::nullopt;
  }

  // Appends to (creating when missing) or replaces the file. markIfEmpty is written first when the
  // file is new or empty (a byte-order mark).
  virtual WriteResult writeFile(uview path, std::string_view bytes, WriteMode mode,
                                std::string_view markIfEmpty = {}) = 0;

  virtual ShellResult shellOperation(const ShellRequest& request) = 0;

  // The system's text for an error number of this interface.
  virtual ustr errorMessage(int error) = 0;
};

FileOps& systemFileOps();

inline bool hasWildcards(uview text) {
  return text.find_first_of(u"*?") != uview::npos;
}

}  // namespace cx::platform
