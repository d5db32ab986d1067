// Whether the office suite's spreadsheet application is installed: its automation object is what
// macros (XLRun) need; the built-in workbook engine does everything else.
#pragma once

namespace cx::data {

// True when the system registers the spreadsheet application's automation object.
bool spreadsheetAutomationInstalled();

}  // namespace cx::data
