// Faults inside a guarded call arrive as signals on the faulting thread; the handler jumps back to
// the guard. Outside a guard the signal takes its former course.
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <iterator>

#include "platform/guarded_call.h"

namespace cx::platform {

namespace {

struct Guard {
  sigjmp_buf jump;
  int code = 0;
  Guard* outer = nullptr;
};

thread_local Guard* tGuard = nullptr;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction gPrevious[std::size(kSignals)];

void onFault(int sig, siginfo_t* info, void* context) {
  if (Guard* g = tGuard) {
    g->code = uint32_t(sig);
    siglongjmp(g->jump, 1);
  }
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& p = gPrevious[i];
    if (p.sa_flags & SA_SIGINFO) return p.sa_sigaction(sig, info, context);
    if (p.sa_handler != SIG_DFL && p.sa_handler != SIG_IGN) return p.sa_handler(sig);
    // The default action: put it back and let the fault happen again on return.
    sigaction(sig, &p, nullptr);
  }
}

}  // namespace

GuardedResult guardedCall(const std::function<void()>& call) {
  static const bool installed = [] {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onFault;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &gPrevious[i]);
    return true;
  }();
  (void)installed;
  Guard guard;
  guard.outer = tGuard;
  if (sigsetjmp(guard.jump, 1)) {
    tGuard = guard.outer;
    return {true, uint32_t(guard.code)};
  }
  tGuard = &guard;
  call();
  tGuard = guard.outer;
  return {};
}

}  // namespace cx::platform
