// The script control through its automation interface, members found by name.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/script_control.h"

namespace cx::platform {

namespace {

std::wstring wide(uview text) { return std::wstring(text.begin(), text.end()); }
ustr fromWide(const wchar_t* text, size_t n) { return ustr(reinterpret_cast<const char16_t*>(text), n); }

struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  explicit Variant(uview text) {
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size()));
  }
  explicit Variant(int32_t n) {
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
  }
  ~Variant() { VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

// The value as text the way the script engine would write it (True/False for Booleans).
ustr textOf(VARIANT& value) {
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  VARIANT s;
  VariantInit(&s);
  ustr out;
  if (SUCCEEDED(VariantChangeType(&s, &value, VARIANT_ALPHABOOL, VT_BSTR)) && s.bstrVal)
    out = fromWide(s.bstrVal, SysStringLen(s.bstrVal));
  VariantClear(&s);
  return out;
}

HRESULT invoke(IDispatch* d, const wchar_t* name, WORD flags, VARIANT* args, UINT count, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  HRESULT hr = d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS params{args, nullptr, count, 0};
  DISPID put = DISPID_PROPERTYPUT;
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  EXCEPINFO info{};
  hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, nullptr);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  return hr;
}

class Win32ScriptControl : public ScriptControl {
 public:
  explicit Win32ScriptControl(IDispatch* d) : d_(d) {}
  ~Win32ScriptControl() override { d_->Release(); }

  bool setLanguage(uview language) override {
    Variant v(language);
    return SUCCEEDED(invoke(d_, L"Language", DISPATCH_PROPERTYPUT, &v.v, 1, nullptr));
  }
  void setTimeout(int32_t ms) override {
    Variant v(ms);
    invoke(d_, L"Timeout", DISPATCH_PROPERTYPUT, &v.v, 1, nullptr);
  }
  bool addCode(uview code) override {
    Variant v(code);
    return SUCCEEDED(invoke(d_, L"AddCode", DISPATCH_METHOD, &v.v, 1, nullptr));
  }
  bool run(uview procedure, const std::vector<ustr>& arguments) override {
    // Arguments go in reverse order; the procedure's name is the first.
    std::vector<VARIANT> args(arguments.size() + 1);
    for (auto& a : args) VariantInit(&a);
    auto bstr = [](VARIANT& a, uview t) {
      a.vt = VT_BSTR;
      a.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(t.data()), UINT(t.size()));
    };
    bstr(args.back(), procedure);
    for (size_t i = 0; i < arguments.size(); ++i) bstr(args[arguments.size() - 1 - i], arguments[i]);
    Variant result;
    const HRESULT hr = invoke(d_, L"Run", DISPATCH_METHOD, args.data(), UINT(args.size()), &result.v);
    for (auto& a : args) VariantClear(&a);
    return SUCCEEDED(hr);
  }
  std::optional<ustr> eval(uview expression) override {
    Variant e(expression);
    Variant result;
    if (FAILED(invoke(d_, L"Eval", DISPATCH_METHOD, &e.v, 1, &result.v))) return std::nullopt;
    return textOf(result.v);
  }
  Error takeError() override {
    Error e;
    Variant obj;
    if (FAILED(invoke(d_, L"Error", DISPATCH_PROPERTYGET, nullptr, 0, &obj.v)) || obj.v.vt != VT_DISPATCH ||
        !obj.v.pdispVal)
      return e;
    IDispatch* err = obj.v.pdispVal;
    auto prop = [&](const wchar_t* name) {
      Variant v;
      invoke(err, name, DISPATCH_PROPERTYGET, nullptr, 0, &v.v);
      return textOf(v.v);
    };
    auto number = [&](const wchar_t* name) {
      Variant v;
      int64_t n = 0;
      if (SUCCEEDED(invoke(err, name, DISPATCH_PROPERTYGET, nullptr, 0, &v.v))) {
        VARIANT i;
        VariantInit(&i);
        if (SUCCEEDED(VariantChangeType(&i, &v.v, 0, VT_I8))) n = i.llVal;
      }
      return n;
    };
    e.number = number(L"Number");
    e.source = prop(L"Source");
    e.description = prop(L"Description");
    e.line = int32_t(number(L"Line"));
    e.column = int32_t(number(L"Column"));
    invoke(err, L"Clear", DISPATCH_METHOD, nullptr, 0, nullptr);
    return e;
  }

 private:
  IDispatch* d_;
};

bool systemFileExists(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  std::wstring path = std::wstring(folder, n) + L"\\" + name;
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool scriptControlAvailable() {
  static const bool available =
      systemFileExists(L"msscript.ocx") && systemFileExists(L"vbscript.dll") && systemFileExists(L"scrrun.dll");
  return available;
}

std::unique_ptr<ScriptControl> createScriptControl() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) return nullptr;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"MSScriptControl.ScriptControl", &clsid))) return nullptr;
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
    return nullptr;
  return std::make_unique<Win32ScriptControl>(d);
}

}  // namespace cx::platform
