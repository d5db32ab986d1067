/*
 * Automation is unavailable here, so starting always fails with a reason.
 */
#include "data/spreadsheet_app.h"

namespace cx::data {

std::unique_ptr<SpreadsheetApp> startSpreadsheetApp(ustr& error) {
  error = u"The spreadsheet application is not supported on this platform";
  return nullptr;
}

}  // namespace cx::data
