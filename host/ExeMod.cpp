/*
 * Builds, finds and appends the marked blocks of the script container on an in-memory file image.
 * Markers are upper-cased from lower-case names, and findBlock searches for the first opening
 * marker and the first closing marker anywhere in the image. ExeMod holds one image, filled from
 * its own executable on first use unless loadFileImage set it first; saveImage writes it out from
 * the executable's folder.
 */
#include "host/ExeMod.h"

#include "core/paths.h"

namespace cx::host {

// Only ASCII a-z are upper-cased; other bytes pass unchanged.
static std::string upperMarker(std::string_view prefix, std::string_view name) {
  std::string m;
  m.reserve(prefix.size() + name.size());
  for (char c : prefix) m.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
  for (char c : name) m.push_back(c >= 'a' && c <= 'z' ? char(c - 32) : c);
  return m;
}

// openMarker("script1") gives "SO!#SCRIPT1".
std::string openMarker(std::string_view name) { return upperMarker("so!#", name); }
std::string closeMarker(std::string_view name) { return upperMarker("eo!#", name); }

// The closing marker is searched from the image start, not after the opening one, so a closing
// marker placed earlier yields empty content.
std::optional<Bytes> findBlock(const Bytes& image, std::string_view name) {
  const std::string open = openMarker(name);
  size_t start = image.find(open);
  if (start == Bytes::npos) return std::nullopt;
  start += open.size();
  size_t end = image.find(closeMarker(name));
  // A missing closing marker still gives a value, an empty one; only a missing opening marker
  // gives nullopt.
  if (end == Bytes::npos || end < start) return Bytes();
  return image.substr(start, end - start);
}

void appendBlock(Bytes& image, std::string_view name, std::string_view content) {
  image += openMarker(name);
  image += content;
  image += closeMarker(name);
}

bool ExeMod::loadFileImage(uview path) {
  auto bytes = files_.readAll(path);
  if (!bytes) return false;
  image_ = std::move(*bytes);
  return true;
}

// An empty image counts as not loaded, so a failed load is retried on the next call.
void ExeMod::ensureLoaded() {
  if (image_.empty()) loadFileImage(ownExe_);
}

std::optional<Bytes> ExeMod::extractBlock(std::string_view name) {
  ensureLoaded();
  return findBlock(image_, name);
}

void ExeMod::appendBlock(std::string_view name, std::string_view content) {
  ensureLoaded();
  host::appendBlock(image_, name, content);
}

// False when the file cannot be read; the image is then untouched.
bool ExeMod::appendFileAsBlock(std::string_view name, uview path) {
  auto bytes = files_.readAll(path);
  if (!bytes) return false;
  appendBlock(name, *bytes);
  return true;
}

// The current directory is set to the folder of the executable this object was given, so a
// relative path is written there.
ustr ExeMod::saveImage(uview path) {
  files_.setCurrentDir(extractFileDir(ownExe_));
  return files_.writeAll(path, image_);
}

}  // namespace cx::host
