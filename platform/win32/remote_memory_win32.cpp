/*
 * Implements the process-memory managers: copies through ReadProcessMemory and WriteProcessMemory
 * that fail unless whole, plain program memory for our own process, and for another process blocks
 * reserved with VirtualAllocEx that the block table hands out in pieces. processMemory picks the
 * manager from the process id and the system family, which is probed once and cached. The
 * compile-time checks tie the list-view and tree-view record layouts to the system's structures
 * for this build's bitness, so records written into a target match what its control reads. The own
 * and NT managers free their memory when destroyed.
 */
#include "platform/win32/remote_memory_win32.h"

#include <commctrl.h>

#include <cstddef>

#include "platform/win32/shared_memory_win32.h"
#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

// The record layouts of process_memory.h must be the system's own for the bitness of this build.
#ifdef _WIN64
constexpr ListItemLayout kOwnList = kListItem64;
constexpr TreeItemLayout kOwnTree = kTreeItem64;
#else
constexpr ListItemLayout kOwnList = kListItem32;
constexpr TreeItemLayout kOwnTree = kTreeItem32;
#endif
static_assert(sizeof(LVITEMW) == kOwnList.size);
static_assert(offsetof(LVITEMW, pszText) == kOwnList.textPointer);
static_assert(offsetof(LVITEMW, cchTextMax) == kOwnList.textMax);
// iItem and iSubItem sit at 4 and 8 in both bitnesses, since only the 4-byte mask precedes them.
static_assert(offsetof(LVITEMW, iItem) == 4 && offsetof(LVITEMW, iSubItem) == 8);
static_assert(sizeof(TVITEMW) == kOwnTree.size);
static_assert(offsetof(TVITEMW, hItem) == kOwnTree.item);
static_assert(offsetof(TVITEMW, pszText) == kOwnTree.textPointer);
static_assert(offsetof(TVITEMW, cchTextMax) == kOwnTree.textMax);

namespace {

// On a 32-bit build the upper half of the address is dropped.
void* P(uint64_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

}  // namespace

void ProcessMemory::failWithSystemError() { error_ = systemMessage(GetLastError()); }

// Through the system even in our own process: an address a control answered with may be bad, and a
// bad copy must fail rather than fault.
bool ProcessMemory::write(uint64_t address, const void* data, size_t bytes) {
  SIZE_T done = 0;
  // A partial copy counts as a failure: done must equal bytes.
  if (process_ && WriteProcessMemory(process_, P(address), data, bytes, &done) && done == bytes) return true;
  failWithSystemError();
  return false;
}

bool ProcessMemory::read(uint64_t address, void* data, size_t bytes) {
  SIZE_T done = 0;
  if (process_ && ReadProcessMemory(process_, P(address), data, bytes, &done) && done == bytes) return true;
  failWithSystemError();
  return false;
}

OwnProcessMemory::OwnProcessMemory() {
  process_ = GetCurrentProcess();  // a pseudo handle: nothing to close
  // Our own bitness comes from the pointer size of this build.
  target64_ = sizeof(void*) == 8;
}

std::optional<uint64_t> OwnProcessMemory::allocate(size_t bytes) {
  std::lock_guard<std::mutex> g(lock_);
  // Storage is in 8-byte words, always one more than bytes / 8: 20 bytes get 3 words (24 bytes),
  // and 16 bytes also get 3, with the address 8-byte aligned.
  allocations_.push_back(std::make_unique<uint64_t[]>(bytes / 8 + 1));
  return reinterpret_cast<uintptr_t>(allocations_.back().get());
}

void OwnProcessMemory::release(uint64_t address) {
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = allocations_.begin(); it != allocations_.end(); ++it)
    if (reinterpret_cast<uintptr_t>(it->get()) == address) {
      allocations_.erase(it);
      return;
    }
}

ForeignProcessMemory::ForeignProcessMemory(DWORD pid) {
  process_ = OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process_) {
    failWithSystemError();
    return;
  }
  SYSTEM_INFO si{};
  GetNativeSystemInfo(&si);
  BOOL wow = FALSE;
  // If IsWow64Process fails, wow stays FALSE and on a 64-bit system the target counts as 64-bit.
  IsWow64Process(process_, &wow);
  target64_ = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 && !wow;
}

ForeignProcessMemory::~ForeignProcessMemory() {
  if (process_) CloseHandle(process_);
}

std::optional<uint64_t> ForeignProcessMemory::allocate(size_t bytes) {
  if (!process_) return std::nullopt;
  // The table is tried first, then a new block and exactly one more try; the message is set only
  // when even the new block could not take the request.
  if (auto a = table_.allocate(bytes)) return a;
  if (!addBlock(bytes)) return std::nullopt;
  if (auto a = table_.allocate(bytes)) return a;
  error_ = u"ProcessMemMgr.AllocMem: not enough memory";
  return std::nullopt;
}

NtProcessMemory::~NtProcessMemory() {
  if (!process_) return;
  // MEM_RELEASE with size 0 frees each reservation whole.
  for (uint64_t block : table_.blocks()) VirtualFreeEx(process_, P(block), 0, MEM_RELEASE);
}

std::optional<uint64_t> NtProcessMemory::addBlock(uint64_t bytes) {
  const uint64_t size = BlockTable::blockSizeFor(bytes);
  void* block = VirtualAllocEx(process_, nullptr, SIZE_T(size), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block) {
    failWithSystemError();
    return std::nullopt;
  }
  table_.addBlock(reinterpret_cast<uintptr_t>(block), size);
  return reinterpret_cast<uintptr_t>(block);
}

namespace {

// Asked once: the family does not change while the program runs.
bool ntFamily() {
  static const bool nt = [] {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
    // A failed version query counts as the NT family.
    return !GetVersionExW(&v) || v.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }();
  return nt;
}

}  // namespace

std::unique_ptr<ProcessMemory> processMemory(DWORD pid, MemoryFamily family) {
  // Our own process always gets plain memory, whatever family is asked for.
  if (pid == GetCurrentProcessId()) return std::make_unique<OwnProcessMemory>();
  const bool nt = family == MemoryFamily::Probed ? ntFamily() : family == MemoryFamily::Nt;
  if (nt) return std::make_unique<NtProcessMemory>(pid);
  return std::make_unique<SharedProcessMemory>(pid);
}

std::unique_ptr<ProcessMemory> processMemoryOfWindow(HWND window, MemoryFamily family) {
  DWORD pid = 0;
  // A window that is gone leaves pid 0, and the manager is built for that id.
  GetWindowThreadProcessId(window, &pid);
  return processMemory(pid, family);
}

}  // namespace cx::platform::win32
