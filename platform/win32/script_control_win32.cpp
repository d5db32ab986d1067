// The script control through its automation interface, members found by name.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/script_control.h"

namespace cx::platform {

// The control's dual interface, declared up to Run: only Run is called through it. The other slots
// keep the layout of the interface (property get/put pairs, then the methods in their order). It is
// declared outside the unnamed namespace: a type only this file can see, with no class implementing it,
// lets the compiler treat the call as unreachable.
const IID kIID_IScriptControl = {0x0E59F1D3, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};
struct IScriptControlRun : public IDispatch {
  // Language, State, SitehWnd, Timeout, AllowUI, UseSafeSubset: get and put each.
  virtual HRESULT STDMETHODCALLTYPE slot7() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot8() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot9() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot10() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot11() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot12() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot13() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot14() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot15() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot16() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot17() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot18() = 0;
  // Modules, Error, CodeObject, Procedures, _AboutBox, AddObject, Reset, AddCode, Eval, ExecuteStatement.
  virtual HRESULT STDMETHODCALLTYPE slot19() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot20() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot21() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot22() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot23() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot24() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot25() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot26() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot27() = 0;
  virtual HRESULT STDMETHODCALLTYPE slot28() = 0;
  virtual HRESULT STDMETHODCALLTYPE Run(BSTR procedure, SAFEARRAY** parameters, VARIANT* result) = 0;
};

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

// The text of a failure that came without one: the dispatch failures a script engine returns, then
// whatever the system knows about the code.
ustr describeFailure(HRESULT hr) {
  switch (hr) {
    case DISP_E_DIVBYZERO: return u"Division by zero";
    case DISP_E_OVERFLOW: return u"Overflow";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch";
    case DISP_E_UNKNOWNNAME: return u"Unknown name";
    case DISP_E_MEMBERNOTFOUND: return u"Member not found";
    case DISP_E_BADPARAMCOUNT: return u"Wrong number of arguments";
    case DISP_E_PARAMNOTOPTIONAL: return u"Argument not optional";
    case DISP_E_BADINDEX: return u"Subscript out of range";
    default: break;
  }
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(hr), 0,
                                 text, ARRAYSIZE(text), nullptr);
  ustr out = fromWide(text, n);
  while (!out.empty() && (out.back() == u'\r' || out.back() == u'\n' || out.back() == u' ')) out.pop_back();
  return out;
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
    return succeeded(invoke(d_, L"AddCode", DISPATCH_METHOD, &v.v, 1, nullptr));
  }
  bool run(uview procedure, const std::vector<ustr>& arguments) override {
    // Run takes its arguments as one array of variants. Through IDispatch that array is a "vararg"
    // parameter, which Wine's type library dispatch refuses (bad parameter count) as soon as there is
    // an argument; the control's own interface takes the array directly everywhere.
    IScriptControlRun* sc = nullptr;
    if (FAILED(d_->QueryInterface(kIID_IScriptControl, reinterpret_cast<void**>(&sc))) || !sc) return false;
    SAFEARRAYBOUND bound{ULONG(arguments.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    HRESULT hr = array ? S_OK : E_OUTOFMEMORY;
    for (size_t i = 0; SUCCEEDED(hr) && i < arguments.size(); ++i) {
      Variant a(arguments[i]);
      LONG index = LONG(i);
      hr = SafeArrayPutElement(array, &index, &a.v);  // copies the variant
    }
    if (SUCCEEDED(hr)) {
      Variant name(procedure);
      Variant result;
      hr = sc->Run(name.v.bstrVal, &array, &result.v);
    }
    if (array) SafeArrayDestroy(array);
    sc->Release();
    return succeeded(hr);
  }
  std::optional<ustr> eval(uview expression) override {
    Variant e(expression);
    Variant result;
    if (!succeeded(invoke(d_, L"Eval", DISPATCH_METHOD, &e.v, 1, &result.v))) return std::nullopt;
    return textOf(result.v);
  }
  Error takeError() override {
    Error e = readErrorObject();
    // Some script engines fail a call without filling the error object (Wine's leaves division by zero
    // or an unknown procedure without number or text): the failed call's own result stands in.
    if (e.number == 0) e.number = int32_t(lastFailure_);
    if (e.description.empty() && e.number != 0) e.description = describeFailure(HRESULT(e.number));
    lastFailure_ = S_OK;
    return e;
  }

 private:
  bool succeeded(HRESULT hr) {
    if (FAILED(hr)) lastFailure_ = hr;
    return SUCCEEDED(hr);
  }

  Error readErrorObject() {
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

  IDispatch* d_;
  HRESULT lastFailure_ = S_OK;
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
