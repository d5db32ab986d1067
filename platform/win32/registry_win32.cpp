// The registry through the advapi32 functions.
#include <windows.h>

#include "platform/registry.h"
#include "platform/win32/win32_util.h"

namespace cx::platform {

namespace {

using win32::U16;
using win32::W;

// Any value outside the enum gives a null key.
HKEY rootKey(RegRoot root) {
  switch (root) {
    case RegRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegRoot::Users:
      return HKEY_USERS;
    case RegRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case RegRoot::DynData:
      return HKEY_DYN_DATA;
  }
  return nullptr;
}

// Without view64 the default view for this build's bitness is used.
REGSAM access(REGSAM wanted, bool view64) {
  return wanted | (view64 ? KEY_WOW64_64KEY : 0);
}

bool hasNul(uview text) {
  return text.find(u'\0') != uview::npos;
}

// A path written with a leading "\" is meant from the root.
ustr keyPath(uview path) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  // For example "\\Software\\X" becomes "Software\\X".
  return ustr(path);
}

// Owns one open key and closes it when it goes out of scope; copying is disabled so the handle is
// closed exactly once.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (h) RegCloseKey(h);
  }
  // A name with a NUL is never passed on: the system would read only its first part.
  bool open(HKEY parent, uview path, REGSAM sam) {
    if (hasNul(path)) return false;
    const ustr p = keyPath(path);
    return RegOpenKeyExW(parent, W(p), 0, sam, &h) == ERROR_SUCCESS;
  }
  bool create(HKEY parent, uview path, REGSAM sam) {
    if (hasNul(path)) return false;
    const ustr p = keyPath(path);
    return RegCreateKeyExW(parent, W(p), 0, nullptr, 0, sam, nullptr, &h, nullptr) == ERROR_SUCCESS;
  }
  HKEY h = nullptr;
};

std::vector<ustr> childNames(HKEY key) {
  std::vector<ustr> names;
  wchar_t name[256];  // a key name holds at most 255 characters
  for (DWORD i = 0;; ++i) {
    DWORD len = 256;
    const LONG r = RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
    // A name that does not fit (ERROR_MORE_DATA) is skipped and enumeration goes on with the next
    // index; any other error ends the list.
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS)
      names.push_back(U16(name, len));
    else if (r != ERROR_MORE_DATA)
      break;
  }
  return names;
}

// Deletes the subkeys first: a key with subkeys cannot be deleted. Each level is opened in the view
// asked for, so a 64-bit tree is never mixed with its 32-bit twin.
bool deleteTree(HKEY parent, const ustr& path, REGSAM view) {
  {
    Key k;
    if (!k.open(parent, path, access(KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | DELETE, view))) return false;
    // A child that cannot be deleted is not reported here; it stays behind and makes the delete of
    // this key fail.
    for (const ustr& child : childNames(k.h)) deleteTree(k.h, child, view);
  }
  // The block above has already closed the handle on this key before it is deleted.
  return RegDeleteKeyExW(parent, W(path), view, 0) == ERROR_SUCCESS;
}

class WinRegistry : public Registry {
 public:
  bool supported() override { return true; }

  std::optional<RegValue> readValue(RegRoot root, uview path, uview name, bool view64) override {
    Key k;
    // A NUL in the value name is refused just like one in the path.
    if (hasNul(name) || !k.open(rootKey(root), path, access(KEY_QUERY_VALUE, view64))) return std::nullopt;
    const ustr n(name);
    DWORD type = 0, size = 0;
    std::string data;
    // The first call only asks for the size; a value that grew meanwhile answers ERROR_MORE_DATA
    // with the new size and is read again.
    LONG r = RegQueryValueExW(k.h, W(n), nullptr, &type, nullptr, &size);
    while (r == ERROR_SUCCESS || r == ERROR_MORE_DATA) {
      data.resize(size);
      r = RegQueryValueExW(k.h, W(n), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      if (r == ERROR_SUCCESS) break;
    }
    if (r != ERROR_SUCCESS) return std::nullopt;
    // size now holds the bytes actually read, which may be fewer than were allocated.
    data.resize(size);
    RegValue v;
    switch (type) {
      case REG_SZ:
      case REG_EXPAND_SZ: {
        v.type = type == REG_SZ ? RegType::String : RegType::ExpandString;
        // UTF-16 text: 12 bytes give 6 characters and an odd last byte is dropped; the text then
        // ends at the first NUL.
        v.text.resize(data.size() / 2);
        memcpy(v.text.data(), data.data(), v.text.size() * 2);
        const size_t nul = v.text.find(u'\0');
        if (nul != ustr::npos) v.text.resize(nul);
        break;
      }
      case REG_DWORD:
        // Data shorter than 4 bytes leaves the type as RegValue starts it.
        if (data.size() >= 4) {
          v.type = RegType::Dword;
          memcpy(&v.dword, data.data(), 4);
        }
        break;
      case REG_BINARY:
        v.type = RegType::Binary;
        v.bytes = std::move(data);
        break;
      // Other types return a RegValue whose type and data are left as constructed.
      default:
        break;
    }
    return v;
  }

  bool writeString(RegRoot root, uview path, uview name, uview value, bool view64) override {
    const ustr text(value);
    // The size includes the terminating zero: "abc" is written as (3 + 1) * 2 = 8 bytes.
    return setValue(root, path, name, REG_SZ, text.c_str(), DWORD((text.size() + 1) * 2), view64);
  }

  bool writeDword(RegRoot root, uview path, uview name, uint32_t value, bool view64) override {
    const DWORD d = value;
    return setValue(root, path, name, REG_DWORD, &d, sizeof d, view64);
  }

  bool deleteKeyTree(RegRoot root, uview path, bool view64) override {
    // An empty path would name the root itself: a root is never emptied.
    const ustr p = keyPath(path);
    if (p.empty() || hasNul(p) || p.find_first_not_of(u'\\') == ustr::npos) return false;
    // Only the view flag is passed down, since deleteTree adds it to every access it asks for.
    return deleteTree(rootKey(root), p, view64 ? KEY_WOW64_64KEY : 0);
  }

  bool deleteValue(RegRoot root, uview path, uview name, bool view64) override {
    Key k;
    if (hasNul(name) || !k.open(rootKey(root), path, access(KEY_SET_VALUE, view64))) return false;
    const ustr n(name);
    return RegDeleteValueW(k.h, W(n)) == ERROR_SUCCESS;
  }

  std::optional<std::vector<ustr>> subkeyNames(RegRoot root, uview path, bool view64) override {
    Key k;
    if (!k.open(rootKey(root), path, access(KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, view64))) return std::nullopt;
    return childNames(k.h);
  }

  std::optional<std::vector<ustr>> valueNames(RegRoot root, uview path, bool view64) override {
    Key k;
    if (!k.open(rootKey(root), path, access(KEY_QUERY_VALUE, view64))) return std::nullopt;
    DWORD maxLen = 0;
    if (RegQueryInfoKeyW(k.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      return std::nullopt;
    // maxLen is the longest name without its terminating zero; two more units leave room for it.
    std::vector<wchar_t> name(maxLen + 2);
    std::vector<ustr> names;
    for (DWORD i = 0;; ++i) {
      DWORD len = DWORD(name.size());
      const LONG r = RegEnumValueW(k.h, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r == ERROR_MORE_DATA) {  // a value added meanwhile with a longer name
        name.resize(name.size() * 2);
        // The decrement cancels the loop's increment, so the same index is read again with the
        // doubled buffer.
        --i;
        continue;
      }
      if (r != ERROR_SUCCESS) break;
      names.push_back(U16(name.data(), len));
    }
    return names;
  }

 private:
  bool setValue(RegRoot root, uview path, uview name, DWORD type, const void* data, DWORD size, bool view64) {
    Key k;
    // create makes any missing keys along the path, so a write can start a new branch.
    if (hasNul(name) || !k.create(rootKey(root), path, access(KEY_SET_VALUE, view64))) return false;
    const ustr n(name);
    return RegSetValueExW(k.h, W(n), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  }
};

}  // namespace

Registry& systemRegistry() {
  static WinRegistry registry;
  return registry;
}

}  // namespace cx::platform
