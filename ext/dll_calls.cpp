// LibLoad, LibFunc, LibFuncW and LibFree.
#include "ext/dll_calls.h"

#include <cstring>
#include <stdexcept>

#include "ext/ffi_call.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "vars/numconv.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::ext {

using interp::RunContext;

namespace {

// An optional sign and decimal digits within 64 bits.
bool decimalInteger(uview text, int64_t& out) {
  // The sign is skipped and 1 to 19 digits are accepted, so "-12" gives -12, while "+" on its own
  // and text with letters are rejected.
  size_t i = text.size() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
  if (i == text.size() || text.size() - i > 19) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    v = v * 10 + uint64_t(text[i] - u'0');
  }
  // 19 digits fit in 64 bits unsigned; anything above INT64_MAX is rejected, which also rules out
  // the most negative value.
  if (v > uint64_t(INT64_MAX)) return false;
  out = text[0] == u'-' ? -int64_t(v) : int64_t(v);
  return true;
}

// On a match, letter case ignored, the prefix is removed from text.
bool hasPrefix(uview& text, uview prefix) {
  if (!startsWithNoCaseAscii(text, prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// One argument of a call: an integer, a 32-bit slot passed by address, or a character buffer of its
// size plus a terminating zero that is never part of the result.
struct Argument {
  // Reference uses slot and Buffer uses size plus the ansi or wide storage; Integer uses only
  // value.
  enum Kind { Integer, Reference, Buffer } kind = Integer;
  int64_t value = 0;
  int32_t slot = 0;
  size_t size = 0;
  std::string ansi;
  std::u16string wide;
};

Argument prepare(RunContext& ctx, uview written, bool wide) {
  Argument a;
  uview text = written;
  // REF: asks for a slot passed by address. STR:, or a value written as {"…"}, forces a character
  // buffer.
  const bool reference = hasPrefix(text, u"REF:");
  bool forced = !reference && hasPrefix(text, u"STR:");
  if (text.size() >= 4 && text.substr(0, 2) == u"{\"" && text.substr(text.size() - 2) == u"\"}") forced = true;
  // The buffer size comes from a variable named after the argument, so "Buf" reads Buf_SIZE; a
  // missing or non-positive size falls back to kDefaultBufferSize.
  int32_t size = vars::MyStrToInt(vars::resolveParam(ctx, ustr(text) + u"_SIZE"));
  if (size <= 0) size = kDefaultBufferSize;
  const ustr value = vars::resolveParam(ctx, text);
  int64_t number = 0;
  // Any value that is not a decimal integer becomes a buffer, even when REF: was given.
  if (forced || !decimalInteger(value, number)) {
    a.kind = Argument::Buffer;
    a.size = size_t(size);
    if (wide) {
      // size+1 zeros are allocated and at most size characters are copied, so with size 4,
      // "abcdef" becomes "abcd" followed by zeros.
      a.wide.assign(a.size + 1, u'\0');
      std::memcpy(a.wide.data(), value.data(), std::min(value.size(), a.size) * sizeof(char16_t));
    } else {
      // For the ANSI call the text is converted first, and the truncation then counts bytes rather
      // than characters.
      const std::string bytes = platform::toAnsi(value);
      a.ansi.assign(a.size + 1, '\0');
      std::memcpy(a.ansi.data(), bytes.data(), std::min(bytes.size(), a.size));
    }
  } else if (reference) {
    a.kind = Argument::Reference;
    // A REF: number is narrowed to 32 bits to fill the slot.
    a.slot = int32_t(number);
  } else {
    a.value = number;
  }
  return a;
}

intptr_t passed(Argument& a, bool wide) {
  switch (a.kind) {
    case Argument::Integer: return intptr_t(a.value);
    // The address stays valid only while the Argument lives and is not moved.
    case Argument::Reference: return reinterpret_cast<intptr_t>(&a.slot);
    case Argument::Buffer:
      return wide ? reinterpret_cast<intptr_t>(a.wide.data()) : reinterpret_cast<intptr_t>(a.ansi.data());
  }
  return 0;
}

ustr afterCall(const Argument& a, bool wide) {
  switch (a.kind) {
    case Argument::Integer: return toDecimal(a.value);
    case Argument::Reference: return toDecimal(a.slot);
    case Argument::Buffer:
      // The whole buffer, as many characters as its size.
      return wide ? a.wide.substr(0, a.size) : platform::fromAnsi(std::string_view(a.ansi).substr(0, a.size));
  }
  return {};
}

// A decimal handle of a loaded library, or 0.
platform::LibraryHandle handleFromText(uview text) {
  int64_t n = 0;
  // Zero, negative or non-decimal text gives 0, the no-library value.
  return decimalInteger(text, n) && n > 0 ? platform::LibraryHandle(n) : 0;
}

void cxLoadLibLoader(RunContext& ctx, const ustr& params) {
  const ustr name = vars::resolveParam(ctx, vars::beforeFirstComma(params));
  // The name is resolved, while the text after the first comma is taken as written, as the
  // variable name.
  const platform::LibraryHandle h = platform::loadLibrary(name);
  // Only a successful load enters the list, with no terminate function set.
  if (h) loadedLibraries().push_back({h, {}});
  // A failed load still stores its handle, as a decimal number.
  vars::putVariable(ctx, vars::afterFirstComma(params), toDecimalUnsigned(h));
}

// Releases one reference taken by LibLoad. A handle that is not in the list is an error: releasing it
// would take away a reference somebody else holds, and a later call would jump into freed code.
void cxLoadLibFree(RunContext& ctx, const ustr& params) {
  const ustr text = vars::resolveParam(ctx, params);
  const platform::LibraryHandle h = handleFromText(text);
  auto& list = loadedLibraries();
  for (auto it = list.begin(); it != list.end(); ++it) {
    // A handle of 0 never matches, so bad text always ends in the error below.
    if (h != 0 && it->handle == h) {
      // The entry is removed before the library is freed, and the loop returns at once, so the
      // invalidated iterator is never used.
      list.erase(it);
      platform::freeLibrary(h);
      return;
    }
  }
  interp::performError(ctx, u"LibFree: no library is loaded with the handle " + text);
}

void libFunc(RunContext& ctx, const ustr& params, bool wide) {
  uview rest = params;
  const ustr dll = vars::resolveParam(ctx, vars::takeParam(rest));
  const ustr function = vars::resolveParam(ctx, vars::takeParam(rest));
  // The result name and the arguments stay unresolved here; prepare resolves each argument by its
  // written name.
  const ustr resultVar = vars::takeParam(rest);
  std::vector<ustr> arguments;
  while (!rest.empty()) arguments.push_back(vars::takeParam(rest));
  callLibraryFunction(ctx, dll, function, resultVar, arguments, wide);
}

void cxLoadLibA(RunContext& ctx, const ustr& params) { libFunc(ctx, params, false); }
void cxLoadLibW(RunContext& ctx, const ustr& params) { libFunc(ctx, params, true); }

}  // namespace

std::vector<LoadedLibrary>& loadedLibraries() {
  // A single list for the whole process, shared by every run.
  static std::vector<LoadedLibrary> list;
  return list;
}

void callLibraryFunction(RunContext& ctx, uview dll, uview function, uview resultVar,
                         const std::vector<ustr>& arguments, bool wide) {
  // A decimal handle is used as given; any other text is loaded by name for this call only and
  // freed after it.
  platform::LibraryHandle h = handleFromText(dll);
  platform::LibraryHandle own = 0;  // loaded for this call only
  if (!h) h = own = platform::loadLibrary(dll);
  callLibraryFunction(ctx, h, function, resultVar, arguments, wide);
  if (own) platform::freeLibrary(own);
}

void callLibraryFunction(RunContext& ctx, platform::LibraryHandle lib, uview function, uview resultVar,
                         const std::vector<ustr>& arguments, bool wide) {
  void* fn = platform::librarySymbol(lib, function);
  if (!fn) {
    // A missing function writes this text to the result variable and raises no error.
    vars::putVariable(ctx, resultVar, u"Unable to load DLL");
    return;
  }
  std::vector<Argument> args;
  args.reserve(arguments.size());
  // Every argument is prepared before any address is taken, and args is reserved up front, so the
  // pointers in values stay valid through the call.
  for (const ustr& written : arguments) args.push_back(prepare(ctx, written, wide));
  std::vector<intptr_t> values;
  for (auto& a : args) values.push_back(passed(a, wide));
  int32_t result = 0;
  try {
    result = callFunction(fn, values);
  } catch (const std::exception& e) {
    const ustr message = fromUtf8(e.what());
    vars::putVariable(ctx, resultVar, u"Error Calling DLL: " + message);
    interp::performError(ctx, u"Error Calling DLL: Possible wrong number or type of parameters? Message: " + message);
    return;
  }
  // With result name R and two arguments, R gets the return value, and R_1 and R_2 get the
  // arguments as they stand after the call, all marked as members of R.
  vars::putVariable(ctx, resultVar, toDecimal(result));
  const vars::ArrayMember member{resultVar};
  for (size_t k = 0; k < args.size(); ++k)
    vars::putVariable(ctx, ustr(resultVar) + u"_" + toDecimalUnsigned(k + 1), afterCall(args[k], wide), &member);
}

void callTerminateFunctions() {
  auto& list = loadedLibraries();
  // Each library with a terminate name has it called, with no arguments, in list order. The first
  // one that throws stops the rest.
  for (const auto& lib : list) {
    if (lib.terminate.empty()) continue;
    void* fn = platform::librarySymbol(lib.handle, lib.terminate);
    if (!fn) continue;
    try {
      callFunction(fn, {});
    } catch (...) {
      break;
    }
  }
  // The list is emptied whether or not every terminate call ran.
  list.clear();
}

std::span<const interp::HandlerEntry> dllHandlers() {
  // The command names the interpreter looks up.
  static const interp::HandlerEntry rows[] = {
      {"cxLoadLibLoader", cxLoadLibLoader},
      {"cxLoadLibA", cxLoadLibA},
      {"cxLoadLibW", cxLoadLibW},
      {"cxLoadLibFree", cxLoadLibFree},
  };
  return rows;
}

}  // namespace cx::ext
