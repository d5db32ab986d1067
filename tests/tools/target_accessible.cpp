// The accessible tree the target program gives for a window marked with the item "accessible": Wine's
// standard objects report no children, so the tests walk a tree of our own. Positions are relative
// to the window's client area and reported in screen coordinates.
//
//   Toolbar (0,0 200x30)          object
//     Open (0,0 40x30)            simple element
//     Save (40,0 40x30)           simple element
//   Form (0,40 300x200)           object
//     Name = Ann (10,50 100x20)   object
//     Name = Bob (10,80 100x20)   object
//     Group (zero size)           object, not listed; its child is
//       Inner (5,5 10x10)         simple element
//   Status = Ready (0,250 300x20) simple element
//
// Default actions, selections and new values are logged: "acc default NAME", "acc select FLAGS NAME",
// "acc value NAME=VALUE".
#include "tests/tools/target_accessible.h"

#include <oleacc.h>

#include <map>
#include <string>
#include <vector>

#include <cwchar>

// One line of the target's log (target_app.cpp).
void targetLog(const wchar_t* line);

namespace {

// IAccessible's identifier, defined here: the import library's IID_IAccessible is a data import that
// a static link resolves to its thunk instead of the identifier.
const IID kAccessibleIid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

template <class... A>
void logf(const wchar_t* fmt, A... a) {
  wchar_t buf[400];
  swprintf(buf, 400, fmt, a...);
  targetLog(buf);
}

}  // namespace

namespace {

struct Element {
  std::wstring name, value;
  RECT r;  // left, top, width, height relative to the client area
  bool simple = false;
  std::vector<Element> kids;
};

class Node : public IAccessible {
 public:
  Node(HWND w, const Element& e) : w_(w), e_(e) {}
  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IDispatch || id == kAccessibleIid) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  // IDispatch: not offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
    *p = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override {
    *n = long(e_.kids.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT v, IDispatch** out) override {
    *out = nullptr;
    const Element* k = kid(v);
    if (!k) return E_INVALIDARG;
    if (k->simple) return S_FALSE;
    Node* n = new Node(w_, *k);
    *out = static_cast<IDispatch*>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT v, BSTR* out) override { return text(v, &Element::name, out); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT v, BSTR* out) override {
    const Element* e = self(v);
    if (!e || e->value.empty()) {
      *out = nullptr;
      return e ? S_FALSE : E_INVALIDARG;
    }
    return text(v, &Element::value, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override { return none(out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT* out) override {
    out->vt = VT_I4;
    out->lVal = ROLE_SYSTEM_CLIENT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT* out) override {
    out->vt = VT_I4;
    out->lVal = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return none(out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* out, VARIANT, long*) override { return none(out); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return none(out); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    out->vt = VT_EMPTY;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    out->vt = VT_EMPTY;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* out) override { return none(out); }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT v) override {
    const Element* e = self(v);
    if (!e) return E_INVALIDARG;
    logf(L"acc select %ld %ls", flags, e->name.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* l, long* t, long* w, long* h, VARIANT v) override {
    const Element* e = self(v);
    if (!e) return E_INVALIDARG;
    POINT o{0, 0};
    ClientToScreen(w_, &o);
    const bool empty = e->r.right == 0 && e->r.bottom == 0;
    *l = empty ? 0 : o.x + e->r.left;
    *t = empty ? 0 : o.y + e->r.top;
    *w = e->r.right;
    *h = e->r.bottom;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* out) override {
    out->vt = VT_EMPTY;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT* out) override {
    out->vt = VT_EMPTY;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT v) override {
    const Element* e = self(v);
    if (!e) return E_INVALIDARG;
    logf(L"acc default %ls", e->name.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT v, BSTR value) override {
    const Element* e = self(v);
    if (!e) return E_INVALIDARG;
    logf(L"acc value %ls=%ls", e->name.c_str(), value ? value : L"");
    return S_OK;
  }

 private:
  const Element* kid(const VARIANT& v) const {
    if (v.vt != VT_I4 || v.lVal < 1 || size_t(v.lVal) > e_.kids.size()) return nullptr;
    return &e_.kids[size_t(v.lVal - 1)];
  }
  const Element* self(const VARIANT& v) const {
    if (v.vt == VT_I4 && v.lVal == CHILDID_SELF) return &e_;
    const Element* k = kid(v);
    return k && k->simple ? k : nullptr;
  }
  HRESULT text(const VARIANT& v, std::wstring Element::*field, BSTR* out) const {
    const Element* e = self(v);
    *out = nullptr;
    if (!e) return E_INVALIDARG;
    *out = SysAllocString((e->*field).c_str());
    return S_OK;
  }
  static HRESULT none(BSTR* out) {
    *out = nullptr;
    return S_FALSE;
  }

  HWND w_;
  const Element& e_;
  ULONG refs_ = 1;
};

const Element& tree() {
  static const Element root = [] {
    Element r{L"Window", L"", {0, 0, 300, 270}};
    Element toolbar{L"Toolbar", L"", {0, 0, 200, 30}};
    toolbar.kids = {Element{L"Open", L"", {0, 0, 40, 30}, true}, Element{L"Save", L"", {40, 0, 40, 30}, true}};
    Element form{L"Form", L"", {0, 40, 300, 200}};
    Element group{L"Group", L"", {0, 0, 0, 0}};
    group.kids = {Element{L"Inner", L"", {5, 5, 10, 10}, true}};
    form.kids = {Element{L"Name", L"Ann", {10, 50, 100, 20}}, Element{L"Name", L"Bob", {10, 80, 100, 20}}, group};
    r.kids = {toolbar, form, Element{L"Status", L"Ready", {0, 250, 300, 20}, true}};
    return r;
  }();
  return root;
}

std::map<HWND, bool>& marked() {
  static std::map<HWND, bool> m;
  return m;
}

}  // namespace

void markAccessible(HWND window) {
  // LresultFromObject needs COM on the thread that answers.
  static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)com;
  marked()[window] = true;
}

LRESULT answerGetObject(HWND window, WPARAM w, LPARAM l) {
  if (!marked().count(window) || LONG(l) != LONG(OBJID_WINDOW)) return 0;
  Node* root = new Node(window, tree());
  const LRESULT r = LresultFromObject(kAccessibleIid, w, static_cast<IAccessible*>(root));
  root->Release();
  return r < 0 ? 0 : r;  // a failure comes as a negative error code; the default answer then stands
}
