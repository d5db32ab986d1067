// Reading one line of a text file by number in constant time.
//
// Scripts read files with a loop of ReadLn calls, each naming the next line. Reading from the start of
// the file on every call makes such a loop quadratic, so the offsets of the lines are kept per file
// and each call reads just its line. The index is checked against the file on every call (identity,
// size, last-write and change times) and built again when the file has changed. Files up to a size
// are kept in memory with their index, so an unchanged file is not even opened again: the stamp of its
// name is all that is asked.
#pragma once
#include <cstdint>
#include <optional>

#include "core/text.h"
#include "platform/file_ops.h"
#include "system/file_support.h"

namespace cx::system {

struct LineLookup {
  int error = 0;  // the system's error number when the file could not be opened or read
  TextEncoding encoding = TextEncoding::Ansi;
  uint64_t lineCount = 0;
  std::optional<ustr> line;  // line n when 1 <= n <= lineCount
};

// key names the file for the cache (its full path); path is what is opened. nameStamp is the
// file system's pathStamp of path, taken by the caller before this call (or nothing).
LineLookup lookupLine(platform::FileOps& ops, uview path, uview key, int64_t n,
                      const std::optional<platform::FileStamp>& nameStamp);

// Drops what is kept for the file: called after writing it, so that a change made within the file
// system's time resolution is not missed.
void forgetLineIndex(uview key);
// The same for every file whose key begins with prefix (a folder, or a path given to the shell).
void forgetLineIndexUnder(uview prefix);

}  // namespace cx::system
