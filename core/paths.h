// Path texts as scripts write them: "\" (and "/") separate folders on every build, "X:" is a drive.
#pragma once
#include "core/text.h"

namespace cx {

bool isPathSeparator(char16_t c);
// Folder part including the trailing separator ("C:\a\" for "C:\a\b.txt"); empty when there is none.
ustr extractFilePath(uview path);
// Folder part without the trailing separator, except for a root ("C:\" or "\").
ustr extractFileDir(uview path);
ustr extractFileName(uview path);
// Extension including its dot, or empty.
ustr extractFileExt(uview path);
ustr changeFileExt(uview path, uview ext);
// Joins a folder and a name with exactly one separator.
ustr joinPath(uview folder, uview name);

}  // namespace cx
