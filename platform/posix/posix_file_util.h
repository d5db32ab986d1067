// Helpers shared by the native file operations: Windows error numbers and name rules, directory
// searches with Windows wildcards, and the shell's copy / move / rename / delete.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/wildcard.h"
#include "platform/file_ops.h"

namespace cx::platform::posixfs {

// The Windows error number for an errno value. creating: the call was to create the last part of the
// path, so a missing entry means a missing folder (Windows says "path not found" then).
int errorFromErrno(int e, bool creating = false);

// Windows refuses these characters in a name; the native build refuses them too when it creates a
// name, so a script fails the same way on every build.
bool validNewName(std::string_view name);


// The directory search of FileOps::find on native paths.
int findEntries(uview pattern, std::vector<FileInfo>& out);
// The entries of a native folder whose names match a wildcard mask, in search order.
int listFolder(std::string dir, uview mask, std::vector<FileInfo>& out);

// Fills the attribute, size and time fields from stat data (lst: the entry itself; st: what it points
// to, the same for a non-link; null for a dangling link).
void fillInfo(FileInfo& info, const struct stat& lst, const struct stat* st);

int64_t fileTimeOf(const struct timespec& ts);

// Last part of a native path ("/a/b" -> "b").
std::string baseName(const std::string& path);
std::string parentOf(const std::string& path);

ShellResult shellOperation(const ShellRequest& request);

// Writes all the bytes, resuming after interruptions; false (errno set) on a failure.
bool writeAllFd(int fd, std::string_view bytes);

// Replaces the whole contents of a file (mark, then bytes) through a temporary file in the same folder
// and a rename, so that a failure leaves the old file untouched. mustExist: a missing file is an error
// instead of being created (with newMode less the umask). Returns 0 or an errno value.
int replaceWholeFile(const std::string& path, std::string_view mark, std::string_view bytes, bool mustExist,
                     mode_t newMode = 0666);

}  // namespace cx::platform::posixfs
