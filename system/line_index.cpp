#include "system/line_index.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cx::system {

namespace {

struct Index {
  ustr key;
  platform::FileStamp stamp;                    // of the handle the index was built from
  std::optional<platform::FileStamp> nameStamp;  // of the name, taken before that handle was opened
  TextEncoding encoding = TextEncoding::Ansi;
  unsigned unit = 1;             // bytes per code unit
  std::vector<uint64_t> starts;  // byte offset of every line, then the end of the text
  std::string bytes;             // the whole file as read, when kept (see kMaxKeptBytes)
  bool kept = false;
  uint64_t lastUse = 0;
};

// A few files are read at a time (a data file, a list of names); more only costs an index rebuild.
constexpr size_t kMaxFiles = 8;
constexpr size_t kChunk = size_t(1) << 20;
// The contents of files up to this size stay in memory (all files together), so that a loop over the
// lines of an unchanged file asks the file system for the name's stamp and nothing else: opening a
// file costs far more than that on some systems.
constexpr uint64_t kMaxKeptBytes = uint64_t(64) << 20;

std::mutex gMutex;
std::vector<Index> gIndexes;
uint64_t gUseCounter = 0;

// Line breaks are CR LF, LF or CR; a break at the very end opens no new line. The same rules as a
// line-by-line read, so the counts agree with what a reader from the start would see.
int buildIndex(platform::ReadHandle& h, Index& ix) {
  ix.starts.clear();
  char head[3] = {};
  size_t got = 0;
  int error = 0;
  if (!h.readAt(0, head, sizeof head, got, error)) return error;
  size_t mark = 0;
  ix.encoding = encodingOfMark(std::string_view(head, got), &mark);
  ix.bytes.clear();
  ix.kept = uint64_t(ix.stamp.size) <= kMaxKeptBytes;
  if (ix.kept) {
    ix.bytes.reserve(size_t(ix.stamp.size));
    ix.bytes.assign(head, mark);
  }
  const bool wide = ix.encoding == TextEncoding::Utf16LE || ix.encoding == TextEncoding::Utf16BE;
  const bool le = ix.encoding == TextEncoding::Utf16LE;
  ix.unit = wide ? 2 : 1;

  std::vector<char> buf(kChunk);
  uint64_t pos = mark;
  bool atLineStart = true, pendingCR = false;
  for (;;) {
    if (!h.readAt(pos, buf.data(), buf.size(), got, error)) return error;
    if (wide) got &= ~size_t(1);  // a trailing odd byte is no character
    if (got == 0) break;
    if (ix.kept) {
      if (ix.bytes.size() + got > kMaxKeptBytes) {  // grew while being read
        ix.kept = false;
        std::string().swap(ix.bytes);
      } else {
        ix.bytes.append(buf.data(), got);
      }
    }
    for (size_t i = 0; i < got; i += ix.unit) {
      unsigned u = static_cast<unsigned char>(buf[i]);
      if (wide) {
        unsigned other = static_cast<unsigned char>(buf[i + 1]);
        u = le ? (u | (other << 8)) : ((u << 8) | other);
      }
      if (pendingCR) {
        pendingCR = false;
        if (u == '\n') continue;
      }
      if (atLineStart) {
        ix.starts.push_back(pos + i);
        atLineStart = false;
      }
      if (u == '\r') {
        pendingCR = true;
        atLineStart = true;
      } else if (u == '\n') {
        atLineStart = true;
      }
    }
    pos += got;
  }
  ix.starts.push_back(pos);
  return 0;
}

// Keeps the contents held in memory within kMaxKeptBytes: the entries used longest ago give theirs up.
void trimKeptBytes(const Index& newest) {
  uint64_t total = 0;
  for (const Index& ix : gIndexes) total += ix.bytes.size();
  while (total > kMaxKeptBytes) {
    Index* oldest = nullptr;
    for (Index& ix : gIndexes)
      if (ix.kept && &ix != &newest && (!oldest || ix.lastUse < oldest->lastUse)) oldest = &ix;
    if (!oldest) break;
    total -= oldest->bytes.size();
    oldest->kept = false;
    std::string().swap(oldest->bytes);
  }
}

void answer(const Index& ix, int64_t n, LineLookup& r, platform::ReadHandle* h) {
  r.encoding = ix.encoding;
  r.lineCount = ix.starts.size() - 1;
  if (n < 1 || uint64_t(n) > r.lineCount) return;

  const uint64_t begin = ix.starts[size_t(n - 1)], end = ix.starts[size_t(n)];
  std::string bytes;
  if (ix.kept) {
    bytes.assign(ix.bytes, size_t(begin), size_t(end - begin));
  } else {
    bytes.assign(size_t(end - begin), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      size_t got = 0;
      if (!h->readAt(begin + done, bytes.data() + done, bytes.size() - done, got, r.error)) return;
      if (got == 0) break;  // the file shrank under us: what was read is the line
      done += got;
    }
    bytes.resize(done);
  }
  ustr line = decodeText(bytes, ix.encoding);
  // A line's text never holds a break, so the break that ends it is all that trails.
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
  r.line = std::move(line);
}

}  // namespace

LineLookup lookupLine(platform::FileOps& ops, uview path, uview key, int64_t n,
                      const std::optional<platform::FileStamp>& nameStamp) {
  LineLookup r;
  // nameStamp was taken before the file is opened: a change after that moment gives a different
  // stamp next time.
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = std::find_if(gIndexes.begin(), gIndexes.end(), [&](const Index& ix) { return ix.key == key; });
  if (nameStamp && it != gIndexes.end() && it->kept && it->nameStamp == nameStamp) {
    it->lastUse = ++gUseCounter;
    answer(*it, n, r, nullptr);
    return r;
  }

  auto h = ops.openRead(path, r.error);
  if (!h) return r;
  if (it == gIndexes.end() || !(it->stamp == h->stamp())) {
    Index fresh;
    fresh.key = ustr(key);
    fresh.stamp = h->stamp();
    if (int err = buildIndex(*h, fresh)) {
      if (it != gIndexes.end()) gIndexes.erase(it);
      r.error = err;
      return r;
    }
    if (it != gIndexes.end()) {
      *it = std::move(fresh);
    } else {
      if (gIndexes.size() >= kMaxFiles)
        gIndexes.erase(std::min_element(gIndexes.begin(), gIndexes.end(),
                                        [](const Index& a, const Index& b) { return a.lastUse < b.lastUse; }));
      gIndexes.push_back(std::move(fresh));
      it = gIndexes.end() - 1;
    }
  }
  Index& ix = *it;
  ix.nameStamp = nameStamp;
  ix.lastUse = ++gUseCounter;
  trimKeptBytes(ix);
  answer(ix, n, r, h.get());
  return r;
}

void forgetLineIndex(uview key) {
  std::lock_guard<std::mutex> lock(gMutex);
  gIndexes.erase(std::remove_if(gIndexes.begin(), gIndexes.end(), [&](const Index& ix) { return ix.key == key; }),
                 gIndexes.end());
}

void forgetLineIndexUnder(uview prefix) {
  std::lock_guard<std::mutex> lock(gMutex);
  gIndexes.erase(std::remove_if(gIndexes.begin(), gIndexes.end(),
                                [&](const Index& ix) { return startsWithNoCaseAscii(ix.key, prefix); }),
                 gIndexes.end());
}

}  // namespace cx::system
