// The system registry: the six predefined roots, values of the types scripts use, key trees.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::platform {

enum class RegRoot { CurrentUser, ClassesRoot, LocalMachine, Users, CurrentConfig, DynData };

enum class RegType { String, ExpandString, Dword, Binary, Other };

struct RegValue {
  RegType type = RegType::Other;
  ustr text;           // String and ExpandString, as stored (not expanded)
  uint32_t dword = 0;  // Dword
  std::string bytes;   // Binary
};

// Key paths are relative to the root, parts separated by "\". view64 asks for the 64-bit view of the
// registry. Every call opens and closes what it needs; a key that cannot be opened is a failure.
class Registry {
 public:
  virtual ~Registry() = default;
  // False where the system has no registry; then every other call fails.
  virtual bool supported() = 0;
  // Nothing when the key or the value is missing.
  virtual std::optional<RegValue> readValue(RegRoot root, uview path, uview name, bool view64) = 0;
  // Open the key, creating it when missing, and set the value.
  virtual bool writeString(RegRoot root, uview path, uview name, uview value, bool view64) = 0;
  virtual bool writeDword(RegRoot root, uview path, uview name, uint32_t value, bool view64) = 0;
  // Deletes the key with all its subkeys and values.
  virtual bool deleteKeyTree(RegRoot root, uview path, bool view64) = 0;
  virtual bool deleteValue(RegRoot root, uview path, uview name, bool view64) = 0;
  // The names of the key's direct subkeys or of its values, in the order the registry reports them;
  // nothing when the key cannot be opened.
  virtual std::optional<std::vector<ustr>> subkeyNames(RegRoot root, uview path, bool view64) = 0;
  virtual std::optional<std::vector<ustr>> valueNames(RegRoot root, uview path, bool view64) = 0;
};

Registry& systemRegistry();

}  // namespace cx::platform
