// Faults inside a guarded call are taken in the process's last-chance exception filter: it only sees
// exceptions that no handler of the faulting code took, so a library that handles its own exceptions
// keeps doing so. The filter runs on the faulting thread with its stack still in place and jumps back
// to the guard (the register-only jump of the compiler, which runs no unwinding through the foreign
// frames).
#include <windows.h>

#include <float.h>

#include "platform/guarded_call.h"

namespace cx::platform {

namespace {

struct Guard {
  void* jump[5];
  uint32_t code = 0;
  Guard* outer = nullptr;
  void* exceptionList = nullptr;  // the 32-bit handler chain, which lives on the stack
};

// The 32-bit builds keep their handler chain on the stack; a jump back must put its head back too.
#if defined(__i386__)
void* handlerChain() { return reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList; }
void setHandlerChain(void* head) {
  reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList = static_cast<EXCEPTION_REGISTRATION_RECORD*>(head);
}
#else
void* handlerChain() { return nullptr; }
void setHandlerChain(void*) {}
#endif

thread_local Guard* tGuard = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER gPrevious = nullptr;

bool isFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return true;
    default:
      return false;  // a stack overflow leaves no stack to go back on
  }
}

LONG WINAPI lastChance(EXCEPTION_POINTERS* info) {
  Guard* g = tGuard;
  if (g && isFault(info->ExceptionRecord->ExceptionCode)) {
    g->code = info->ExceptionRecord->ExceptionCode;
    __builtin_longjmp(g->jump, 1);
  }
  return gPrevious ? gPrevious(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

GuardedResult guardedCall(const std::function<void()>& call) {
  static const bool installed = [] {
    gPrevious = SetUnhandledExceptionFilter(lastChance);
    return true;
  }();
  (void)installed;
  Guard guard;
  guard.outer = tGuard;
  guard.exceptionList = handlerChain();
  if (__builtin_setjmp(guard.jump)) {
    // Back from a fault: the handler chain and the floating-point unit as they were at the guard.
    setHandlerChain(guard.exceptionList);
    _clearfp();
    _fpreset();
    tGuard = guard.outer;
    return {true, guard.code};
  }
  tGuard = &guard;
  call();
  tGuard = guard.outer;
  return {};
}

}  // namespace cx::platform
