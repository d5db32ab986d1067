#include "data/office_probe.h"

namespace cx::data {

// No automation objects exist outside Windows.
bool spreadsheetAutomationInstalled() { return false; }

}  // namespace cx::data
