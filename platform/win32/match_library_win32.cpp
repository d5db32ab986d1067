// The external image-matching library through LoadLibrary: loaded for one call, then freed.
#include <windows.h>

#include "platform/guarded_call.h"
#include "platform/match_library.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using FindMatchFn = int32_t(WINAPI*)(const char* haystack, const char* needle, double tolerance, const char* token);

class WinMatchLibrary : public MatchLibrary {
 public:
  MatchCall findMatch(uview library, const std::string& haystack, const std::string& needle, double tolerance,
                      const std::string& token) override {
    MatchCall out;
    const std::wstring name(library.begin(), library.end());
    HMODULE module = LoadLibraryW(name.c_str());
    if (!module) return out;
    auto fn = reinterpret_cast<FindMatchFn>(reinterpret_cast<void*>(GetProcAddress(module, "FindMatch")));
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
    if (out.status != MatchCall::Status::Faulted) FreeLibrary(module);
    return out;
  }
};

}  // namespace

MatchLibrary& systemMatchLibrary() {
  static WinMatchLibrary m;
  return m;
}

}  // namespace cx::platform
