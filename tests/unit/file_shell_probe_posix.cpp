#include "file_shell_probe.h"

namespace cx::test {

// The native build's shell operations are our own.
bool shellIsWine() {
  return false;
}

}  // namespace cx::test
