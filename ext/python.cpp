// PYExecute (code PYE): Python code run in an installed Python runtime, loaded when the first Python
// command of the process runs, so that the program starts without one.
#include "interp/errors.h"
#include "interp/handlers.h"
#include "interp/run_context.h"
#include "platform/libraries.h"
#include "platform/python_runtime.h"
#include "vars/params.h"
#include "vars/store_ops.h"

namespace cx::ext {

using interp::RunContext;

namespace {

// The few entry points used, all in the runtime's stable interface (Python 3) or their Python 2
// counterparts.
struct PythonApi {
  using Obj = void*;
  void (*initializeEx)(int) = nullptr;
  int (*isInitialized)() = nullptr;
  Obj (*compile)(const char*, const char*, int) = nullptr;
  Obj (*evalCode)(Obj, Obj, Obj) = nullptr;
  Obj (*dictNew)() = nullptr;
  int (*dictSet)(Obj, const char*, Obj) = nullptr;
  Obj (*dictGet)(Obj, const char*) = nullptr;
  Obj (*builtins)() = nullptr;
  void (*decRef)(Obj) = nullptr;
  void (*errClear)() = nullptr;
  Obj (*fromString)(const char*) = nullptr;
  Obj (*toUtf8Bytes)(Obj) = nullptr;  // Python 3: str to bytes
  char* (*bytesData)(Obj) = nullptr;
  bool python2 = false;

  template <class F>
  bool bind(platform::LibraryHandle lib, F& f, uview name) {
    f = reinterpret_cast<F>(platform::librarySymbol(lib, name));
    return f != nullptr;
  }

  bool load(platform::LibraryHandle lib) {
    python2 = platform::librarySymbol(lib, u"PyString_FromString") != nullptr;
    bool ok = bind(lib, initializeEx, u"Py_InitializeEx") && bind(lib, isInitialized, u"Py_IsInitialized") &&
              bind(lib, compile, u"Py_CompileString") && bind(lib, evalCode, u"PyEval_EvalCode") &&
              bind(lib, dictNew, u"PyDict_New") && bind(lib, dictSet, u"PyDict_SetItemString") &&
              bind(lib, dictGet, u"PyDict_GetItemString") && bind(lib, builtins, u"PyEval_GetBuiltins") &&
              bind(lib, decRef, u"Py_DecRef") && bind(lib, errClear, u"PyErr_Clear");
    if (python2) {
      ok = ok && bind(lib, fromString, u"PyString_FromString") && bind(lib, bytesData, u"PyString_AsString");
    } else {
      ok = ok && bind(lib, fromString, u"PyUnicode_FromString") && bind(lib, toUtf8Bytes, u"PyUnicode_AsUTF8String") &&
           bind(lib, bytesData, u"PyBytes_AsString");
    }
    return ok;
  }

  std::string text(Obj o) {
    if (!o) return {};
    if (python2) {
      const char* s = bytesData(o);
      return s ? s : "";
    }
    Obj b = toUtf8Bytes(o);
    if (!b) {
      errClear();
      return {};
    }
    const char* s = bytesData(b);
    std::string out = s ? s : "";
    decRef(b);
    return out;
  }
};

// The engine is started once for the process and kept: starting it again after shutting it down is
// not reliable with extension modules.
PythonApi* engine() {
  static PythonApi api;
  static int state = 0;  // 0 not tried, 1 ready, -1 missing
  if (state == 0) {
    state = -1;
    for (const ustr& name : platform::pythonLibraryCandidates()) {
      const platform::LibraryHandle lib = platform::loadLibrary(name);
      if (!lib) continue;
      if (api.load(lib)) {
        if (!api.isInitialized()) api.initializeEx(0);
        state = 1;
        break;
      }
      platform::freeLibrary(lib);
    }
  }
  return state == 1 ? &api : nullptr;
}

// Runs the script's code with standard output collected and the error, if any, as the last line of
// the traceback; then reads the requested names as text.
constexpr const char* kDriver = R"PY(
import sys, traceback
class _CxOut(object):
    def __init__(self): self.parts = []
    def write(self, s): self.parts.append(s)
    def flush(self): pass
_cx_out = _CxOut()
_cx_saved = sys.stdout
sys.stdout = _cx_out
_cx_error = ''
try:
    exec(compile(_cx_code, '<script>', 'exec'), _cx_globals)
except BaseException:
    _cx_error = ''.join(traceback.format_exception_only(*sys.exc_info()[:2])).strip()
finally:
    sys.stdout = _cx_saved
_cx_output = ''.join(_cx_out.parts)
_cx_values = []
if not _cx_error:
    for _cx_name in _cx_names_text.split('\n')[:-1]:
        try:
            _cx_values.append(str(eval(_cx_name.strip(), _cx_globals)))
        except BaseException:
            _cx_values.append('')
)PY";

bool g_busy = false;

// Each line of the output followed by CR LF.
ustr outputLines(const std::string& utf8) {
  const ustr text = fromUtf8(utf8);
  ustr out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(u'\n', at);
    if (end == ustr::npos) end = text.size();
    uview line = uview(text).substr(at, end - at);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    out += line;
    out += u"\r\n";
    at = end + 1;
  }
  return out;
}

void cxPython(RunContext& ctx, const ustr& params) {
  const auto fields = vars::splitList(params);
  if (fields.size() < 2) return;
  PythonApi* py = engine();
  if (!py) {
    interp::performError(ctx, u"Python is not installed: no Python runtime library was found");
    return;
  }
  // A Python command inside an event handler that interrupted another runs on the same thread and the
  // same engine: nothing to wait for.
  const bool outer = !g_busy;
  g_busy = true;
  struct Busy {
    bool outer;
    ~Busy() {
      if (outer) g_busy = false;
    }
  } busy{outer};

  const std::string code = toUtf8(vars::resolveParam(ctx, fields[0]));
  using Obj = PythonApi::Obj;
  Obj globals = py->dictNew();
  Obj userGlobals = py->dictNew();
  py->dictSet(globals, "__builtins__", py->builtins());
  py->dictSet(userGlobals, "__builtins__", py->builtins());
  py->dictSet(userGlobals, "__name__", py->fromString("__main__"));
  Obj codeText = py->fromString(code.c_str());
  py->dictSet(globals, "_cx_code", codeText);
  py->dictSet(globals, "_cx_globals", userGlobals);
  // The names to read back, one a line (handed over as data, never as code).
  std::string names;
  for (size_t i = 2; i < fields.size(); ++i) names += toUtf8(fields[i]) + "\n";
  Obj nameText = py->fromString(names.c_str());
  py->dictSet(globals, "_cx_names_text", nameText);

  Obj driver = py->compile(kDriver, "<driver>", 257 /* file input */);
  Obj done = driver ? py->evalCode(driver, globals, globals) : nullptr;
  ustr error;
  if (!done) {
    py->errClear();
    error = u"Python could not run the code";
  } else {
    error = fromUtf8(py->text(py->dictGet(globals, "_cx_error")));
  }
  if (error.empty()) {
    vars::putVariable(ctx, fields[1], outputLines(py->text(py->dictGet(globals, "_cx_output"))));
    Obj values = py->dictGet(globals, "_cx_values");
    for (size_t i = 2; i < fields.size() && values; ++i) {
      const std::string index = "_cx_values[" + std::to_string(i - 2) + "]";
      Obj c = py->compile(index.c_str(), "<value>", 258);
      Obj v = c ? py->evalCode(c, globals, globals) : nullptr;
      vars::putVariable(ctx, fields[i], fromUtf8(py->text(v)));
      if (v) py->decRef(v);
      if (c) py->decRef(c);
    }
  }
  for (Obj o : {done, driver, nameText, codeText, userGlobals, globals})
    if (o) py->decRef(o);
  if (!error.empty()) interp::performError(ctx, error);
}

}  // namespace

std::span<const interp::HandlerEntry> pythonHandlers() {
  static const interp::HandlerEntry rows[] = {
      {"cxPython", cxPython},
  };
  return rows;
}

}  // namespace cx::ext
