// The process environment through setenv and getenv, as UTF-8; programs started later inherit it.
//
// Names are matched as Windows matches them, without regard to ASCII case, so that a script reads
// "Path" or "path" alike on every build: an exact match wins, otherwise the first variable whose
// name differs only in case is read (and set).
#include <cstdlib>

#include "platform/environment.h"

extern char** environ;

namespace cx::platform {

namespace {

// The name of the variable the given name reaches; nothing when none exists.
std::optional<std::string> existingName(const std::string& name) {
  if (std::getenv(name.c_str())) return name;
  const ustr wanted = fromUtf8(name);
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view n = entry.substr(0, eq);
    if (equalsNoCaseAscii(fromUtf8(n), wanted)) return std::string(n);
  }
  return std::nullopt;
}

class PosixEnvironment : public Environment {
 public:
  std::optional<ustr> get(uview name) override {
    if (!validName(name)) return std::nullopt;
    const auto n = existingName(toUtf8(name));
    if (!n) return std::nullopt;
    const char* v = std::getenv(n->c_str());
    if (!v) return std::nullopt;
    return fromUtf8(v);
  }
  bool set(uview name, uview value) override {
    if (!validName(name)) return false;
    const std::string wanted = toUtf8(name);
    const std::string n = existingName(wanted).value_or(wanted);
    return ::setenv(n.c_str(), toUtf8(value).c_str(), 1) == 0;
  }

 private:
  static bool validName(uview name) {
    return !name.empty() && name.find(u'=') == uview::npos && name.find(u'\0') == uview::npos;
  }
};

}  // namespace

Environment& systemEnvironment() {
  static PosixEnvironment environment;
  return environment;
}

}  // namespace cx::platform
