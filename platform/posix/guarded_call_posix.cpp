// Faults inside a guarded call arrive as signals on the calling thread: the handler jumps back to the
// guard with siglongjmp. The handlers are in place only while a guarded call runs and the previous
// ones come back after it; a fault of another thread meanwhile goes to those previous handlers.
#include <csetjmp>
#include <csignal>
#include <cstdio>

#include "platform/guarded_call.h"

namespace cx::platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];

struct Guard {
  sigjmp_buf jump;
  int signal = 0;
  void* address = nullptr;
  struct sigaction previous[kCount];
};

thread_local Guard* t_guard = nullptr;
// The outermost guard, whose saved handlers are the ones from before. Guarded calls run on the main
// thread; another thread's guarded call inside one of them is guarded by the handlers already there.
Guard* anyGuard = nullptr;

size_t indexOf(int sig) {
  for (size_t i = 0; i < kCount; ++i)
    if (kSignals[i] == sig) return i;
  return 0;
}

void onFault(int sig, siginfo_t* info, void*) {
  Guard* g = t_guard;
  if (!g) {
    // Not the guarded thread: the previous handler takes the fault when the instruction runs again.
    if (anyGuard) sigaction(sig, &anyGuard->previous[indexOf(sig)], nullptr);
    return;
  }
  g->signal = sig;
  g->address = info ? info->si_addr : nullptr;
  siglongjmp(g->jump, 1);
}

}  // namespace

std::optional<ustr> callGuarded(void (*call)(void*), void* context) {
  Guard guard;
  Guard* const outer = t_guard;
  const bool installs = anyGuard == nullptr;
  if (installs) {
    struct sigaction ours = {};
    ours.sa_sigaction = &onFault;
    ours.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&ours.sa_mask);
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &ours, &guard.previous[i]);
    anyGuard = &guard;
  }
  auto restore = [&] {
    t_guard = outer;
    if (installs) {
      for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &guard.previous[i], nullptr);
      anyGuard = nullptr;
    }
  };
  if (sigsetjmp(guard.jump, 1) == 0) {
    t_guard = &guard;
    call(context);
    restore();
    return std::nullopt;
  }
  restore();
  char text[96];
  switch (guard.signal) {
    case SIGSEGV:
    case SIGBUS:
      std::snprintf(text, sizeof text, "Access violation at address %p", guard.address);
      break;
    case SIGILL: std::snprintf(text, sizeof text, "Illegal instruction at address %p", guard.address); break;
    case SIGFPE: std::snprintf(text, sizeof text, "Arithmetic fault (division by zero) at address %p", guard.address); break;
    default: std::snprintf(text, sizeof text, "Fault (signal %d)", guard.signal); break;
  }
  return fromUtf8(text);
}

}  // namespace cx::platform
