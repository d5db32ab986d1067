#include <unistd.h>

#include "file_shell_probe.h"

namespace cx::test {

// The native build's shell operations are our own and do both.
bool shellRenamesOnCollision() { return true; }
bool shellReportsMissingSources() { return true; }

bool makeLink(LinkKind kind, const std::filesystem::path& target, const std::filesystem::path& link) {
  if (kind == LinkKind::HardLink) return ::link(target.c_str(), link.c_str()) == 0;
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace cx::test
