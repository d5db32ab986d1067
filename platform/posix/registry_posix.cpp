// The native build has no registry: the commands report it through supported().
#include "platform/registry.h"

namespace cx::platform {

namespace {

// Every call returns at once without acting: reads and listings give nullopt, and writes and
// deletes give false, whatever root, path or flag is passed.
class NoRegistry : public Registry {
 public:
  // Reports the registry as absent, so the empty or false results of the other calls come from
  // that and not from the request itself.
  bool supported() override { return false; }
  std::optional<RegValue> readValue(RegRoot, uview, uview, bool) override { return std::nullopt; }
  bool writeString(RegRoot, uview, uview, uview, bool) override { return false; }
  bool writeDword(RegRoot, uview, uview, uint32_t, bool) override { return false; }
  bool deleteKeyTree(RegRoot, uview, bool) override { return false; }
  bool deleteValue(RegRoot, uview, uview, bool) override { return false; }
  std::optional<std::vector<ustr>> subkeyNames(RegRoot, uview, bool) override { return std::nullopt; }
  std::optional<std::vector<ustr>> valueNames(RegRoot, uview, bool) override { return std::nullopt; }
};

}  // namespace

// One instance for the whole process, made on the first call; it holds no state.
Registry& systemRegistry() {
  static NoRegistry registry;
  return registry;
}

}  // namespace cx::platform
