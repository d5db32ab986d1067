// EDI and REA: one value of an INI file, written or read by our own INI code (system/ini_file.h).
#include "interp/errors.h"
#include "interp/run_context.h"
#include "platform/file_ops.h"
#include "platform/platform.h"
#include "system/file_support.h"
#include "system/ini_file.h"
#include "system/line_index.h"
#include "system/settings_handlers.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using vars::resolveParam;
using vars::takeParam;

// The file's document, or nothing after reporting why it cannot be had. The file must exist: these
// commands never create one.
std::optional<IniFile> loadIni(RunContext& ctx, const ustr& file, uview command) {
  platform::FileOps& ops = fileOps(ctx);
  const ustr prefix = u"Ini file in " + ustr(command);
  std::optional<platform::FileInfo> info;
  if (usablePath(file)) info = ops.stat(file);
  if (!info) {
    interp::performError(ctx, prefix + u" does not exist.");
    return std::nullopt;
  }
  int error = info->isFolder() ? int(platform::kErrAccessDenied) : 0;
  std::string bytes;
  if (!error) error = readWholeFile(ops, file, bytes);
  if (error) {
    interp::performError(ctx, prefix + u" cannot be read: " + ops.errorMessage(error));
    return std::nullopt;
  }
  auto ini = IniFile::parse(std::move(bytes));
  if (!ini) interp::performError(ctx, prefix + u" is not a text file.");
  return ini;
}

bool hasLineBreak(uview text) {
  return text.find_first_of(u"\r\n", 0) != uview::npos;
}
bool hasNul(uview text) {
  return text.find(u'\0') != uview::npos;
}

void WriteIniFile(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr file = resolveParam(ctx, takeParam(p));
  const ustr section = resolveParam(ctx, takeParam(p));
  const ustr key = resolveParam(ctx, takeParam(p));
  const ustr value = resolveParam(ctx, p);
  if (file.empty() || section.empty() || key.empty()) {
    interp::performError(ctx, u"Error in EditIniFile command.");
    return;
  }
  // A line break would end the entry early and turn the rest into lines of their own (other keys,
  // other sections): such a value cannot be stored as one entry.
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
    interp::performError(ctx, u"EditIniFile cannot store a line break in an INI file.");
    return;
  }
  // The system's INI functions read a text only up to a NUL: the rest would be lost or land elsewhere.
  if (hasNul(section) || hasNul(key) || hasNul(value)) {
    interp::performError(ctx, u"EditIniFile cannot store a NUL character in an INI file.");
    return;
  }
  auto ini = loadIni(ctx, file, u"EditIniFile");
  if (!ini) return;
  const std::string before = ini->bytes();
  ini->write(section, key, value);
  if (ini->bytes() == before) return;
  platform::FileOps& ops = fileOps(ctx);
  const platform::WriteResult w = ops.writeFile(file, ini->bytes(), platform::WriteMode::Overwrite);
  forgetLineIndex(ctx.os().files->fullPath(file));
  if (w.error) interp::performError(ctx, u"Ini file in EditIniFile cannot be written: " + ops.errorMessage(w.error));
}

void ReadIniFile(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr file = resolveParam(ctx, takeParam(p));
  const ustr section = resolveParam(ctx, takeParam(p));
  const ustr key = resolveParam(ctx, takeParam(p));
  const ustr var = takeParam(p);
  if (file.empty() || section.empty() || key.empty()) {
    interp::performError(ctx, u"Error in ReadIniFile command.");
    return;
  }
  auto ini = loadIni(ctx, file, u"ReadIniFile");
  if (!ini) return;
  storeResult(ctx, var, ini->read(section, key).value_or(ustr()));
}

}  // namespace

std::span<const interp::HandlerEntry> iniHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"WriteIniFile", WriteIniFile},
      {"ReadIniFile", ReadIniFile},
  };
  return rows;
}

}  // namespace cx::system
