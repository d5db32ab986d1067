// The registry commands: reading, writing and deleting values and key trees, listing keys and values.
// Failures of the registry are not reported: a key that cannot be opened reads as empty and leaves
// writes, deletions and listings without effect.
#include <optional>

#include "interp/errors.h"
#include "interp/run_context.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "system/file_support.h"
#include "system/settings_handlers.h"
#include "vars/numconv.h"
#include "vars/params.h"

namespace cx::system {

namespace {

using platform::RegRoot;
using vars::resolveParam;
using vars::takeParam;

// Root names are matched exactly, letter case included.
std::optional<RegRoot> rootNamed(uview name) {
  static const struct {
    uview name;
    RegRoot root;
  } roots[] = {
      {u"HKEY_CURRENT_USER", RegRoot::CurrentUser},     {u"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot},
      {u"HKEY_LOCAL_MACHINE", RegRoot::LocalMachine},   {u"HKEY_USERS", RegRoot::Users},
      {u"HKEY_CURRENT_CONFIG", RegRoot::CurrentConfig}, {u"HKEY_DYN_DATA", RegRoot::DynData},
  };
  for (const auto& r : roots)
    if (r.name == name) return r.root;
  return std::nullopt;
}

// The service, or nothing after reporting that this system has no registry.
platform::Registry* registryOf(RunContext& ctx) {
  platform::Registry* r = ctx.os().registry;
  if (r && r->supported()) return r;
  interp::reportUnsupported(ctx, u"The registry");
  return nullptr;
}

bool view64(RunContext& ctx) {
  return switchOn(ctx, u"%REG_64%");
}

// A value written as a number becomes a 32-bit number when it is an integer that fits in 32 bits
// (signed or unsigned). A larger integer would lose its high bits, so it is stored as a string.
bool dwordOf(uview t, uint32_t& out) {
  vars::IntegerText n;
  if (!vars::parseIntegerText(t, n) || n.magnitude > 0xFFFFFFFFull) return false;
  if (n.negative && n.magnitude > 0x80000000ull) return false;
  out = n.negative ? uint32_t(0 - n.magnitude) : uint32_t(n.magnitude);
  return true;
}

ustr valueText(const platform::RegValue& v) {
  switch (v.type) {
    case platform::RegType::String:
    case platform::RegType::ExpandString:
      return v.text;
    case platform::RegType::Dword:
      return toDecimal(int64_t(int32_t(v.dword)));
    case platform::RegType::Binary: {
      static const char16_t hex[] = u"0123456789ABCDEF";
      ustr out;
      const size_t n = v.bytes.size() < 255 ? v.bytes.size() : 255;
      for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(v.bytes[i]);
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
      }
      return out;
    }
    case platform::RegType::Other:
      break;
  }
  return ustr();
}

ustr withoutTrailingSeparators(ustr path) {
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

// What every registry command begins with: the root and the key path. Empty (after reporting) when
// this system has no registry; without a root when the name is none of the six (nothing is done).
struct KeyAt {
  platform::Registry* reg = nullptr;
  std::optional<RegRoot> root;
  ustr path;
  bool v64 = false;
  explicit operator bool() const { return reg && root; }
};

// pathIsRest: the key path is all that follows the root (commas included).
KeyAt keyAt(RunContext& ctx, uview& p, bool pathIsRest = false) {
  KeyAt k;
  const ustr rootName = resolveParam(ctx, takeParam(p));
  if (pathIsRest) {
    k.path = resolveParam(ctx, p);
    p = uview();
  } else {
    k.path = resolveParam(ctx, takeParam(p));
  }
  k.reg = registryOf(ctx);
  if (!k.reg) return k;
  // The system reads a name only up to a NUL: the shortened name would be another key (or the root).
  if (k.path.find(u'\0') != ustr::npos) {
    interp::performError(ctx, u"Invalid registry key path: it holds a NUL character.");
    k.reg = nullptr;
    return k;
  }
  k.root = rootNamed(rootName);
  k.v64 = view64(ctx);
  return k;
}

// A value name with a NUL would name another value: refused like a key path with one.
bool validValueName(RunContext& ctx, uview name) {
  if (name.find(u'\0') == uview::npos) return true;
  interp::performError(ctx, u"Invalid registry value name: it holds a NUL character.");
  return false;
}

void cxRegReadKey(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p);
  if (!k.reg) return;
  const ustr name = resolveParam(ctx, takeParam(p));
  const ustr var = takeParam(p);
  if (!validValueName(ctx, name)) return;
  ustr text;
  if (k) {
    if (auto v = k.reg->readValue(*k.root, k.path, name, k.v64)) text = valueText(*v);
  }
  storeResult(ctx, var, text);
}

void cxRegWriteKey(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p);
  if (!k) return;
  const ustr name = resolveParam(ctx, takeParam(p));
  const ustr value = resolveParam(ctx, p);
  if (!validValueName(ctx, name)) return;
  uint32_t d = 0;
  if (!switchOn(ctx, u"%REG_INTASSTR%") && dwordOf(value, d))
    k.reg->writeDword(*k.root, k.path, name, d, k.v64);
  else
    k.reg->writeString(*k.root, k.path, name, value, k.v64);
}

void cxRegDelKey(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p, true);
  if (k) k.reg->deleteKeyTree(*k.root, k.path, k.v64);
}

void cxRegDelVal(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p);
  if (!k) return;
  const ustr name = resolveParam(ctx, p);
  if (validValueName(ctx, name)) k.reg->deleteValue(*k.root, k.path, name, k.v64);
}

// The registry nests keys at most 512 deep; a deeper walk can only be going round a link.
constexpr int kMaxKeyDepth = 512;

void listSubkeys(platform::Registry& reg, RegRoot root, const ustr& path, bool v64, int depth, ustr& out) {
  if (depth >= kMaxKeyDepth) return;
  const auto names = reg.subkeyNames(root, path, v64);
  if (!names) return;
  for (const ustr& name : *names) {
    const ustr line = path + u"\\" + name;
    out += line + u"\r\n";
    listSubkeys(reg, root, line, v64, depth + 1, out);
  }
}

void cxRegEnumKeys(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p);
  if (!k.reg) return;
  ustr out;
  if (k) listSubkeys(*k.reg, *k.root, withoutTrailingSeparators(k.path), k.v64, 0, out);
  storeResult(ctx, takeParam(p), out);
}

void cxRegEnumVals(RunContext& ctx, const ustr& params) {
  uview p = params;
  const KeyAt k = keyAt(ctx, p);
  if (!k.reg) return;
  ustr out;
  if (k) {
    if (auto names = k.reg->valueNames(*k.root, k.path, k.v64))
      for (const ustr& name : *names) out += name + u"\r\n";
  }
  storeResult(ctx, takeParam(p), out);
}

}  // namespace

std::span<const interp::HandlerEntry> registryHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxRegReadKey", cxRegReadKey}, {"cxRegWriteKey", cxRegWriteKey}, {"cxRegDelKey", cxRegDelKey},
      {"cxRegDelVal", cxRegDelVal},   {"cxRegEnumKeys", cxRegEnumKeys}, {"cxRegEnumVals", cxRegEnumVals},
  };
  return rows;
}

}  // namespace cx::system
