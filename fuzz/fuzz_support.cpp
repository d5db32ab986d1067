/*
 * Writes fuzz input to a fixed per-process file and returns its path, so command handlers that
 * take a file name can read it.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

namespace cx::fuzz {

std::string scratchFile(std::string_view extension, std::string_view content) {
  // Memory-backed /dev/shm when writable, else /tmp.
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // The process id keeps parallel fuzzing processes apart; every input reuses the same name.
  std::string path = std::string(dir) + "/corvex-fuzz-" + std::to_string(getpid()) + std::string(extension);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    size_t off = 0;
    while (off < content.size()) {
      const ssize_t n = ::write(fd, content.data() + off, content.size() - off);
      // Loops over short writes; on an error the path is still returned with what was written.
      if (n <= 0) break;
      off += size_t(n);
    }
    ::close(fd);
  }
  return path;
}

}  // namespace cx::fuzz
