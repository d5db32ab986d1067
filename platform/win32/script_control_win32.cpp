// The script control through its automation interface, members found by name.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/script_control.h"
#include "platform/win32/dispatch_call.h"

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

using win32::Dispatch;
using win32::Variant;

ustr fromWide(const wchar_t* text, size_t n) { return ustr(reinterpret_cast<const char16_t*>(text), n); }

// The value as text the way the script engine would write it (True/False for Booleans); empty when it
// has no text form.
ustr textOf(const Variant& value) {
  ustr out;
  win32::variantText(value.v, out);
  return out;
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
  explicit Win32ScriptControl(Dispatch d) : d_(std::move(d)) {}

  bool setLanguage(uview language) override {
    ustr error;
    return d_.put(L"Language", Variant(language).v, error);
  }
  void setTimeout(int32_t ms) override {
    ustr error;
    d_.put(L"Timeout", Variant(ms).v, error);
  }
  bool addCode(uview code) override {
    Variant v(code);
    ustr error;
    return succeeded(d_.call(L"AddCode", {&v.v}, nullptr, error));
  }
  bool run(uview procedure, const std::vector<ustr>& arguments) override {
    // Run takes its arguments as one array of variants. Through IDispatch that array is a "vararg"
    // parameter, which Wine's type library dispatch refuses (bad parameter count) as soon as there is
    // an argument; the control's own interface takes the array directly everywhere.
    IScriptControlRun* sc = nullptr;
    if (FAILED(d_.get()->QueryInterface(kIID_IScriptControl, reinterpret_cast<void**>(&sc))) || !sc) return false;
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
    if (FAILED(hr)) lastFailure_ = hr;
    return SUCCEEDED(hr);
  }
  std::optional<ustr> eval(uview expression) override {
    Variant e(expression);
    Variant result;
    ustr error;
    if (!succeeded(d_.call(L"Eval", {&e.v}, &result, error))) return std::nullopt;
    return textOf(result);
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
  bool succeeded(bool ok) {
    if (!ok) lastFailure_ = d_.lastResult();
    return ok;
  }

  Error readErrorObject() {
    Error e;
    Dispatch err;
    ustr error;
    if (!d_.object(L"Error", {}, err, error)) return e;
    auto prop = [&](const wchar_t* name) {
      Variant v;
      err.call(name, {}, &v, error);
      return textOf(v);
    };
    auto number = [&](const wchar_t* name) {
      Variant v;
      int64_t n = 0;
      if (err.call(name, {}, &v, error)) {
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
    err.call(L"Clear", {}, nullptr, error);
    return e;
  }

  Dispatch d_;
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
  return std::make_unique<Win32ScriptControl>(Dispatch(d));
}

}  // namespace cx::platform
