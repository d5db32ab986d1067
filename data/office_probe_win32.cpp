#include <windows.h>

#include <objbase.h>

#include "data/office_probe.h"

namespace cx::data {

// The class registration is enough to know: nothing is started.
bool spreadsheetAutomationInstalled() {
  CLSID clsid;
  return SUCCEEDED(CLSIDFromProgID(L"Excel.Application", &clsid));
}

}  // namespace cx::data
