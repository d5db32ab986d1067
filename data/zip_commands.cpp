// ZIPAddFiles and ZIPExtractFiles on libzip. Extraction never writes outside its destination: entries
// with "..", absolute names or links are refused before anything is written, and the total size is
// bounded by ZIP_MAX_MB (megabytes, 1024 when unset) so that a small archive cannot fill the disk.
#include <zip.h>

#include <algorithm>
#include <memory>

#include "core/paths.h"
#include "data/data_handlers.h"
#include "data/data_params.h"
#include "core/wildcard.h"
#include "data/lib_path.h"
#include "interp/errors.h"
#include "interp/run_context.h"
#include "system/file_support.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::data {

namespace {

using vars::resolveParam;

constexpr int64_t kDefaultMaxMb = 1024;

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct FoundFile {
  ustr path;       // as the script's paths are written
  std::string entry;  // name in the archive, "/" between folders
};

void collect(platform::FileOps& ops, const ustr& folder, uview mask, bool recurse, const std::string& prefix,
             std::vector<FoundFile>& out, int depth) {
  std::vector<platform::FileInfo> entries;
  ops.find(joinPath(folder, mask), entries);
  for (const auto& e : entries) {
    if (!e.isFolder()) out.push_back({joinPath(folder, e.name), prefix + toUtf8(e.name)});
  }
  if (!recurse || depth > 64) return;
  entries.clear();
  ops.find(joinPath(folder, u"*"), entries);
  for (const auto& e : entries) {
    // A linked folder may lead back up the tree: followed never, so the walk ends.
    if (e.isFolder() && !e.isLink())
      collect(ops, joinPath(folder, e.name), mask, true, prefix + toUtf8(e.name) + "/", out, depth + 1);
  }
}

void ZIPAddFiles(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  const ustr archive = resolveParam(ctx, listItem(items, 0));
  const ustr mask = resolveParam(ctx, listItem(items, 1));
  const int mode = vars::MyStrToInt(resolveParam(ctx, listItem(items, 2)));
  const bool recurse = vars::MyStrToInt(resolveParam(ctx, listItem(items, 3))) != 0;
  const ustr var = listItem(items, 4);
  auto fail = [&] { storeValue(ctx, var, u"1"); };

  platform::FileOps& ops = system::fileOps(ctx);
  std::vector<FoundFile> files;
  if (!archive.empty() && system::usablePath(mask) && system::usablePath(archive))
    collect(ops, extractFileDir(mask), extractFileName(mask), recurse, "", files, 0);
  if (files.empty()) return fail();

  int err = 0;
  ZipPtr z(zip_open(libraryPath(archive).c_str(), ZIP_CREATE, &err));
  if (!z) return fail();
  const ustr archiveFull = ctx.os().files->fullPath(archive);
  for (const FoundFile& f : files) {
    if (ctx.os().files->fullPath(f.path) == archiveFull) continue;  // never the archive into itself
    zip_source_t* src = zip_source_file(z.get(), libraryPath(f.path).c_str(), 0, -1);
    if (!src) return fail();
    const zip_int64_t idx = zip_file_add(z.get(), f.entry.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      return fail();
    }
    // 0 stores; 1 to 9 are deflate levels; anything else is the library's default level.
    const bool store = mode == 0;
    const zip_uint32_t level = mode >= 1 && mode <= 9 ? zip_uint32_t(mode) : 0;
    zip_set_file_compression(z.get(), zip_uint64_t(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, level);
  }
  if (zip_close(z.get()) != 0) return fail();
  z.release();
  storeValue(ctx, var, u"0");
}

// Why an entry may not be written under the destination, or empty when it may.
ustr refusal(zip_t* z, zip_uint64_t i, const std::string& name) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX &&
      ((attributes >> 16) & 0170000) == 0120000)
    return u"it is a link";
  if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
    return u"its name is an absolute path";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return u"its name leads out of the destination folder";
    start = end + 1;
  }
  return {};
}

bool ensureFolder(platform::FileOps& ops, const ustr& folder) {
  if (folder.empty() || ops.folderExists(folder)) return true;
  const ustr parent = extractFileDir(folder);
  if (parent != folder && !ensureFolder(ops, parent)) return false;
  return ops.createFolder(folder) || ops.folderExists(folder);
}

void ZIPExtractFiles(RunContext& ctx, const ustr& params) {
  const auto items = vars::splitList(params);
  const ustr archive = resolveParam(ctx, listItem(items, 0));
  const ustr mask = resolveParam(ctx, listItem(items, 1));
  const ustr dest = resolveParam(ctx, listItem(items, 2));
  const ustr var = listItem(items, 3);
  auto fail = [&] { storeValue(ctx, var, u"1"); };

  platform::FileOps& ops = system::fileOps(ctx);
  if (!system::usablePath(archive) || !system::isExistingFile(ops, archive) || !system::usablePath(dest))
    return fail();
  int err = 0;
  ZipPtr z(zip_open(libraryPath(archive).c_str(), ZIP_RDONLY, &err));
  if (!z) return fail();

  const bool matchPath = mask.find_first_of(u"\\/") != ustr::npos;
  struct Entry {
    zip_uint64_t index;
    ustr relative;  // "\" between folders
    zip_uint64_t size;
    bool folder;
  };
  std::vector<Entry> chosen;
  zip_uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return fail();
    const std::string name = st.name;
    ustr relative = replaceAll(fromUtf8(name), u"/", u"\\");
    const bool folder = !relative.empty() && relative.back() == u'\\';
    if (folder) relative.pop_back();
    const ustr tested = matchPath ? relative : extractFileName(relative);
    if (!folder && !maskMatches(matchPath ? replaceAll(mask, u"/", u"\\") : mask, tested)) continue;
    if (const ustr why = refusal(z.get(), zip_uint64_t(i), name); !why.empty()) {
      interp::performError(ctx, u"ZIPExtractFiles refused the entry " + fromUtf8(name) + u" of " + archive +
                                    u": " + why);
      return fail();
    }
    if (!relative.empty()) chosen.push_back({zip_uint64_t(i), relative, st.size, folder});
    total += st.size;
  }
  int64_t maxMb = kDefaultMaxMb;
  if (vars::switchDefined(ctx, u"%ZIP_MAX_MB%")) maxMb = vars::MyStrToInt(vars::switchValue(ctx, u"%ZIP_MAX_MB%"));
  const zip_uint64_t limit = zip_uint64_t(std::max<int64_t>(maxMb, 0)) << 20;
  auto tooLarge = [&] {
    interp::performError(ctx, u"ZIPExtractFiles: " + archive + u" unpacks to more than " + toDecimal(maxMb) +
                                  u" MB; set ZIP_MAX_MB to allow more");
    fail();
  };
  if (total > limit) return tooLarge();

  if (!ensureFolder(ops, dest)) return fail();
  zip_uint64_t written = 0;
  std::string buffer(1 << 20, '\0');
  for (const Entry& e : chosen) {
    const ustr target = joinPath(dest, e.relative);
    if (e.folder) {
      if (!ensureFolder(ops, target)) return fail();
      continue;
    }
    if (!ensureFolder(ops, extractFileDir(target))) return fail();
    zip_file_t* f = zip_fopen_index(z.get(), e.index, 0);
    if (!f) return fail();
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(f, zip_fclose);
    bool first = true;
    zip_uint64_t got = 0;
    for (;;) {
      const zip_int64_t n = zip_fread(f, buffer.data(), buffer.size());
      if (n < 0) return fail();
      // The declared sizes were checked; the data itself may claim less than it holds.
      got += zip_uint64_t(n);
      written += zip_uint64_t(n);
      if (got > e.size || written > limit) return tooLarge();
      if (n == 0 && !first) break;
      const auto w = ops.writeFile(target, std::string_view(buffer.data(), size_t(n)),
                                   first ? platform::WriteMode::Replace : platform::WriteMode::Append);
      if (w.error) return fail();
      first = false;
      if (n == 0) break;
    }
  }
  storeValue(ctx, var, u"0");
}

}  // namespace

std::span<const interp::HandlerEntry> zipHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"ZIPAddFiles", ZIPAddFiles},
      {"ZIPExtractFiles", ZIPExtractFiles},
  };
  return rows;
}

}  // namespace cx::data
