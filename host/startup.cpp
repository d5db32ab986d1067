#include "host/startup.h"

#include "host/ExeMod.h"
#include "host/compile_mode.h"
#include "host/handler_tables.h"
#include "host/main_form.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "host/switches.h"
#include "interp/run.h"

namespace cx::host {

// Arguments after the script file, as one parameter text: "/A=1 /B=2" gives "A=1 /B=2".
static ustr parameterTextFromArgs(const std::vector<ustr>& args, size_t from) {
  ustr text;
  for (size_t i = from; i < args.size(); ++i) {
    if (!text.empty()) text.push_back(u' ');
    text += args[i];
  }
  text = trim(text);
  if (!text.empty() && text[0] == u'/') text.erase(0, 1);
  return text;
}

int startProgram(platform::Platform& os, MainForm& form) {
  interp::Runtime rt(os);
  rt.exePath = os.process->exePath();
  rt.commandLine = os.process->commandLine();
  rt.arguments = os.process->arguments();
  interp::HandlerRegistry registry;
  registerAllHandlers(registry);
  rt.handlers = &registry;
  interp::Interpreter interpreter(rt);
  rt.runner = &interpreter;

  ExeMod exe(*os.files, rt.exePath);
  if (hasSwitch(rt.commandLine, u"/HIDE", u"-HIDE")) form.hide();

  if (auto block = exe.extractBlock(kBlockCommandLine)) rt.rawEmbeddedOptions = decodeOptionBlock(*block);
  if (hasSwitch(rt.rawEmbeddedOptions, u"-HIDE", u"/HIDE")) {
    form.hide();
    form.hideOnActivate();
  }
  rt.embeddedOptions = parameterTextFromOptions(rt.rawEmbeddedOptions);

  if (auto script = exe.extractBlock(kBlockScript)) {
    rt.firstArgIndex = 0;
    rt.runningStoredScript = true;
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::StoredScript;
    req.storedBytes = cipherStoredScript(*script);
    req.params = rt.embeddedOptions;
    req.topLevel = true;
    interpreter.run(req);
    return rt.exitCode;
  }

  const ustr first = rt.arguments.size() > 1 ? trim(rt.arguments[1]) : ustr();
  if (contains(first, u"-COMPILE")) {
    compileScript(os, compileOptionsFromArgs(rt.arguments, rt.commandLine, rt.exePath));
    return 0;
  }

  // A runtime started with the name of a script file runs that file, the remaining arguments being
  // its parameters.
  if (!first.empty() && os.files->fileExists(rt.arguments[1])) {
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::File;
    req.path = os.files->fullPath(rt.arguments[1]);
    req.params = parameterTextFromArgs(rt.arguments, 2);
    req.topLevel = true;
    interpreter.run(req);
    return rt.exitCode;
  }
  return 0;
}

}  // namespace cx::host
