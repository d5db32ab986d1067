// Small helpers for the Windows layer: UTF-16 texts cross to the system as wchar_t (same width).
#pragma once
#include <windows.h>

#include <string_view>

#include "core/text.h"

namespace cx::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* W(const ustr& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline ustr U16(const wchar_t* s) { return s ? ustr(reinterpret_cast<const char16_t*>(s)) : ustr(); }
inline ustr U16(const wchar_t* s, size_t n) { return ustr(reinterpret_cast<const char16_t*>(s), n); }

// The system's message for an error code, without the trailing line break.
ustr systemMessage(DWORD code);

// Replaces the whole contents of a file (mark, then bytes) through a temporary file in the same folder,
// so that a failure leaves the old file untouched. mustExist: a missing file is an error instead of
// being created. Returns 0 or the system error code.
DWORD replaceWholeFile(const ustr& path, std::string_view mark, std::string_view bytes, bool mustExist);

}  // namespace cx::platform::win32
