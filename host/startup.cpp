/*
 * Builds the runtime and its handlers, reads the embedded option block from the program's own
 * executable and sets up the main form. Each switch is looked for in both the command line and the
 * embedded options. In unattended mode the dialogs are swapped for stream output. Then exactly one
 * path runs: the stored script, -CHECK, -COMPILE, or a script file named as the first argument.
 * Local guard objects undo the dialog swap, clear the cancel check and shut down the form on every
 * return.
 */
#include "host/startup.h"

#include "host/ExeMod.h"
#include "host/check_mode.h"
#include "host/compile_mode.h"
#include "core/paths.h"
#include "host/handler_tables.h"
#include "host/host_events.h"
#include "host/main_form.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "host/switches.h"
#include "ext/dll_calls.h"
#include "ext/dll_imports.h"
#include "ext/vbscript.h"
#include "interp/run.h"
#include "platform/unattended_dialogs.h"

namespace cx::host {

// Arguments after the script file, as one parameter text: "/A=1 /B=2" gives "A=1 /B=2". The
// runtime's own switches are not parameters.
static ustr parameterTextFromArgs(const std::vector<ustr>& args, size_t from) {
  // Arguments are compared whole and exactly here, unlike the substring test of hasSwitch.
  static const char16_t* const kSwitches[] = {u"/HIDE",      u"-HIDE",          u"-NOSYSTRAY",   u"/NOSYSTRAY",
                                              u"-NOSTOPKEY", u"/NOSTOPKEY",     u"-PAUSE_OPTIONS",
                                              u"-KEEPLOGOPEN", u"/KEEPLOGOPEN", u"-UNATTENDED",
                                              u"/UNATTENDED"};
  ustr text;
  for (size_t i = from; i < args.size(); ++i) {
    bool isSwitch = false;
    for (const char16_t* sw : kSwitches) isSwitch = isSwitch || args[i] == sw;
    if (isSwitch) continue;
    if (!text.empty()) text.push_back(u' ');
    text += args[i];
  }
  text = trim(text);
  // Only one leading slash is removed, so "//A" becomes "/A".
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
  rt.extensions = &ext::importedCommands();
  rt.vbscript = ext::vbscriptHost();

  ExeMod exe(*os.files, rt.exePath);
  // Without a command-line block, rawEmbeddedOptions stays empty and every switch test sees only
  // the command line.
  if (auto block = exe.extractBlock(kBlockCommandLine)) rt.rawEmbeddedOptions = decodeOptionBlock(*block);

  MainFormSetup setup;
  const ustr& cl = rt.commandLine;
  const ustr& opts = rt.rawEmbeddedOptions;
  setup.trayIcon = !hasSwitch(cl, u"-NOSYSTRAY", u"/NOSYSTRAY") && !hasSwitch(opts, u"-NOSYSTRAY", u"/NOSYSTRAY");
  setup.hotKeys = !hasSwitch(cl, u"-NOSTOPKEY", u"/NOSTOPKEY") && !hasSwitch(opts, u"-NOSTOPKEY", u"/NOSTOPKEY");
  // The hint depends on the embedded options alone; -NOSTOPKEY given only on the command line
  // leaves it unchanged.
  setup.trayHint = hasSwitch(opts, u"-NOSTOPKEY", u"/NOSTOPKEY") ? u"Tarvane" : u"Shift+Esc To Stop";
  setup.exeFolder = extractFileDir(rt.exePath);
  setup.onStop = [&rt] {
    rt.requestStop();
    ext::callTerminateFunctions();
  };
  // Each press of the pause key toggles the flag, and pauseCheck waits while it is set.
  setup.onPause = [&rt] { rt.pauseFlag = !rt.pauseFlag; };
  setup.onIdleTick = [&os] { os.dialogs->askTimeoutTick(); };
  form.setup(setup);
  // A run nobody watches never shows a box: every box of the run goes to the standard streams.
  const bool unattended =
      hasSwitch(cl, u"-UNATTENDED", u"/UNATTENDED") || hasSwitch(opts, u"-UNATTENDED", u"/UNATTENDED");
  platform::UnattendedDialogs unattendedBoxes(*os.dialogs, platform::standardStreams());
  // Destructors run in reverse order of declaration: the form is shut down first, then the cancel
  // check is cleared, and then os.dialogs is restored before unattendedBoxes is destroyed.
  struct RestoreBoxes {
    platform::Platform& os;
    platform::Dialogs* own;
    ~RestoreBoxes() { os.dialogs = own; }
  } restoreBoxes{os, os.dialogs};
  if (unattended) os.dialogs = &unattendedBoxes;
  // The check is installed on whichever dialogs are current, and cancelOff captures that same
  // pointer.
  os.dialogs->setCancelCheck([&rt] { return rt.stopFlag; });
  struct CancelCheckOff {
    platform::Dialogs* d;
    ~CancelCheckOff() { d->setCancelCheck(nullptr); }
  } cancelOff{os.dialogs};
  HostController host(rt, form);
  rt.host = &host;
  struct Shutdown {
    MainForm& f;
    ~Shutdown() { f.shutdown(); }
  } shutdown{form};

  // A command-line /HIDE only hides the window, while an embedded -HIDE also keeps it hidden
  // whenever the application is activated.
  if (hasSwitch(rt.commandLine, u"/HIDE", u"-HIDE")) form.hide();
  if (hasSwitch(rt.rawEmbeddedOptions, u"-HIDE", u"/HIDE")) {
    form.hide();
    form.hideOnActivate();
  }
  rt.embeddedOptions = parameterTextFromOptions(rt.rawEmbeddedOptions);

  // A stored script takes priority: the command-line arguments are then never examined for -CHECK,
  // -COMPILE or a file name.
  if (auto script = exe.extractBlock(kBlockScript)) {
    rt.firstArgIndex = 0;
    rt.runningStoredScript = true;
    interp::RunRequest req;
    req.source = interp::RunRequest::Source::StoredScript;
    // Enciphering and deciphering are the same operation, so this call recovers the script text.
    req.storedBytes = cipherStoredScript(*script);
    req.params = rt.embeddedOptions;
    req.topLevel = true;
    interpreter.run(req);
    return rt.exitCode;
  }

  const ustr first = rt.arguments.size() > 1 ? trim(rt.arguments[1]) : ustr();
  if (first == u"-CHECK") {
    if (rt.arguments.size() < 3) {
      os.dialogs->messageDlg(u"Usage: -CHECK script.scp", platform::mkError, platform::mbOK);
      return 1;
    }
    return checkMode(rt, rt.arguments[2]);
  }
  // This is a substring test, so any first argument containing -COMPILE compiles; the result is
  // ignored and the exit code is always 0.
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
    // Arguments from index 2 onward become the parameters, and the runtime's own switches are
    // skipped.
    req.params = parameterTextFromArgs(rt.arguments, 2);
    req.topLevel = true;
    interpreter.run(req);
    return rt.exitCode;
  }
  // When the first argument is not recognised, the program exits with 0 and runs nothing.
  return 0;
}

}  // namespace cx::host
