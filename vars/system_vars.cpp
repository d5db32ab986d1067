/*
 * Creates the variables a run starts with. The three switch records go first, then system facts
 * and text constants stored verbatim, message-box defaults sized by menu height, the random seed,
 * and the script's file, folder and name. Last, the parameter text is run as assignments, so it
 * runs only after every system variable exists.
 */
#include "vars/system_vars.h"

#include "core/paths.h"
#include "host/build_settings.h"
#include "interp/run_context.h"
#include "platform/system_info.h"
#include "vars/let.h"
#include "vars/store_ops.h"

namespace cx::vars {

void assignParameters(interp::RunContext& ctx, uview params) {
  // A parameter text of "0" means there are no parameters.
  if (params.empty() || params == u"0") return;
  // The appended " /" ends the last segment too: "x=1 /y=2" becomes "x=1 /y=2 /". The loop then
  // cuts "x=1", leaving "y=2 /", then cuts "y=2", leaving an empty text.
  ustr rest = ustr(params) + u" /";
  while (rest.size() > 2) {
    size_t cut = rest.find(u" /");
    if (cut == ustr::npos) break;
    letAssign(ctx, trim(uview(rest).substr(0, cut)));
    rest.erase(0, cut + 2);
  }
}

void doVarAssigns(interp::RunContext& ctx, bool embedded, uview scriptPath, uview params) {
  // The three switches keep fixed positions right after _LINE_NUM.
  putGlobal(ctx, u"VAREXPLICIT", u"0");
  putGlobal(ctx, u"IGNORESPACES", u"0");
  putGlobal(ctx, u"LOCALVARS", u"0");

  // System values are stored as they are: a user name such as 10-2 or a "%" in the command line
  // must not be read as arithmetic or as a variable reference.
  auto set = [&](uview name, uview value) { putVariable(ctx, name, value); };
  const platform::SystemFacts f = ctx.os().system->facts();
  set(u"OS_PLATFORM", f.osPlatform);
  set(u"SYS_NATIVE", f.sysNative);
  set(u"OS_VER", f.osVersion);
  set(u"WIN_DIR", f.windowsDir);
  set(u"SYS_DIR", f.systemDir);
  set(u"TEMP_DIR", f.tempDir);
  set(u"USERDOCUMENTS_DIR", f.documentsDir);
  set(u"DESKTOP_DIR", f.desktopDir);
  set(u"PROGRAM_FILES", f.programFiles);
  set(u"PROGRAM_FILES_NATIVE", f.programFilesNative);
  set(u"LF", u"\n");
  set(u"CR", u"\r");
  set(u"CRLF", u"\r\n");
  set(u"TAB", u"\t");
  set(u"SPACE", u" ");
  set(u"NULLCHAR", uview(u"\0", 1));
  set(u"COMMA", u",");
  set(u"USER_NAME", f.userName);
  set(u"COMPUTER_NAME", f.computerName);
  set(u"MSG_STAYONTOP", u"0");
  set(u"SK_DELAY", u"0");
  set(u"CF_OVERWRITE", u"0");
  set(u"WF_TYPE", u"1");
  set(u"GAW_TYPE", u"0");
  // A menu height of 30 or more selects the larger message-box size.
  const bool large = f.menuHeight >= 30;
  set(u"MSG_HEIGHT", large ? u"400" : u"200");
  set(u"MSG_WIDTH", large ? u"540" : u"273");
  set(u"MSG_XPOS", u"CENTER");
  set(u"MSG_YPOS", u"CENTER");
  // The seed is kept in the runtime state, and RND_SEED shows the same value as a signed 32-bit
  // number.
  ctx.rt.randomSeed = ctx.os().system->randomSeed();
  set(u"RND_SEED", toDecimal(static_cast<int32_t>(ctx.rt.randomSeed)));
  set(u"TARVANE_VER", fromUtf8(host::buildVersion()));
  set(u"MACRO_PARMS", params);
  set(u"COMMAND_LINE", ctx.rt.commandLine);

  ustr file, dir, name;
  // An embedded script takes its location and name from the executable itself.
  if (embedded) {
    file = ctx.rt.exePath;
    dir = extractFileDir(file);
    name = changeFileExt(extractFileName(file), u"");
  } else if (!ctx.scriptName.empty()) {
    ustr fileName = extractFileName(ctx.scriptName);
    // The file is rebuilt in the script path's folder with a .scp extension. The name drops a
    // trailing ".scp" in any case, so "Demo.SCP" gives "Demo".
    file = joinPath(extractFileDir(scriptPath), changeFileExt(fileName, u".scp"));
    name = fileName;
    if (name.size() >= 4 && equalsNoCaseAscii(uview(name).substr(name.size() - 4), u".scp"))
      name.resize(name.size() - 4);
    dir = extractFileDir(scriptPath);
  } else {
    // With no script name, the script path is used as it is.
    file = ustr(scriptPath);
    name = changeFileExt(extractFileName(scriptPath), u"");
    dir = extractFileDir(scriptPath);
  }
  set(u"SCRIPT_FILE", file);
  set(u"SCRIPT_DIR", dir);
  set(u"SCRIPT_NAME", name);
  set(u"BMP_DIR", joinPath(dir, name));
  set(u"DECIMAL_SEPARATOR", ustr(1, ctx.rt.decimalSeparator));
  set(u"THOUSAND_SEPARATOR", ustr(1, ctx.rt.thousandSeparator));
  set(u"FIP_SCANPIXELS", u"ALL");

  assignParameters(ctx, params);
}

}  // namespace cx::vars
