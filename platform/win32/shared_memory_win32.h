// Page-file-backed shared mappings, and the memory manager of the older system family built on them:
// there a shared mapping shows at the same address in every process, so a block mapped here is a block
// the target can read.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/remote_memory_win32.h"

namespace cx::platform::win32 {

// Owns one system handle and closes it.
class HandledObject {
 public:
  HandledObject() = default;
  ~HandledObject() {
    if (handle_) CloseHandle(handle_);
  }
  HandledObject(const HandledObject&) = delete;
  HandledObject& operator=(const HandledObject&) = delete;
  HANDLE handle() const { return handle_; }

 protected:
  HANDLE handle_ = nullptr;
};

// A mapping of size bytes with a writable view; unnamed when name is empty. A named mapping that exists
// already is opened (created() false). On failure view() is null and error() reads
// "Error creating shared memory <name> (<system error number>)".
class SharedMemory : public HandledObject {
 public:
  SharedMemory(const ustr& name, uint64_t size);
  ~SharedMemory();
  const ustr& name() const { return name_; }
  uint64_t size() const { return size_; }
  bool created() const { return created_; }
  void* view() const { return view_; }
  const ustr& error() const { return error_; }

 private:
  ustr name_;
  uint64_t size_;
  bool created_ = false;
  void* view_ = nullptr;
  ustr error_;
};

// The older family's manager: each new block an unnamed shared mapping, all unmapped with the manager.
class SharedProcessMemory : public ForeignProcessMemory {
 public:
  explicit SharedProcessMemory(DWORD pid) : ForeignProcessMemory(pid) {}

 protected:
  std::optional<uint64_t> addBlock(uint64_t bytes) override;

 private:
  std::vector<std::unique_ptr<SharedMemory>> blocks_;
};

}  // namespace cx::platform::win32
