// A window the desktop benchmark opens from a thread of its own.
#pragma once
#include <atomic>
#include <functional>

#include "core/text.h"
#include "platform/windows.h"

namespace cx::bench {

// Opens a visible top-level window with the title, calls created right after it is shown, and serves
// its messages until done is set; then destroys it. Returns at once where there is no desktop.
void openWindowUntil(uview title, const std::atomic<bool>& done, const std::function<void()>& created);

// Opens a borderless window at the screen's top left that shows the picture (pixels red + green*256 +
// blue*65536), calls shown once it has been painted, and serves its messages until done is set; then
// destroys it. Returns at once where there is no desktop.
void showPictureUntil(const platform::ScreenImage& picture, const std::atomic<bool>& done,
                      const std::function<void()>& shown);

}  // namespace cx::bench
