// The external image-matching library natively: a shared object of that name, loaded for one call.
#include <dlfcn.h>

#include "platform/guarded_call.h"
#include "platform/match_library.h"

namespace cx::platform {

namespace {

using FindMatchFn = int32_t (*)(const char* haystack, const char* needle, double tolerance, const char* token);

class DlMatchLibrary : public MatchLibrary {
 public:
  MatchCall findMatch(uview library, const std::string& haystack, const std::string& needle, double tolerance,
                      const std::string& token) override {
    MatchCall out;
    const std::string name = toUtf8(library);
    void* module = dlopen(name.find('/') == std::string::npos ? ("./" + name).c_str() : name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return out;
    auto fn = reinterpret_cast<FindMatchFn>(dlsym(module, "FindMatch"));
    if (!fn) {
      out.status = MatchCall::Status::NoExport;
    } else {
      // A crash inside the library fails this search only.
      int32_t value = 0;
      const bool faulted = callGuarded([&] { value = fn(haystack.c_str(), needle.c_str(), tolerance, token.c_str()); })
                               .has_value();
      out.status = faulted ? MatchCall::Status::Faulted : MatchCall::Status::Called;
      out.value = value;
    }
    // A library that faulted stays loaded: its unloading code could fault on the state it left.
    if (out.status != MatchCall::Status::Faulted) dlclose(module);
    return out;
  }
};

}  // namespace

MatchLibrary& systemMatchLibrary() {
  static DlMatchLibrary m;
  return m;
}

}  // namespace cx::platform
