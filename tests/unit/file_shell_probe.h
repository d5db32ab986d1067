// Facts of the system's file layer that some file tests depend on, found out by trying them, and links
// made the system's way. Some shells overwrite instead of renaming on a collision, or report success
// for moving or deleting a missing file: tests of those behaviours skip them where the probe shows
// they are missing, instead of assuming them.
#pragma once
#include <filesystem>

namespace cx::test {

// A copy onto an existing file without overwriting gives the new file a name of its own.
bool shellRenamesOnCollision();
// Moving or deleting a file that does not exist is reported as a failure.
bool shellReportsMissingSources();

enum class LinkKind { FileSymlink, FolderSymlink, HardLink };
// Makes link name the target; false when this system or its rights do not allow that kind of link.
bool makeLink(LinkKind kind, const std::filesystem::path& target, const std::filesystem::path& link);

}  // namespace cx::test
