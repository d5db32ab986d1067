// The optional external image-matching library: loaded by file name at each use and released after
// the call, so that a library put in place while a script runs is picked up by its next search.
#pragma once
#include <cstdint>
#include <string>

#include "core/text.h"

namespace cx::platform {

struct MatchCall {
  enum class Status { Called, NotLoaded, NoExport, Faulted } status = Status::NotLoaded;
  int32_t value = 0;  // the export's answer when Called
};

class MatchLibrary {
 public:
  virtual ~MatchLibrary() = default;
  // Calls the library's FindMatch(haystack file, needle file, tolerance, caller token), the texts in
  // the ANSI code page.
  virtual MatchCall findMatch(uview library, const std::string& haystack, const std::string& needle, double tolerance,
                              const std::string& token) = 0;
};

}  // namespace cx::platform

namespace cx::platform {
MatchLibrary& systemMatchLibrary();
}  // namespace cx::platform
