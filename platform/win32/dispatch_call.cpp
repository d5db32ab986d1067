/*
 * Wraps late-bound automation calls. Variant owns a VARIANT and clears it when destroyed or
 * replaced; Dispatch owns one IDispatch reference and releases it. invoke looks up a member and
 * its named arguments in one request, reverses the arguments into the order IDispatch expects, and
 * turns a failure into text. call, object and put are thin front ends over invoke, and every
 * invoke records its result code in last_. createObject joins the thread to an apartment, then
 * creates the object from its registered name.
 */
#include "platform/win32/dispatch_call.h"

#include <vector>

#include "platform/win32/win32_util.h"

namespace cx::platform::win32 {

Variant::Variant(uview text) {
  VariantInit(&v);
  v.vt = VT_BSTR;
  // The BSTR is built from the exact length, so embedded zeros are kept and an empty view gives an
  // empty string.
  v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()));
}

Variant::Variant(int32_t n) {
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = n;
}

Variant::Variant(bool b) {
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

// The current value is cleared before the other's is taken over. The source is reset to empty, so
// nothing is freed twice.
Variant& Variant::operator=(Variant&& o) noexcept {
  if (this != &o) {
    VariantClear(&v);
    v = o.v;
    VariantInit(&o.v);
  }
  return *this;
}

// On failure the text stays empty and false is returned.
bool variantText(const VARIANT& value, ustr& text) {
  text.clear();
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return true;
  VARIANT s;
  VariantInit(&s);
  const HRESULT hr = VariantChangeTypeEx(&s, const_cast<VARIANT*>(&value), LOCALE_USER_DEFAULT, VARIANT_ALPHABOOL, VT_BSTR);
  if (SUCCEEDED(hr) && s.bstrVal) text = U16(s.bstrVal, SysStringLen(s.bstrVal));
  VariantClear(&s);
  return SUCCEEDED(hr);
}

Dispatch& Dispatch::operator=(Dispatch&& o) noexcept {
  if (this != &o) {
    reset();
    p_ = std::exchange(o.p_, nullptr);
  }
  return *this;
}

void Dispatch::reset() {
  if (p_) p_->Release();
  p_ = nullptr;
}

namespace {

// When the object raised an exception, its own description wins. Otherwise its scode replaces the
// generic code, and the system's message for that code is used, or the code in eight hex digits
// when the system has none.
ustr failureText(HRESULT hr, EXCEPINFO& info) {
  if (hr == DISP_E_EXCEPTION) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    if (info.bstrDescription && SysStringLen(info.bstrDescription))
      return U16(info.bstrDescription, SysStringLen(info.bstrDescription));
    if (info.scode) hr = info.scode;
  }
  ustr m = systemMessage(DWORD(hr));
  if (m.empty()) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(hr));
    m = u"Automation error 0x" + fromUtf8(hex);
  }
  return m;
}

}  // namespace

bool Dispatch::invoke(const wchar_t* member, WORD flags, const VARIANT* const* args, size_t count,
                      const wchar_t* const* names, size_t named, Variant* result, ustr& error) const {
  if (!p_) {
    last_ = E_POINTER;
    error = u"The object is not available";
    return false;
  }
  // The member's id, then the ids of its named arguments in the same request.
  std::vector<LPOLESTR> all{const_cast<LPOLESTR>(member)};
  for (size_t i = 0; i < named; ++i) all.push_back(const_cast<LPOLESTR>(names[i]));
  std::vector<DISPID> ids(all.size());
  HRESULT hr = p_->GetIDsOfNames(IID_NULL, all.data(), UINT(all.size()), LOCALE_USER_DEFAULT, ids.data());
  if (FAILED(hr)) {
    last_ = hr;
    error = u"Unknown name " + U16(member);
    return false;
  }
  // Arguments go in reverse order; the named ones first in that reversed list.
  std::vector<VARIANT> list(count);
  // Arguments (a, b, c) become the list [c, b, a], so named arguments, which the caller passes
  // last, come first. namedIds is built from ids in reverse to match.
  for (size_t i = 0; i < count; ++i) list[count - 1 - i] = *args[i];
  std::vector<DISPID> namedIds;
  // A property put names its one argument DISPID_PROPERTYPUT, as IDispatch requires.
  if (flags & DISPATCH_PROPERTYPUT) {
    namedIds.push_back(DISPID_PROPERTYPUT);
  } else {
    for (size_t i = named; i > 0; --i) namedIds.push_back(ids[i]);
  }
  DISPPARAMS params{list.data(), namedIds.data(), UINT(count), UINT(namedIds.size())};
  EXCEPINFO info{};
  Variant out;
  // The list holds plain copies of the caller's variants and is never cleared here. The result
  // goes into a local Variant and replaces *result only on success.
  hr = p_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result ? &out.v : nullptr, &info, nullptr);
  last_ = hr;
  if (FAILED(hr)) error = failureText(hr, info);
  // The exception strings are freed on both paths; failureText has already copied any description
  // it used.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  if (FAILED(hr)) return false;
  if (result) *result = std::move(out);
  return true;
}

bool Dispatch::call(const wchar_t* member, std::initializer_list<const VARIANT*> args, Variant* result, ustr& error,
                    std::initializer_list<const wchar_t*> names) const {
  return invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args.begin(), args.size(), names.begin(),
                names.size(), result, error);
}

bool Dispatch::object(const wchar_t* member, std::initializer_list<const VARIANT*> args, Dispatch& out,
                      ustr& error) const {
  Variant r;
  if (!call(member, args, &r, error)) return false;
  if (r.v.vt != VT_DISPATCH || !r.v.pdispVal) {
    error = U16(member) + u" did not give an object";
    return false;
  }
  // The reference moves out of the result, and the variant is marked empty so that its destructor
  // does not release it a second time.
  out = Dispatch(std::exchange(r.v.pdispVal, nullptr));
  r.v.vt = VT_EMPTY;
  return true;
}

bool Dispatch::put(const wchar_t* member, const VARIANT& value, ustr& error) const {
  const VARIANT* args[] = {&value};
  return invoke(member, DISPATCH_PROPERTYPUT, args, 1, nullptr, 0, nullptr, error);
}

bool createObject(const wchar_t* progId, Dispatch& out, ustr& error) {
  // RPC_E_CHANGED_MODE means the thread already belongs to a different apartment type; object
  // creation still goes ahead.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
    error = systemMessage(DWORD(init));
    return false;
  }
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(progId, &clsid);
  IDispatch* d = nullptr;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d));
  if (FAILED(hr) || !d) {
    error = U16(progId) + u" cannot be created: " + systemMessage(DWORD(hr));
    return false;
  }
  out = Dispatch(d);
  return true;
}

}  // namespace cx::platform::win32
