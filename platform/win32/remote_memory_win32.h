// Memory a control can read its request records from: list-view, tree-view and toolbar requests carry
// pointers the control follows in its own process. One manager per request, bound to one process:
// plain memory when the control is ours; otherwise blocks placed where the target can see them, cut up
// by one block table, with a block provider per system family (private memory reserved in the target on
// the NT family; shared mappings, which the older family shows to every process at the same address).
// Every block goes when the manager does.
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/text.h"
#include "platform/process_memory.h"

namespace cx::platform::win32 {

class ProcessMemory {
 public:
  virtual ~ProcessMemory() = default;
  ProcessMemory(const ProcessMemory&) = delete;
  ProcessMemory& operator=(const ProcessMemory&) = delete;

  // False when the process could not be opened (error() says why).
  bool valid() const { return process_ != nullptr; }
  // Whether the target runs as a 64-bit process: a 64-bit system that does not run it under WOW64.
  bool target64() const { return target64_; }
  // An address in the target, or nothing when no memory could be had (error() says why).
  virtual std::optional<uint64_t> allocate(size_t bytes) = 0;
  virtual void release(uint64_t address) = 0;
  // Copies between the target and us; a copy that cannot be made whole fails, never faults.
  bool write(uint64_t address, const void* data, size_t bytes);
  bool read(uint64_t address, void* data, size_t bytes);
  // The message of the last failure, empty when nothing failed.
  const ustr& error() const { return error_; }

 protected:
  ProcessMemory() = default;
  void failWithSystemError();
  HANDLE process_ = nullptr;
  bool target64_ = false;
  ustr error_;
};

// Our own process: plain memory of the program, every allocation freed with the manager.
class OwnProcessMemory : public ProcessMemory {
 public:
  OwnProcessMemory();
  std::optional<uint64_t> allocate(size_t bytes) override;
  void release(uint64_t address) override;

 private:
  std::mutex lock_;
  std::vector<std::unique_ptr<uint64_t[]>> allocations_;
};

// Another process: blocks added by the provider on demand and cut up by the block table (first fit,
// the rest split off; a new block and one more try when nothing fits).
class ForeignProcessMemory : public ProcessMemory {
 public:
  std::optional<uint64_t> allocate(size_t bytes) override;
  void release(uint64_t address) override { table_.release(address); }
  std::vector<BlockTable::Entry> entries() const { return table_.entries(); }

 protected:
  explicit ForeignProcessMemory(DWORD pid);
  ~ForeignProcessMemory() override;
  // Makes a block of at least bytes visible in the target: its address there, or nothing after
  // setting error_.
  virtual std::optional<uint64_t> addBlock(uint64_t bytes) = 0;
  BlockTable table_;
};

// The NT family: blocks reserved in the target's own address space, released with the manager.
class NtProcessMemory : public ForeignProcessMemory {
 public:
  explicit NtProcessMemory(DWORD pid) : ForeignProcessMemory(pid) {}
  ~NtProcessMemory() override;

 protected:
  std::optional<uint64_t> addBlock(uint64_t bytes) override;
};

enum class MemoryFamily { Probed, Nt, Older };

// The manager for a process: our own process gets plain memory, another one the manager of the system
// family (probed once, or the one a test names).
std::unique_ptr<ProcessMemory> processMemory(DWORD pid, MemoryFamily family = MemoryFamily::Probed);
std::unique_ptr<ProcessMemory> processMemoryOfWindow(HWND window, MemoryFamily family = MemoryFamily::Probed);

}  // namespace cx::platform::win32
