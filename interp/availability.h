// Whether this version has the code behind a line: a line without it reports
// "<keyword> is not available in this version" instead of doing nothing. The run loop and the script
// checker ask the same question.
#pragma once

namespace cx::interp {

class Runtime;
struct LineInfo;

bool commandAvailable(const Runtime& rt, const LineInfo& li);

}  // namespace cx::interp
