// Local files of the transfers: names that come from a server made safe, downloads written through
// the run's file operations without losing the file they replace when the transfer fails.
#pragma once
#include <string>

#include "core/text.h"
#include "platform/file_ops.h"

namespace cx::net {

// A name from a server (a listing entry, an attachment's file name) reduced to a plain name inside
// the target folder: no folder part, no characters Windows forbids in names, no "." or "..".
// Empty when nothing usable is left.
ustr safeBaseName(uview name);

// Collects the bytes of a download and writes them in large pieces to a file beside the target;
// commit() puts it in the target's place, and a sink that is not committed removes its file.
class DownloadSink {
 public:
  DownloadSink(platform::FileOps& ops, ustr target);
  ~DownloadSink();
  DownloadSink(const DownloadSink&) = delete;
  DownloadSink& operator=(const DownloadSink&) = delete;

  // False once writing has failed (the transfer should end).
  bool write(const char* data, size_t n);
  // Writes what is left and moves the file into place; 0 or the system's error number.
  int commit();
  int error() const { return error_; }

  static size_t curlWrite(char* data, size_t size, size_t n, void* self);

 private:
  bool flush();
  bool writeOut(std::string_view bytes);

  platform::FileOps& ops_;
  ustr target_, part_;
  std::string buffer_;
  bool started_ = false, committed_ = false;
  int error_ = 0;
};

// Feeds a local file to an upload through the run's file operations.
class UploadSource {
 public:
  UploadSource(platform::FileOps& ops, uview path);
  bool ok() const { return handle_ != nullptr; }
  int error() const { return error_; }
  int64_t size() const { return size_; }
  static size_t curlRead(char* dst, size_t size, size_t n, void* self);

 private:
  std::unique_ptr<platform::ReadHandle> handle_;
  uint64_t offset_ = 0;
  int64_t size_ = 0;
  int error_ = 0;
};

}  // namespace cx::net
