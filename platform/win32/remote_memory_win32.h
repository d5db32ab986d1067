// Memory in another process (or our own) for control requests: blocks reserved with VirtualAllocEx,
// cut up by the block table, copied with Read/WriteProcessMemory, all released when the object goes.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "platform/process_memory.h"

namespace cx::platform::win32 {

class RemoteMemory {
 public:
  // Opens the process that owns the window; valid() is false when it cannot be opened.
  explicit RemoteMemory(HWND window);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool valid() const { return process_ != nullptr; }
  // Whether the target runs as a 64-bit process: a 64-bit system that does not run it under WOW64.
  bool target64() const { return target64_; }
  // An address in the target, or nothing when no memory could be reserved.
  std::optional<uint64_t> allocate(size_t bytes);
  void release(uint64_t address) { table_.release(address); }
  bool write(uint64_t address, const void* data, size_t bytes);
  bool read(uint64_t address, void* data, size_t bytes);

 private:
  HANDLE process_ = nullptr;
  bool target64_ = false;
  BlockTable table_;
};

}  // namespace cx::platform::win32
