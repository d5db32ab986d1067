// The script container: named data blocks appended behind the runtime's last section.
// A block is "SO!#" NAME, the content bytes, then "EO!#" NAME. The program spells the marker and
// block names in lower case and upper-cases them when it builds a marker, so the marker texts never
// occur in its own code and data.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace cx::host {

using Bytes = platform::Bytes;

// Lower-case block names as the program keeps them.
inline constexpr std::string_view kBlockGuid = "guid";
inline constexpr std::string_view kBlockScript = "script1";
inline constexpr std::string_view kBlockCommandLine = "commandline";
inline constexpr std::string_view kBlockCompileDate = "cdt";

std::string openMarker(std::string_view name);
std::string closeMarker(std::string_view name);

// Block search on a byte image: first opening marker, then the first closing marker in the whole
// image; a closing marker that is missing or comes earlier gives an empty content.
std::optional<Bytes> findBlock(const Bytes& image, std::string_view name);
void appendBlock(Bytes& image, std::string_view name, std::string_view content);

// The process-wide file image (unit ExeMod).
class ExeMod {
 public:
  ExeMod(platform::FileSystem& files, ustr ownExePath) : files_(files), ownExe_(std::move(ownExePath)) {}

  // Replaces the image by the file's whole content; false when it cannot be read.
  bool loadFileImage(uview path);
  std::optional<Bytes> extractBlock(std::string_view name);
  void appendBlock(std::string_view name, std::string_view content);
  bool appendFileAsBlock(std::string_view name, uview path);
  // Makes the executable's folder the current directory and writes the image. Returns the system's
  // error text, empty on success.
  ustr saveImage(uview path);

  const Bytes& image() const { return image_; }

 private:
  void ensureLoaded();
  platform::FileSystem& files_;
  ustr ownExe_;
  Bytes image_;
};

}  // namespace cx::host
