// Faults inside a guarded call: a vectored exception handler sees the fault first on the faulting
// thread. When that thread is inside a guarded call, the handler records the fault and lets the thread
// go on in a landing function, on the guard's part of the stack, which jumps back to the guard. The
// compiler's own setjmp pair is used: it restores only the frame and stack pointers and treats every
// register as lost, and it unwinds nothing, as the abandoned frames are foreign code.
#include <windows.h>

#include <cstdio>

#include "platform/guarded_call.h"

namespace cx::platform {

namespace {

struct Guard {
  void* jump[5];
  DWORD code = 0;
  void* at = nullptr;
  ULONG_PTR access = 0, address = 0;
  char* stack = nullptr;  // a point in the guard's frame; the landing function's stack begins below it
  // The thread's chain of exception frames: the abandoned code may have linked its own frames into
  // it (always on 32-bit Windows; Wine's system functions on 64-bit too), which now lie in dead stack.
  EXCEPTION_REGISTRATION_RECORD* chain = nullptr;
};

DWORD guardSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}

Guard* currentGuard() { return static_cast<Guard*>(TlsGetValue(guardSlot())); }

bool isFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_STACK_OVERFLOW:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void landing() {
  __builtin_longjmp(currentGuard()->jump, 1);
}

LONG CALLBACK onException(EXCEPTION_POINTERS* e) {
  Guard* g = currentGuard();
  if (!g || !isFault(e->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  g->code = e->ExceptionRecord->ExceptionCode;
  g->at = e->ExceptionRecord->ExceptionAddress;
  if (e->ExceptionRecord->NumberParameters >= 2) {
    g->access = e->ExceptionRecord->ExceptionInformation[0];
    g->address = e->ExceptionRecord->ExceptionInformation[1];
  }
  // The landing stack starts well below the guard's frame, in what the abandoned call used: never
  // in the faulting stack's last pages (a stack overflow has no room left there).
  const ULONG_PTR top = (ULONG_PTR(g->stack) - 1024) & ~ULONG_PTR(15);
  CONTEXT* c = e->ContextRecord;
#if defined(_WIN64)
  c->Rsp = top - 8;  // as if called: the return address slot
  c->Rip = DWORD64(&landing);
#else
  c->Esp = DWORD(top - 4);
  c->Eip = DWORD(&landing);
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

void installHandler() {
  static const bool installed = AddVectoredExceptionHandler(1, &onException) != nullptr;
  (void)installed;
}

ustr describe(const Guard& g) {
  char text[160];
  switch (g.code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR: {
      const char* what = g.access == 1 ? "Write" : g.access == 8 ? "Execution" : "Read";
      std::snprintf(text, sizeof text, "Access violation at address %p. %s of address %p", g.at, what,
                    reinterpret_cast<void*>(g.address));
      break;
    }
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      std::snprintf(text, sizeof text, "Illegal instruction at address %p", g.at);
      break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO: std::snprintf(text, sizeof text, "Division by zero at address %p", g.at); break;
    case EXCEPTION_INT_OVERFLOW: std::snprintf(text, sizeof text, "Integer overflow at address %p", g.at); break;
    case EXCEPTION_STACK_OVERFLOW: std::snprintf(text, sizeof text, "Stack overflow at address %p", g.at); break;
    default: std::snprintf(text, sizeof text, "Exception %08lX at address %p", g.code, g.at); break;
  }
  return fromUtf8(text);
}

// The thread's information block. GCC takes the segment-relative read of the system header for an
// out-of-bounds array access, so its warning is silenced here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
NT_TIB* threadBlock() { return reinterpret_cast<NT_TIB*>(NtCurrentTeb()); }
#pragma GCC diagnostic pop

}  // namespace

std::optional<ustr> callGuarded(void (*call)(void*), void* context) {
  installHandler();
  Guard guard;
  char here = 0;
  guard.stack = &here;
  Guard* const outer = currentGuard();
  NT_TIB* const tib = threadBlock();
  guard.chain = tib->ExceptionList;
  if (__builtin_setjmp(guard.jump) == 0) {
    TlsSetValue(guardSlot(), &guard);
    call(context);
    TlsSetValue(guardSlot(), outer);
    return std::nullopt;
  }
  tib->ExceptionList = guard.chain;
  TlsSetValue(guardSlot(), outer);
  return describe(guard);
}

}  // namespace cx::platform
