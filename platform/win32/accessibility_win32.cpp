// IAccessible objects behind the accessibility commands. Every interface and variant obtained here is
// released here; texts cross as BSTRs freed at once.
#include "platform/win32/accessibility_win32.h"

#include <windows.h>

#include <oleacc.h>

#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

namespace {

// IAccessible's identifier, defined here: the import library's IID_IAccessible is a data import that
// a static link resolves to its thunk instead of the identifier.
const IID kAccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

VARIANT childVariant(int32_t id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// A BSTR result as text; nothing when the call failed.
template <class Call>
std::optional<ustr> bstrResult(Call&& call) {
  BSTR b = nullptr;
  if (FAILED(call(&b))) return std::nullopt;
  ustr out = b ? U16(b, SysStringLen(b)) : ustr();
  SysFreeString(b);
  return out;
}

class WinAccessible : public AccessibleObject {
 public:
  explicit WinAccessible(IAccessible* a) : acc_(a) {}
  ~WinAccessible() override { acc_->Release(); }
  WinAccessible(const WinAccessible&) = delete;
  WinAccessible& operator=(const WinAccessible&) = delete;

  std::optional<int> childCount() override {
    long n = 0;
    if (FAILED(acc_->get_accChildCount(&n))) return std::nullopt;
    return int(n);
  }

  std::optional<std::vector<Child>> children(int count) override {
    std::vector<VARIANT> got(static_cast<size_t>(count));
    LONG obtained = 0;
    if (FAILED(AccessibleChildren(acc_, 0, count, got.data(), &obtained))) return std::nullopt;
    std::vector<Child> out;
    for (LONG i = 0; i < obtained && i < count; ++i) {
      VARIANT& v = got[size_t(i)];
      Child c;
      if (v.vt == VT_DISPATCH) {
        c.isObject = true;
        IAccessible* child = nullptr;
        if (v.pdispVal && SUCCEEDED(v.pdispVal->QueryInterface(kAccessibleIid, reinterpret_cast<void**>(&child))) && child)
          c.object = std::make_unique<WinAccessible>(child);
        out.push_back(std::move(c));
      } else if (v.vt == VT_I4) {
        c.id = v.lVal;
        out.push_back(std::move(c));
      }
      VariantClear(&v);
    }
    return out;
  }

  std::optional<AccessibleLocation> location(int32_t id) override {
    long l = 0, t = 0, w = 0, h = 0;
    if (FAILED(acc_->accLocation(&l, &t, &w, &h, childVariant(id)))) return std::nullopt;
    return AccessibleLocation{int(l), int(t), int(w), int(h)};
  }
  std::optional<ustr> name(int32_t id) override {
    return bstrResult([&](BSTR* b) { return acc_->get_accName(childVariant(id), b); });
  }
  std::optional<ustr> value(int32_t id) override {
    return bstrResult([&](BSTR* b) { return acc_->get_accValue(childVariant(id), b); });
  }
  void doDefaultAction(int32_t id) override { acc_->accDoDefaultAction(childVariant(id)); }
  void select(int32_t id, int flags) override { acc_->accSelect(flags, childVariant(id)); }
  void setValue(int32_t id, uview value) override {
    const ustr v(value);
    BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(v.data()), UINT(v.size()));
    acc_->put_accValue(childVariant(id), b);
    SysFreeString(b);
  }

 private:
  IAccessible* acc_;
};

}  // namespace

std::unique_ptr<AccessibleObject> windowAccessible(WindowHandle h) {
  // The script thread stays in one apartment for the life of the process.
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(h)), DWORD(OBJID_WINDOW),
                                        kAccessibleIid, reinterpret_cast<void**>(&acc))) ||
      !acc)
    return nullptr;
  return std::make_unique<WinAccessible>(acc);
}

}  // namespace cx::platform::win32
