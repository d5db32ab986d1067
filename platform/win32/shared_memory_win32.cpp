/*
 * Creates page-file-backed mappings, each with one writable view, and grows the shared-memory
 * process manager by one unnamed mapping per block. ~SharedMemory unmaps the view before the
 * HandledObject base destructor closes the mapping handle, because derived destructors run first.
 * A block's address therefore stays valid for as long as its SharedMemory is held in blocks_.
 */
#include "platform/win32/shared_memory_win32.h"

#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

SharedMemory::SharedMemory(const ustr& name, uint64_t size) : name_(name), size_(size) {
  handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, DWORD(size >> 32), DWORD(size),
                               name.empty() ? nullptr : W(name));
  // Read at once: for a named mapping that already exists, CreateFileMappingW still returns a
  // handle but sets ERROR_ALREADY_EXISTS, and that is what created_ is based on.
  DWORD code = GetLastError();
  if (handle_) {
    created_ = code != ERROR_ALREADY_EXISTS;
    view_ = MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, SIZE_T(size));
    code = GetLastError();
  }
  if (!view_) error_ = u"Error creating shared memory " + name + u" (" + toDecimal(int64_t(code)) + u")";
}

SharedMemory::~SharedMemory() {
  if (view_) UnmapViewOfFile(view_);
}

std::optional<uint64_t> SharedProcessMemory::addBlock(uint64_t bytes) {
  auto block = std::make_unique<SharedMemory>(ustr(), BlockTable::blockSizeFor(bytes));
  if (!block->view()) {
    error_ = block->error();
    return std::nullopt;
  }
  const uint64_t address = reinterpret_cast<uintptr_t>(block->view());
  table_.addBlock(address, block->size());
  blocks_.push_back(std::move(block));
  return address;
}

}  // namespace cx::platform::win32
