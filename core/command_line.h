// Windows command lines: the one text a program is started with, and the arguments the program's
// start-up code makes of it.
#pragma once
#include <vector>

#include "core/text.h"

namespace cx {

// Splits a command line into arguments by the rules of the system's CommandLineToArgvW:
// - the program (argument 0) runs to the next blank or tab (so a leading blank leaves it empty), or,
//   when it begins with a double quote, to the next double quote, whatever comes before it;
// - later arguments are separated by blanks and tabs outside double quotes; a double quote opens or
//   closes a quoted part; 2n backslashes before a double quote give n backslashes and the quote
//   counts as such, 2n+1 give n backslashes and a literal quote; backslashes anywhere else are
//   literal; within a quoted part two double quotes in a row give one literal double quote.
// An empty text gives no arguments.
std::vector<ustr> splitCommandLine(uview line);

}  // namespace cx
