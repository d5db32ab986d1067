/*
 * Holds the file tests and the listing routine. FileExistsTest uses a directory search, so
 * wildcards work. FileChangedTest compares yyyymmdd numbers of the file's last write and of today
 * minus n days. GetFileList filters the search results by the options fileListOptions reads, sorts
 * them, and writes each name under the folder the script gave. naturalCompare orders names for
 * sort types 3 and 4.
 */
#include "system/file_tests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/paths.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::system {

bool FileExistsTest(platform::FileOps& ops, uview path) {
  if (path.empty() || !usablePath(path)) return false;
  std::vector<platform::FileInfo> found;
  ops.find(path, found);
  return !found.empty();
}

bool FolderExistsTest(platform::FileOps& ops, uview path) {
  return !path.empty() && usablePath(path) && ops.folderExists(path);
}

bool FileChangedTest(interp::RunContext& ctx, uview file, uview criterion) {
  std::optional<platform::FileInfo> info;
  // A path with a NUL skips the stat, so it is reported like a missing file.
  if (usablePath(file)) info = fileOps(ctx).stat(file);
  if (!info || info->isFolder()) {
    interp::performError(ctx, u"File specifed in IfFileChangedSince is not valid.");
    return false;
  }
  // Because the value is year*10000+month*100+day, a later day always gives a larger number, so
  // plain integer comparison orders dates.
  const int64_t fileDate = dateNumber(info->lastWriteLocal);
  char16_t sign = criterion.empty() ? u'\0' : criterion[0];
  const bool hasSign = sign == u'<' || sign == u'=' || sign == u'>';
  // Without a sign the whole criterion is the day count, and the default case below tests
  // equality.
  const int32_t days = vars::MyStrToInt(hasSign ? criterion.substr(1) : criterion);
  // The clock is floored to a whole day before the days are subtracted, so "3" means three days
  // before today whatever the hour.
  const int64_t reference = dateNumber(std::floor(ctx.os().clock->now()) - double(days));
  switch (sign) {
    case u'<':
      // "<n" holds for a file written after the reference day, and ">n" for one written before it.
      return reference < fileDate;
    case u'>':
      return fileDate < reference;
    default:
      return fileDate == reference;
  }
}

FileListOptions fileListOptions(interp::RunContext& ctx) {
  FileListOptions o;
  o.folders = switchOn(ctx, u"%GFL_TYPE%");
  // The mask and sort type keep their defaults of 511 and 0 unless their switch is defined.
  if (vars::switchDefined(ctx, u"%GFL_ATTRIBS%"))
    o.attributeMask = uint32_t(vars::MyStrToInt(vars::switchValue(ctx, u"%GFL_ATTRIBS%")));
  if (vars::switchDefined(ctx, u"%GFL_SORTTYPE%"))
    o.sortType = vars::MyStrToInt(vars::switchValue(ctx, u"%GFL_SORTTYPE%"));
  return o;
}

int naturalCompare(uview a, uview b) {
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      // At least one digit is kept, so "000" compares as "0". For "file9" against "file10", the
      // runs "9" and "10" differ in length, giving -1. "a007" and "a7" compare equal.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == u'0') ++si;
      while (sj + 1 < ej && b[sj] == u'0') ++sj;
      // Without leading zeros the longer run is the larger number; runs of one length compare by digits.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      if (int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj))) return c < 0 ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    // Upper-casing ASCII letters makes "B" and "b" match. Other characters compare by code unit.
    char16_t x = asciiUpper(a[i]), y = asciiUpper(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the shorter sorts first: "ab" comes before "abc".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// The folder part a listed name is written under: the path's folder as the script wrote it, then "\".
// A path without a folder lists bare names, which stay relative to the current folder.
static ustr listPrefix(uview path) {
  ustr dir = extractFilePath(path);
  // A drive alone such as "C:" gets no backslash, which keeps it relative to that drive. Otherwise
  // trailing separators collapse into a single "\".
  if (dir.empty() || dir.back() == u':') return dir;
  while (!dir.empty() && isPathSeparator(dir.back())) dir.pop_back();
  return dir + u"\\";
}

ustr GetFileList(platform::FileOps& ops, uview path, uview delimiter, const FileListOptions& o) {
  if (!usablePath(path)) return ustr();
  std::vector<platform::FileInfo> found, items;
  ops.find(path, found);
  for (auto& f : found) {
    // In folder mode the attribute mask is ignored. A file is kept only if its attributes share a
    // bit with the mask.
    if (o.folders ? f.isFolder() : (!f.isFolder() && (f.attributes & o.attributeMask) != 0))
      items.push_back(std::move(f));
  }
  // The keys at the resolution a listing entry keeps: DOS times step by two seconds.
  auto time = [](const platform::FileInfo& f) { return dosTime(f.lastWriteLocal); };
  switch (o.sortType) {
    case 1:
      // A stable sort keeps the search order among entries with equal keys.
      std::stable_sort(items.begin(), items.end(), [&](auto& x, auto& y) { return time(x) < time(y); });
      break;
    case 2:
      std::stable_sort(items.begin(), items.end(), [&](auto& x, auto& y) { return time(y) < time(x); });
      break;
    case 3:
      std::stable_sort(items.begin(), items.end(), [](auto& x, auto& y) { return naturalCompare(x.name, y.name) < 0; });
      break;
    case 4:
      std::stable_sort(items.begin(), items.end(), [](auto& x, auto& y) { return naturalCompare(y.name, x.name) < 0; });
      break;
    case 5:
      std::stable_sort(items.begin(), items.end(), [](auto& x, auto& y) { return x.size < y.size; });
      break;
    case 6:
      std::stable_sort(items.begin(), items.end(), [](auto& x, auto& y) { return y.size < x.size; });
      break;
    default:
      std::reverse(items.begin(), items.end());
      break;
  }
  const ustr prefix = listPrefix(path);
  ustr out;
  for (size_t i = 0; i < items.size(); ++i) {
    // The delimiter goes only between entries, so no match gives an empty text.
    if (i) out += delimiter;
    out += prefix + items[i].name;
  }
  return out;
}

}  // namespace cx::system
