/*
 * Builds a compiled executable from the runtime file and a script by appending ciphered script,
 * option and date blocks, then saving under the destination. The command line supplies the options
 * after -OPTS:, an optional icon after -ICON:, and the switches -QUIET and -DEL. When an icon is
 * replaced, the file loses its appended blocks, so they are added again from the values kept
 * earlier. A packer found beside the runtime is run on the result last.
 */
#include "host/compile_mode.h"

#include "core/calendar.h"
#include "core/paths.h"
#include "host/ExeMod.h"
#include "host/icon_file.h"
#include "host/option_block.h"
#include "host/script_cipher.h"
#include "host/switches.h"

namespace cx::host {

using namespace platform;

// args[2] is the script and args[3] the destination; either stays empty when missing and is
// rejected by compileScript.
CompileOptions compileOptionsFromArgs(const std::vector<ustr>& args, uview commandLine, uview runtimeExe) {
  CompileOptions o;
  if (args.size() > 2) o.scriptFile = args[2];
  if (args.size() > 3) o.destination = args[3];
  o.commandLine = ustr(commandLine);
  o.runtimeExe = ustr(runtimeExe);
  return o;
}

// Everything after -OPTS: to the end is options, up to -ICON:. Example: -OPTS:/a=1 -ICON:"x y.ico"
// gives options "/a=1 " and icon x y.ico.
OptsAndIcon optionsFromCommandLine(uview cl) {
  OptsAndIcon r;
  size_t at = cl.find(u"-OPTS:");
  if (at == uview::npos) return r;
  r.hasOpts = true;
  uview opts = cl.substr(at + 6);
  // An argument written in quotes ("-OPTS:/a=1 /b=x y") leaves its closing quote at the end of the
  // command line; it is not part of the options.
  if (at > 0 && cl[at - 1] == u'"' && !opts.empty() && opts.back() == u'"') opts.remove_suffix(1);
  size_t icon = opts.find(u"-ICON:");
  if (icon != uview::npos) {
    // Quotes cannot be part of a file name: they only group a path that holds blanks.
    r.iconPath = trim(replaceAll(opts.substr(icon + 6), u"\"", u""));
    opts = opts.substr(0, icon);
  }
  r.options = ustr(opts);
  return r;
}

// Gives year, month and day as YYYYMMDD; the year is padded to four digits.
static ustr todayStamp(Clock& clock) {
  CivilDate d;
  CivilTime t;
  decodeDateTime(clock.now(), d, t);
  auto two = [](int v) { return ustr(1, char16_t(u'0' + v / 10)) + char16_t(u'0' + v % 10); };
  ustr y = toDecimal(d.year);
  while (y.size() < 4) y.insert(y.begin(), u'0');
  return y + two(d.month) + two(d.day);
}

static void replaceIcon(Platform& os, uview destination, uview iconPath) {
  auto report = [&](uview msg) { os.dialogs->messageDlg(msg, mkCustom, mbOK); };
  auto file = os.files->readAll(iconPath);
  if (!file) {
    report(u"Icon file is invalid");
    return;
  }
  if (file->size() > kMaxIconFileSize) report(u"Icon file is too large");
  std::vector<IconResource> icons;
  if (!parseIconFile(*file, icons)) {
    report(u"Icon file is invalid");
    return;
  }
  os.resources->replaceMainIcon(destination, icons, report);
}

// -QUIET hides only the missing-script and success messages; the other errors are always shown.
bool compileScript(Platform& os, const CompileOptions& o) {
  const bool quiet = contains(o.commandLine, u"-QUIET");
  // The destination is made absolute first: saving changes the current directory, and a relative
  // name would otherwise be checked in one folder and written in another.
  const ustr destination = os.files->fullPath(o.destination);
  const ustr scriptFile = o.scriptFile.empty() ? ustr() : os.files->fullPath(o.scriptFile);
  // An empty destination is rejected here, before its folder is checked.
  if (o.destination.empty() || !os.files->folderExists(extractFileDir(destination))) {
    os.dialogs->messageDlg(u"Error: Destination Folder Does Not Exist.", mkError, mbOK);
    return false;
  }
  if (scriptFile.empty() || !os.files->fileExists(scriptFile)) {
    if (!quiet) os.dialogs->messageDlg(u"Error: " + o.scriptFile + u" does not exist.", mkError, mbOK);
    return false;
  }
  auto script = os.files->readAll(scriptFile);
  if (!script) {
    os.dialogs->messageDlg(u"Error: " + o.scriptFile + u" cannot be read.", mkError, mbOK);
    return false;
  }

  // The CursorBack destructor clears the busy cursor on every return below this point.
  os.dialogs->setBusyCursor(true);
  struct CursorBack {
    Dialogs* d;
    ~CursorBack() { d->setBusyCursor(false); }
  } cursorBack{os.dialogs};

  // The runtime file is loaded explicitly, so its own blocks, such as a guid, stay in the image.
  ExeMod image(*os.files, o.runtimeExe);
  if (!image.loadFileImage(o.runtimeExe)) {
    os.dialogs->messageDlg(u"Error: " + o.runtimeExe + u" cannot be read.", mkError, mbOK);
    return false;
  }
  // The ciphered text is kept for the second append after an icon change.
  const std::string ciphered = cipherStoredScript(*script);
  image.appendBlock(kBlockScript, ciphered);
  OptsAndIcon opts = optionsFromCommandLine(o.commandLine);
  // Like the destination, the icon is named relative to the folder the user was in.
  if (!opts.iconPath.empty()) opts.iconPath = os.files->fullPath(opts.iconPath);
  std::string optionBlock;
  // The option block is written only when -OPTS: appears, even if its text is empty.
  if (opts.hasOpts) {
    optionBlock = encodeOptionBlock(opts.options);
    image.appendBlock(kBlockCommandLine, optionBlock);
  }
  // The compile date block is the last one appended.
  image.appendBlock(kBlockCompileDate, toUtf8(todayStamp(*os.clock)));
  ustr err = image.saveImage(destination);
  if (!err.empty()) {
    os.dialogs->messageDlg(u"Error: " + destination + u": " + err, mkError, mbOK);
    return false;
  }

  // The guid is read from the saved file before the icon replacement, which can remove it.
  if (!opts.iconPath.empty() && os.resources->supported()) {
    ExeMod dest(*os.files, o.runtimeExe);
    dest.loadFileImage(destination);
    auto guid = dest.extractBlock(kBlockGuid);
    // Updating resources rewrites the file without the appended blocks; they are appended again.
    replaceIcon(os, destination, opts.iconPath);
    ExeMod again(*os.files, o.runtimeExe);
    // If the rewritten file cannot be read, the blocks are not restored and no error is shown.
    if (again.loadFileImage(destination)) {
      // Blocks are re-appended only when the script block is gone, in the same order as the first
      // save.
      if (!findBlock(again.image(), kBlockScript)) {
        if (guid) again.appendBlock(kBlockGuid, *guid);
        again.appendBlock(kBlockScript, ciphered);
        if (opts.hasOpts) again.appendBlock(kBlockCommandLine, optionBlock);
        again.appendBlock(kBlockCompileDate, toUtf8(todayStamp(*os.clock)));
        err = again.saveImage(destination);
        if (!err.empty()) {
          os.dialogs->messageDlg(u"Error: " + destination + u": " + err, mkError, mbOK);
          return false;
        }
      }
    }
  }

  // The packer is looked for beside the runtime; its result is not checked.
  const ustr packer = joinPath(extractFileDir(o.runtimeExe), u"upx.exe");
  if (os.files->fileExists(packer))
    os.programs->runHiddenAndWait(u"\"" + packer + u"\" -9 -qqq --force \"" + destination + u"\"");

  // -DEL is matched anywhere in the command line and removes the script only after a successful
  // save.
  if (contains(o.commandLine, u"-DEL")) os.files->removeFile(scriptFile);
  if (!quiet) os.dialogs->messageDlg(u"Created: " + destination, mkInformation, mbOK);
  return true;
}

}  // namespace cx::host
