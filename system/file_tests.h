// The file tests that the If commands and the file events use, and the file-list routine that
// GetFileList and the mail attachments use.
#pragma once
#include <cstdint>

#include "core/text.h"
#include "platform/file_ops.h"

namespace cx::interp {
class RunContext;
}

namespace cx::system {

// True when a directory search for the path (wildcards allowed, folders included) finds an entry.
// "." and ".." never count, so "folder\*.*" of an empty folder is false.
bool FileExistsTest(platform::FileOps& ops, uview path);

// True when the path is an existing folder, following links; an unreachable network name is missing.
bool FolderExistsTest(platform::FileOps& ops, uview path);

// Compares the file's last-write date with today minus n days (criterion "<n", "=n", ">n" or "n").
// A file whose date cannot be read is reported as an error and counts as false.
bool FileChangedTest(interp::RunContext& ctx, uview file, uview criterion);

struct FileListOptions {
  bool folders = false;          // list folders instead of files
  uint32_t attributeMask = 511;  // files must share a bit with it
  int sortType = 0;              // 1-6 as GFL_SORTTYPE; anything else: reverse of the search order
};

// The options as the run's GFL_TYPE, GFL_ATTRIBS and GFL_SORTTYPE set them.
FileListOptions fileListOptions(interp::RunContext& ctx);

// The entries matching the path (with its mask), each written as the path's folder, "\" and the name,
// separated by delimiter. An empty text when nothing matches.
ustr GetFileList(platform::FileOps& ops, uview pathWithMask, uview delimiter, const FileListOptions& options);

// Natural order of names: runs of digits compare by their value, other characters without regard to
// ASCII case. Negative, zero or positive.
int naturalCompare(uview a, uview b);

}  // namespace cx::system
