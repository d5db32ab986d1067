// Folders: changing and creating them, counting files and folders, listing files, the oldest and the
// newest file.
#include "core/paths.h"
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "system/file_handlers.h"
#include "system/file_support.h"
#include "system/file_tests.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using platform::FileInfo;
using vars::resolveParam;

// Folder and name joined with one separator; an empty folder stays empty (the current folder).
ustr inFolder(uview folder, uview name) {
  if (folder.empty() || isPathSeparator(folder.back()) || folder.back() == u':') return ustr(folder) + ustr(name);
  return ustr(folder) + u"\\" + ustr(name);
}

std::vector<FileInfo> search(platform::FileOps& ops, uview pattern) {
  std::vector<FileInfo> found;
  if (usablePath(pattern)) ops.find(pattern, found);
  return found;
}

void cxChangeDir(RunContext& ctx, const ustr& params) {
  const ustr folder = resolveParam(ctx, params);
  if (!FolderExistsTest(fileOps(ctx), folder) || !ctx.os().files->setCurrentDir(folder))
    interp::performError(ctx, u"Directory " + folder + u" Does Not Exist.");
}

void cxCreateDir(RunContext& ctx, const ustr& params) {
  const ustr folder = resolveParam(ctx, params);
  if (usablePath(folder) && !folder.empty()) fileOps(ctx).createFolder(folder);
}

// Recursive counts do not descend into folder links: a link back up the tree would make the walk
// endless, and a link elsewhere counts what the script did not name.
int64_t countFiles(platform::FileOps& ops, const ustr& folder, uview mask, bool recursive) {
  int64_t n = 0;
  for (const FileInfo& f : search(ops, folder + ustr(mask)))
    if (!f.isFolder() && !(f.attributes & platform::kAttrVolumeLabel)) ++n;
  if (recursive)
    for (const FileInfo& f : search(ops, folder + u"*.*"))
      if (f.isFolder() && !f.isLink()) n += countFiles(ops, folder + f.name + u"\\", mask, true);
  return n;
}

void CountFiles(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr path = resolveParam(ctx, vars::takeParam(p));
  const ustr var = vars::takeParam(p);
  const bool recursive = resolveParam(ctx, p) == u"1";
  ustr folder = extractFilePath(path);
  ustr mask = extractFileName(path);
  if (folder.empty()) folder = ctx.os().files->currentDir();
  if (folder.empty() || !isPathSeparator(folder.back())) folder += u"\\";
  if (mask.empty()) mask = u"*.*";
  storeResult(ctx, var, toDecimal(countFiles(fileOps(ctx), folder, mask, recursive)));
}

int64_t countDirs(platform::FileOps& ops, const ustr& folder, bool recursive) {
  int64_t n = 0;
  const ustr pattern = folder.empty() ? ustr(u"\\*.*") : inFolder(folder, u"*.*");
  for (const FileInfo& f : search(ops, pattern)) {
    if (!f.isFolder()) continue;
    ++n;
    if (recursive && !f.isLink()) n += countDirs(ops, inFolder(folder.empty() ? u"\\" : uview(folder), f.name), true);
  }
  return n;
}

void CountDirs(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr folder = resolveParam(ctx, vars::takeParam(p));
  const ustr var = vars::takeParam(p);
  const bool recursive = resolveParam(ctx, p) == u"1";
  storeResult(ctx, var, toDecimal(countDirs(fileOps(ctx), folder, recursive)));
}

void cxGetFileList(RunContext& ctx, const ustr& params) {
  uview p = params;
  const ustr path = resolveParam(ctx, vars::takeParam(p));
  const ustr var = vars::takeParam(p);
  // The delimiter is everything after the second comma, so a lone "," can be the delimiter.
  const size_t first = params.find(u',');
  const bool third = first != ustr::npos && params.find(u',', first + 1) != ustr::npos;
  const ustr delimiter = third ? resolveParam(ctx, p) : ustr(u";");
  storeResult(ctx, var, GetFileList(fileOps(ctx), path, delimiter, fileListOptions(ctx)));
}

void oldestOrNewest(RunContext& ctx, const ustr& params, bool newest) {
  const ustr path = resolveParam(ctx, vars::beforeFirstComma(params));
  const ustr var(vars::afterFirstComma(params));
  platform::FileOps& ops = fileOps(ctx);
  const std::vector<FileInfo> all = search(ops, path);
  const ustr folder = extractFilePath(path);
  if (all.size() < 2) {
    storeResult(ctx, var, all.empty() ? ustr() : folder + all.front().name);
    return;
  }
  const FileInfo* best = nullptr;
  for (const FileInfo& f : all) {
    if (f.isFolder()) continue;
    if (!best || (newest ? f.lastWriteUtc > best->lastWriteUtc : f.lastWriteUtc < best->lastWriteUtc)) best = &f;
  }
  // Only folders matched: there is no file to name, and the bare folder would read as one.
  storeResult(ctx, var, best ? folder + best->name : ustr());
}

void cxGetOldestFile(RunContext& ctx, const ustr& params) {
  oldestOrNewest(ctx, params, false);
}
void cxGetNewestFile(RunContext& ctx, const ustr& params) {
  oldestOrNewest(ctx, params, true);
}

}  // namespace

std::span<const interp::HandlerEntry> folderHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxChangeDir", cxChangeDir},         {"cxCreateDir", cxCreateDir},
      {"CountFiles", CountFiles},           {"CountDirs", CountDirs},
      {"cxGetFileList", cxGetFileList},     {"cxGetOldestFile", cxGetOldestFile},
      {"cxGetNewestFile", cxGetNewestFile},
  };
  return rows;
}

}  // namespace cx::system
