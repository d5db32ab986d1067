// What the file and folder commands share: the service, results, switches, times and text encodings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/file_ops.h"

namespace cx::interp {
class RunContext;
}

namespace cx::system {

using interp::RunContext;

// The run's file operations; a run without them fails the command rather than the process.
platform::FileOps& fileOps(RunContext& ctx);

// Stores a command's result; a command written without its result variable stores nothing.
void storeResult(RunContext& ctx, uview name, uview value);

// An on/off switch written %NAME%: on only when it holds exactly "1".
bool switchOn(RunContext& ctx, uview percentName);

// A last-write time in local days as the file system's local DOS date-time keeps it: two-second steps.
double dosTime(double localDays);
// "yyyymmdd" and "hhnnss" of a local time, the seconds cut to an even number as DOS times are.
ustr dateDigits(double localDays);
ustr dosTimeDigits(double localDays);
// yyyymmdd as a number; a criterion far in the past or future still gives an ordered value.
int64_t dateNumber(double localDays);

// Text files: ANSI without a mark, otherwise the encoding of the byte-order mark.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };
TextEncoding encodingOfMark(std::string_view head, size_t* markLength = nullptr);
ustr decodeText(std::string_view bytes, TextEncoding encoding);
// The lines of a text (breaks CR LF, LF or CR; a final break opens no new line) joined again with
// CR LF after every line.
ustr joinLinesCrLf(uview text);

// Reads a whole file through the service; returns 0 or the system's error number.
int readWholeFile(platform::FileOps& ops, uview path, std::string& out);

// A path usable for the file commands: a NUL would cut the path short into another one.
inline bool usablePath(uview path) {
  return path.find(u'\0') == uview::npos;
}

// True when the path names an existing file (not a folder).
bool isExistingFile(platform::FileOps& ops, uview path);

}  // namespace cx::system
