#include "bench/bench_window.h"

namespace cx::bench {

void openWindowUntil(uview, const std::atomic<bool>&, const std::function<void()>&) {}
void showPictureUntil(const platform::ScreenImage&, const std::atomic<bool>&, const std::function<void()>&) {}

}  // namespace cx::bench
