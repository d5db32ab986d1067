#include "platform/win32/remote_memory_win32.h"

#include <commctrl.h>

#include <cstddef>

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
static_assert(offsetof(LVITEMW, iItem) == 4 && offsetof(LVITEMW, iSubItem) == 8);
static_assert(sizeof(TVITEMW) == kOwnTree.size);
static_assert(offsetof(TVITEMW, hItem) == kOwnTree.item);
static_assert(offsetof(TVITEMW, pszText) == kOwnTree.textPointer);
static_assert(offsetof(TVITEMW, cchTextMax) == kOwnTree.textMax);

RemoteMemory::RemoteMemory(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == 0) return;
  process_ = OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process_) return;
  SYSTEM_INFO si{};
  GetNativeSystemInfo(&si);
  BOOL wow = FALSE;
  IsWow64Process(process_, &wow);
  target64_ = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 && !wow;
}

RemoteMemory::~RemoteMemory() {
  if (!process_) return;
  for (uint64_t block : table_.blocks())
    VirtualFreeEx(process_, reinterpret_cast<void*>(static_cast<uintptr_t>(block)), 0, MEM_RELEASE);
  CloseHandle(process_);
}

std::optional<uint64_t> RemoteMemory::allocate(size_t bytes) {
  if (!process_) return std::nullopt;
  if (auto a = table_.allocate(bytes)) return a;
  const uint64_t size = BlockTable::blockSizeFor(bytes);
  void* block = VirtualAllocEx(process_, nullptr, size_t(size), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block) return std::nullopt;
  table_.addBlock(reinterpret_cast<uintptr_t>(block), size);
  return table_.allocate(bytes);
}

bool RemoteMemory::write(uint64_t address, const void* data, size_t bytes) {
  SIZE_T done = 0;
  return WriteProcessMemory(process_, reinterpret_cast<void*>(static_cast<uintptr_t>(address)), data, bytes, &done) &&
         done == bytes;
}

bool RemoteMemory::read(uint64_t address, void* data, size_t bytes) {
  SIZE_T done = 0;
  return ReadProcessMemory(process_, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), data, bytes, &done) &&
         done == bytes;
}

}  // namespace cx::platform::win32
