/*
 * Reduces names from a server to plain local names and moves transfer bytes between libcurl and
 * the run's file operations. A DownloadSink buffers bytes up to a megabyte, writes them to the
 * target name plus ".part", and only commit() moves that file over the target; an uncommitted sink
 * deletes it, so a failed download leaves the old target. An UploadSource reads its file by
 * offset.
 */
#include "net/local_files.h"

#include <curl/curl.h>

#include "core/paths.h"

namespace cx::net {

namespace {
// 1 << 20 bytes, one MiB, gathered before the buffer is written out.
constexpr size_t kFlushSize = 1 << 20;
}

ustr safeBaseName(uview name) {
  const size_t cut = name.find_last_of(u"/\\");
  if (cut != uview::npos) name = name.substr(cut + 1);
  ustr out;
  for (char16_t c : name) {
    // Control characters and <>:"|?* are dropped: "../a?b.txt" gives "ab.txt".
    if (c < 32 || c == 127 || ustr(u"<>:\"|?*").find(c) != ustr::npos) continue;
    out += c;
  }
  // Windows drops trailing dots and blanks, which would turn "..." into a name of the folder itself.
  while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
  return trim(out);
}

DownloadSink::DownloadSink(platform::FileOps& ops, ustr target)
    : ops_(ops), target_(std::move(target)), part_(target_ + u".part") {}

DownloadSink::~DownloadSink() {
  if (started_ && !committed_) {
    platform::ShellRequest del;
    del.op = platform::ShellOp::Delete;
    del.from = part_;
    ops_.shellOperation(del);
  }
}

bool DownloadSink::writeOut(std::string_view bytes) {
  if (error_) return false;
  const platform::WriteResult w =
      ops_.writeFile(part_, bytes, started_ ? platform::WriteMode::Append : platform::WriteMode::Replace);
  started_ = true;
  error_ = w.error;
  return error_ == 0;
}

bool DownloadSink::flush() {
  const bool ok = writeOut(buffer_);
  buffer_.clear();
  return ok;
}

bool DownloadSink::write(const char* data, size_t n) {
  // A large piece goes straight to the file instead of through the buffer.
  if (buffer_.empty() && n >= kFlushSize) return writeOut(std::string_view(data, n));
  buffer_.append(data, n);
  return buffer_.size() < kFlushSize || flush();
}

size_t DownloadSink::curlWrite(char* data, size_t size, size_t n, void* self) {
  return static_cast<DownloadSink*>(self)->write(data, size * n) ? size * n : 0;
}

int DownloadSink::commit() {
  // A failed write or move is kept in error_ and returned; only success marks the sink committed.
  if (!flush()) return error_;
  platform::ShellRequest move;
  move.op = platform::ShellOp::Move;
  move.from = part_;
  move.to = target_;
  move.overwrite = true;
  const platform::ShellResult r = ops_.shellOperation(move);
  if (r.code) return error_ = r.code;
  committed_ = true;
  return 0;
}

UploadSource::UploadSource(platform::FileOps& ops, uview path) {
  if (auto info = ops.stat(path); info && !info->isFolder()) size_ = info->size;
  handle_ = ops.openRead(path, error_);
}

size_t UploadSource::curlRead(char* dst, size_t size, size_t n, void* p) {
  auto* self = static_cast<UploadSource*>(p);
  size_t got = 0;
  int error = 0;
  // libcurl takes a read of 0 bytes as the end of the file; a failed read aborts the upload.
  if (!self->handle_->readAt(self->offset_, dst, size * n, got, error)) {
    self->error_ = error;
    return CURL_READFUNC_ABORT;
  }
  self->offset_ += got;
  return got;
}

}  // namespace cx::net
