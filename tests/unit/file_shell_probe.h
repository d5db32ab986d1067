// Whether the shell's file operation of this system is Wine's, which is known to overwrite instead
// of renaming on a collision and to report success for moving or deleting a missing file. Tests that check
// those behaviours skip them there instead of assuming them.
#pragma once

namespace cx::test {

bool shellIsWine();

}  // namespace cx::test
