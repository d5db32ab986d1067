/*
 * Serves the native build's standard error and standard input through descriptors 2 and 0. Writes
 * loop over partial writes, and reads take one byte per call, so nothing past the line is
 * consumed.
 */
#include <errno.h>
#include <unistd.h>

#include "platform/std_streams.h"

namespace cx::platform {

namespace {

class PosixStreams : public StandardStreams {
 public:
  void writeError(uview text) override {
    const std::string s = toUtf8(text) + "\n";
    size_t off = 0;
    while (off < s.size()) {
      const ssize_t n = ::write(2, s.data() + off, s.size() - off);
      if (n < 0 && errno == EINTR) continue;
      // Any error other than EINTR, or a zero-byte write, drops the rest of the line.
      if (n <= 0) return;
      off += size_t(n);
    }
  }
  std::optional<InputAnswer> readLine() override {
    if (::isatty(0)) return std::nullopt;
    return readLineFrom([](char& c) {
      for (;;) {
        const ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
      }
    });
  }
};

}  // namespace

StandardStreams& standardStreams() {
  static PosixStreams streams;
  return streams;
}

}  // namespace cx::platform
