// The program entry.
#include "host/main_form.h"
#include "host/startup.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
// The Windows parameters are ignored, because startProgram reads the command line from the
// platform.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  auto& os = cx::platform::systemPlatform();
  return cx::host::startProgram(os, cx::host::createMainForm());
}
#else
// Elsewhere the same start-up runs, with a form that has no window.
int main() {
  auto& os = cx::platform::systemPlatform();
  return cx::host::startProgram(os, cx::host::createMainForm());
}
#endif
