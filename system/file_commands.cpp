// Copying, moving, renaming and deleting through the shell's file operation; sizes and times of
// files; the parts of a file name.
#include "core/paths.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "system/file_handlers.h"
#include "system/file_support.h"
#include "system/line_index.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::system {

namespace {

using vars::afterFirstComma;
using vars::beforeFirstComma;
using vars::resolveParam;

constexpr uview kFileNotFound = u"File Not Found";

void setShellResult(RunContext& ctx, bool aborted, int code) {
  vars::putVariable(ctx, u"CF_RESULT", aborted ? u"False" : u"True");
  vars::putVariable(ctx, u"CF_RESULT_CODE", toDecimal(code));
}

void runShell(RunContext& ctx, platform::ShellOp op, const ustr& from, const ustr& to) {
  // The request holds at most 260 characters per path; a longer one is refused rather than cut into
  // the name of some other file.
  for (const ustr* path : {&from, &to}) {
    if (path->size() > platform::kShellMaxPath) {
      interp::performError(
          ctx, u"Path is longer than " + toDecimal(int64_t(platform::kShellMaxPath)) + u" characters: " + *path);
      setShellResult(ctx, true, platform::kErrFilenameTooLong);
      return;
    }
  }
  platform::ShellRequest req;
  req.op = op;
  req.from = from;
  req.to = to;
  req.overwrite = switchOn(ctx, u"%CF_OVERWRITE%");
  req.showProgress = switchOn(ctx, u"%CF_ANIMATE%");
  const platform::ShellResult r = fileOps(ctx).shellOperation(req);
  setShellResult(ctx, r.aborted, r.code);
  // Lines kept for files this may have replaced are dropped (a copy keeps the source's time, so the
  // file's stamp alone might not show the change).
  platform::FileSystem& files = *ctx.os().files;
  const ustr source = platform::hasWildcards(from) ? extractFilePath(from) : from;
  forgetLineIndexUnder(files.fullPath(source));
  if (!to.empty()) forgetLineIndexUnder(files.fullPath(to));
}

// Source and target are split at the last comma, so a source written with a comma still works.
void twoPathCommand(RunContext& ctx, const ustr& params, platform::ShellOp op, uview missingMessage) {
  const size_t comma = params.rfind(u',');
  if (comma == ustr::npos) {
    interp::performError(ctx, missingMessage);
    return;
  }
  const ustr from = resolveParam(ctx, uview(params).substr(0, comma));
  const ustr to = resolveParam(ctx, uview(params).substr(comma + 1));
  runShell(ctx, op, from, to);
}

void cxCopyFile(RunContext& ctx, const ustr& params) {
  twoPathCommand(ctx, params, platform::ShellOp::Copy, u"CopyFile has Missing Parameter.");
}

void cxMoveFile(RunContext& ctx, const ustr& params) {
  const auto op = switchOn(ctx, u"%MF_RENAME%") ? platform::ShellOp::Rename : platform::ShellOp::Move;
  twoPathCommand(ctx, params, op, u"MoveFile has Missing Parameter.");
}

void cxRenameFile(RunContext& ctx, const ustr& params) {
  twoPathCommand(ctx, params, platform::ShellOp::Rename, u"RenameFile has Missing Parameter.");
}

void cxDeleteFiles(RunContext& ctx, const ustr& params) {
  runShell(ctx, platform::ShellOp::Delete, resolveParam(ctx, params), ustr());
}

void GetFileSize(RunContext& ctx, const ustr& params) {
  const ustr path = resolveParam(ctx, beforeFirstComma(params));
  const ustr var(afterFirstComma(params));
  std::vector<platform::FileInfo> found;
  if (usablePath(path) && !path.empty()) fileOps(ctx).find(path, found);
  storeResult(ctx, var, found.empty() ? ustr(kFileNotFound) : toDecimal(found.front().size));
}

// Last-write date or time of one file (not a folder, no wildcards), in local time.
void fileTime(RunContext& ctx, const ustr& params, ustr (*format)(double)) {
  const ustr path = resolveParam(ctx, beforeFirstComma(params));
  const ustr var(afterFirstComma(params));
  std::optional<platform::FileInfo> info;
  if (usablePath(path)) info = fileOps(ctx).stat(path);
  storeResult(ctx, var, info && !info->isFolder() ? format(info->lastWriteLocal) : ustr(kFileNotFound));
}

void GetFileDate(RunContext& ctx, const ustr& params) {
  fileTime(ctx, params, dateDigits);
}
void GetFileTime(RunContext& ctx, const ustr& params) {
  fileTime(ctx, params, dosTimeDigits);
}

void cxExtractFileName(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr path = resolveParam(ctx, vars::takeParam(p));
  const ustr var = vars::takeParam(p);
  const bool noExt = !p.empty() && resolveParam(ctx, p) == u"1";
  const ustr name = extractFileName(path);
  storeResult(ctx, var, noExt ? changeFileExt(name, u"") : name);
}

void cxExtractFilePath(RunContext& ctx, const ustr& params) {
  const ustr path = resolveParam(ctx, beforeFirstComma(params));
  storeResult(ctx, afterFirstComma(params), extractFileDir(path));
}

void cxExtractFileExt(RunContext& ctx, const ustr& params) {
  const ustr path = resolveParam(ctx, beforeFirstComma(params));
  storeResult(ctx, afterFirstComma(params), extractFileExt(path));
}

}  // namespace

std::span<const interp::HandlerEntry> fileCommandHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxCopyFile", cxCopyFile},
      {"cxMoveFile", cxMoveFile},
      {"cxRenameFile", cxRenameFile},
      {"cxDeleteFiles", cxDeleteFiles},
      {"GetFileSize", GetFileSize},
      {"GetFileDate", GetFileDate},
      {"GetFileTime", GetFileTime},
      {"cxExtractFileName", cxExtractFileName},
      {"cxExtractFilePath", cxExtractFilePath},
      {"cxExtractFileExt", cxExtractFileExt},
  };
  return rows;
}

}  // namespace cx::system
