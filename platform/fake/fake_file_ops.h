// A fake of the file operations for tests that need a directory search to answer in a given order
// or with given attributes, sizes and times. Only find answers; everything else fails.
#pragma once
#include <vector>

#include "platform/file_ops.h"

namespace cx::platform::fake {

class FakeFileOps : public FileOps {
 public:
  int find(uview pattern, std::vector<FileInfo>& out) override {
    patterns.push_back(ustr(pattern));
    out = entries;
    return entries.empty() ? kErrFileNotFound : 0;
  }
  std::optional<FileInfo> stat(uview) override { return std::nullopt; }
  bool folderExists(uview) override { return false; }
  bool createFolder(uview) override { return false; }
  std::unique_ptr<ReadHandle> openRead(uview, int& error) override {
    error = kErrFileNotFound;
    return nullptr;
  }
  WriteResult writeFile(uview, std::string_view, WriteMode, std::string_view) override {
    return {kErrAccessDenied, false};
  }
  ShellResult shellOperation(const ShellRequest& r) override {
    requests.push_back(r);
    return {kErrAccessDenied, false};
  }
  ustr errorMessage(int error) override { return u"error " + toDecimal(error); }

  std::vector<FileInfo> entries;  // what every search returns, in this order
  std::vector<ustr> patterns;     // what was searched for
  std::vector<ShellRequest> requests;
};

}  // namespace cx::platform::fake
