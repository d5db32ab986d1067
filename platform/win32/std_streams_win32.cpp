#include <windows.h>

#include "platform/std_streams.h"

namespace cx::platform {

namespace {

// A standard handle the process inherited (a pipe or a file); a console is a person, and a GUI
// program started from the desktop has none.
HANDLE inherited(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? h : nullptr;
}

class WinStreams : public StandardStreams {
 public:
  void writeError(uview text) override {
    HANDLE h = inherited(STD_ERROR_HANDLE);
    if (!h) return;
    const std::string bytes = toUtf8(text) + "\r\n";
    size_t off = 0;
    while (off < bytes.size()) {
      DWORD done = 0;
      if (!WriteFile(h, bytes.data() + off, DWORD(bytes.size() - off), &done, nullptr) || done == 0) return;
      off += done;
    }
  }
  std::optional<InputAnswer> readLine() override {
    HANDLE h = inherited(STD_INPUT_HANDLE);
    if (!h) return std::nullopt;
    return readLineFrom([h](char& c) {
      DWORD got = 0;
      return ReadFile(h, &c, 1, &got, nullptr) && got == 1;
    });
  }
};

}  // namespace

StandardStreams& standardStreams() {
  static WinStreams streams;
  return streams;
}

}  // namespace cx::platform
