/*
 * Without a desktop both window calls return at once, and bareControlsMilliseconds returns -1 so
 * its callers leave out that figure.
 */
#include "bench/bench_window.h"

namespace cx::bench {

void openWindowUntil(uview, const std::atomic<bool>&, const std::function<void()>&) {}
void showPictureUntil(const platform::ScreenImage&, const std::atomic<bool>&, const std::function<void()>&) {}

double bareControlsMilliseconds(int) { return -1; }

}  // namespace cx::bench
