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

// The floor a dialog of real controls cannot go below on this system: a window with the given number of
// plain edit, button, check box and list box controls (a quarter each) made with the system's calls
// alone, shown and painted, then destroyed. Returns the milliseconds it took, or a negative number
// where there is no desktop.
double bareControlsMilliseconds(int controls);

}  // namespace cx::bench
