/*
 * Reserves address space with no access and no swap backing, then makes parts of it readable and
 * writable on request; it also yields the processor and registers fork handlers.
 */
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include "platform/small_blocks.h"

namespace cx::platform::address_space {

void* reserve(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // mmap signals failure with MAP_FAILED rather than null, so it is turned into nullptr here.
  return p == MAP_FAILED ? nullptr : p;
}

bool commit(void* at, size_t bytes) { return mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0; }

void unreserve(void* at, size_t bytes) { munmap(at, bytes); }

void yield() { sched_yield(); }

void onFork(void (*prepare)(), void (*parent)(), void (*child)()) { pthread_atfork(prepare, parent, child); }

}  // namespace cx::platform::address_space
