/*
 * Refines a raw three-letter command code into the code of a longer keyword that shares those
 * letters. groups() holds a fixed table of groups, each with a raw code, keywords tested in order,
 * and a fallback code. On its first call refineCode indexes the groups by packed code. It then
 * tests every keyword of the matching group against the line and keeps the last match, or the
 * fallback when none match. Codes with no group pass through untouched.
 */
#include <unordered_map>
#include <vector>

#include "interp/line_anatomy.h"

namespace cx::interp {

namespace {

// One test: word is compared with the line ignoring ASCII case, and code becomes the result when
// it matches.
struct Keyword {
  uview word;     // upper case
  uview code;
  // When false, word need only begin the line, so 'SetCheckBox>a' matches SETCHECKBOX. When true,
  // the text before the first '>' must equal word, so 'WaitReady>' matches WAITREADY but not WAIT,
  // and a line without '>' matches nothing.
  bool exact;     // must equal the whole text before the first ">"
};

// All keywords whose first three letters form code, plus the code chosen when none match.
struct Group {
  uview code;
  // Every keyword is tested, so 'GETWINDOWTEXTEX>' first matches GETWINDOWTEXT (GWT) as a prefix
  // and then GETWINDOWTEXTEX, ending as GWE. A longer keyword must therefore follow any shorter
  // one it begins with.
  std::vector<Keyword> keywords;  // in test order; a later match wins
  // Need not equal the group code: WRI becomes WLN and XLG becomes XGC. Groups with no keywords,
  // such as SHU and COM, always yield this code.
  uview otherwise;                // the code when no keyword matches
};

// Keywords longer than three letters that select their own code.
const std::vector<Group>& groups() {
  // Built once on first call and never changed, so the group pointers that refineCode keeps stay
  // valid. Several keywords may share a code, such as GETTEXTRESET and GETTEXTINIT (GTR), or
  // ARRAYDEL and DELARRAY (DAR).
  static const std::vector<Group> kGroups = {
    {u"SET", {{u"SETENVVAR", u"SEV", false}, {u"SETCHECKBOX", u"SBX", false}, {u"SETCONTROLTEXT", u"SCT", false}, {u"SETDIALOGOBJECTFONT", u"SDF", false}, {u"SETDIALOGOBJECTCOLOR", u"SDC", false}, {u"SETDIALOGOBJECTFOCUS", u"DSF", false}, {u"SETDIALOGOBJECTVISIBLE", u"SDV", false}, {u"SETDIALOGPROPERTY", u"SDP", false}, {u"SETOBJECTTEXT", u"SOT", false}, {u"SETROUNDMODE", u"SRM", false}}, u"SET"},
    {u"WAI", {{u"WAIT", u"WAI", true}, {u"WAITWINDOWOPEN", u"WWO", true}, {u"WAITWINDOWCLOSED", u"WWC", true}, {u"WAITCURSORCHANGED", u"WCC", true}, {u"WAITPIXELCOLOR", u"WPC", true}, {u"WAITRECTCHANGED", u"WRC", true}, {u"WAITREADY", u"WRD", true}, {u"WAITKEYDOWN", u"WKD", true}, {u"WAITWINDOWCHANGED", u"WWX", true}, {u"WAITWINDOWFOCUSED", u"WWF", true}, {u"WAITCLIPBOARD", u"WCB", false}, {u"WAITSCREENIMAGE", u"WSI", false}, {u"WAITSCREENTEXT", u"WST", false}, {u"WAITPROCESSEXISTS", u"WPE", false}, {u"WAITPROCESSTERMINATED", u"WPT", false}}, u"WAI"},
    {u"IFF", {{u"IFFILEEXISTS", u"IFE", true}, {u"IFFILECHANGED", u"IFC", true}}, u"IFF"},
    {u"CAP", {{u"CAPSON", u"CAP", false}, {u"CAPSOFF", u"COF", false}}, u"CAP"},
    {u"SCR", {{u"SCROLLON", u"SON", false}, {u"SCROLLOFF", u"SOF", false}, {u"SCREENCAP", u"SCP", false}}, u"SCR"},
    {u"NUM", {{u"NUMON", u"NON", false}, {u"NUMOFF", u"NOF", false}}, u"NUM"},
    {u"GET", {{u"GETDATE", u"GDT", false}, {u"GETTIME", u"GTM", false}, {u"GETCLIPBOARD", u"GCB", false}, {u"GETWINDOWPOS", u"GWP", false}, {u"GETACTIVEWINDOW", u"GAW", false}, {u"GETCURSORPOS", u"GCP", false}, {u"GETENVVAR", u"GEV", false}, {u"GETRECTCHECKSUM", u"GRC", false}, {u"GETPIXELCOLOR", u"GPC", false}, {u"GETCHECKBOX", u"CBX", false}, {u"GETFILELIST", u"GFL", false}, {u"GETWINDOWTEXT", u"GWT", false}, {u"GETDIALOGACTION", u"GDA", false}, {u"GETCONTROLTEXT", u"GCT", false}, {u"GETWINDOWHANDLE", u"GWH", false}, {u"GETCARETPOS", u"GTP", false}, {u"GETWINDOWPROCESS", u"GPW", false}, {u"GETTREENODE", u"GTN", false}, {u"GETLISTITEM", u"GLI", false}, {u"GETSCREENRES", u"GSR", false}, {u"GETTEXTATPOINT", u"GTA", false}, {u"GETTEXTINRECT", u"GTI", false}, {u"GETTEXTPOS", u"GPT", false}, {u"GETWINDOWTEXTEX", u"GWE", false}, {u"GETWINDOWLIST", u"GWL", false}, {u"GETWINDOWSIZE", u"GWS", false}, {u"GETTEXTRESET", u"GTR", false}, {u"GETTEXTINIT", u"GTR", false}, {u"GETFOCUSEDOBJECT", u"GFO", false}, {u"GETDIALOGPROPERTY", u"GDP", false}, {u"GETWINDOWNAMES", u"GWN", false}, {u"GETOLDESTFILE", u"GOF", false}, {u"GETNEWESTFILE", u"GNF", false}, {u"GETWINDOWCHILDLIST", u"GWC", false}, {u"GETWINDOWPARENT", u"GWA", false}, {u"GETPROCESSIDS", u"GPI", false}}, u"GET"},
    {u"MOU", {{u"MOUSEMOVEREL", u"MMR", false}, {u"MOUSEOVER", u"MVR", false}}, u"MOU"},
    {u"COU", {{u"COUNTDIRS", u"CDR", false}}, u"COU"},
    {u"MES", {{u"MESSAGE", u"MSG", false}, {u"MESSAGEMODAL", u"MDL", false}}, u"MES"},
    {u"FTP", {{u"FTPGETFILE", u"FGF", false}, {u"FTPPUTFILE", u"FPF", false}, {u"FTPGETDIRLIST", u"FGD", false}, {u"FTPDELFILE", u"FDF", false}, {u"FTPRENAMEFILE", u"FRF", false}, {u"FTPREMOVEDIR", u"FRD", false}, {u"FTPMAKEDIR", u"FMD", false}}, u"FTP"},
    {u"FIL", {{u"FILESIZE", u"FSZ", false}, {u"FILEDATE", u"FDT", false}, {u"FILETIME", u"FTM", false}}, u"FIL"},
    {u"REA", {{u"READLN", u"RLN", false}, {u"READFILE", u"RFL", false}}, u"REA"},
    {u"WRI", {}, u"WLN"},
    {u"DDE", {{u"DDEREQUEST", u"DRQ", false}, {u"DDEPOKE", u"DPK", false}}, u"DDE"},
    {u"DAY", {{u"DAYOFWEEK", u"DOW", false}}, u"DAY"},
    {u"MOV", {{u"MOVEWINDOW", u"MVW", false}}, u"MOV"},
    {u"CLO", {{u"CLOSEWINDOW", u"CLO", false}, {u"CLOSEDIALOG", u"CDG", false}}, u"CLO"},
    {u"RES", {{u"RESIZEWINDOW", u"RSW", false}, {u"RESETDIALOGACTION", u"RDA", false}}, u"RES"},
    {u"REG", {{u"REGISTRYREADKEY", u"RRK", false}, {u"REGISTRYWRITEKEY", u"RWK", false}, {u"REGISTRYDELKEY", u"RDK", false}, {u"REGISTRYDELVAL", u"RDV", false}, {u"REGEX", u"RGX", false}, {u"REGISTRYENUMKEYS", u"REK", false}, {u"REGISTRYENUMVALS", u"REV", false}}, u"REG"},
    {u"SHU", {}, u"SDW"},
    {u"LIB", {{u"LIBFUNC", u"LIB", false}, {u"LIBLOAD", u"LLD", false}, {u"LIBFREE", u"LFR", false}, {u"LIBFUNCW", u"LIW", false}}, u"LIB"},
    {u"COM", {}, u"CPB"},
    {u"FIN", {{u"FINDIMAGEPOS", u"FIP", false}, {u"FINDOBJECT", u"FOB", false}}, u"FIN"},
    {u"TEL", {{u"TELNETCONNECT", u"TNC", false}, {u"TELNETSEND", u"TNS", false}, {u"TELNETWAITFOR", u"TNW", false}, {u"TELNETCLOSE", u"TNQ", false}}, u"TEL"},
    {u"DBC", {{u"DBCLOSE", u"DBX", false}}, u"DBC"},
    {u"XLG", {{u"XLGETSHEETDIMS", u"XSD", false}, {u"XLGETSHEETNAMES", u"XNS", false}}, u"XGC"},
    {u"XLS", {{u"XLSETCELL", u"XSC", false}, {u"XLSHEETTOARRAY", u"XFA", false}}, u"XLS"},
    {u"XLA", {}, u"XAS"},
    {u"XLD", {{u"XLDELSHEET", u"XDS", false}, {u"XLDELROW", u"XDR", false}, {u"XLDELCOL", u"XDC", false}}, u"XLD"},
    {u"ADD", {{u"ADDDIALOGHANDLER", u"ADH", false}, {u"ADDTRAYICON", u"ATI", false}, {u"ADDTRAYHANDLER", u"ATH", false}}, u"ADD"},
    {u"DEL", {{u"DELTRAYICON", u"DTI", false}, {u"DELVARIABLE", u"DVR", false}, {u"DELARRAY", u"DAR", false}}, u"DEL"},
    {u"SOW", {{u"SOWRITELN", u"SOL", false}}, u"SOW"},
    {u"LAB", {{u"LABELTOVAR", u"L2V", false}}, u"LAB"},
    {u"ARR", {{u"ARRAYCOUNT", u"ARC", false}, {u"ARRAYSORT", u"ARS", false}, {u"ARRAYCOPY", u"ACP", false}, {u"ARRAYRENAME", u"ARN", false}, {u"ARRAYDEL", u"DAR", false}}, u"ARR"},
    {u"EXT", {{u"EXTRACTFILEEXT", u"EFE", false}, {u"EXTRACTFILENAME", u"EFN", false}, {u"EXTRACTFILEPATH", u"EFP", false}}, u"EXT"},
    {u"WOW", {{u"WOW64DISABLEREDIRECTION", u"WDR", false}, {u"WOW64ENABLEREDIRECTION", u"WER", false}}, u"WOW"},
    {u"DAT", {{u"DATEADD", u"DTA", false}, {u"DATEDIFF", u"DTD", false}, {u"DATEPART", u"DTP", false}, {u"DATELOCAL", u"DTL", false}}, u"DAT"},
    {u"TIM", {{u"TIMEADD", u"TMA", false}, {u"TIMEDIFF", u"TMD", false}, {u"TIMEPART", u"TMP", false}, {u"TIMELOCAL", u"TML", false}, {u"TIMER", u"TMR", false}}, u"TIM"},
    {u"OBJ", {{u"OBJECTSENDTEXT", u"OST", false}, {u"OBJECTSENDKEYS", u"OSK", false}}, u"OBJ"},
    {u"HTM", {{u"HTMLENCODE", u"HTE", false}, {u"HTMLDECODE", u"HTD", false}}, u"HTM"},
    {u"IEG", {{u"IEGETTAGSBYATTRIB", u"IGA", false}, {u"IEGOBACK", u"IGB", false}, {u"IEGOFORWARD", u"IGF", false}, {u"IEGETURL", u"IGU", false}, {u"IEGETHWND", u"IGH", false}, {u"IEGETTAGPOS", u"ITP", false}, {u"IEGETFROMURL", u"IFU", false}}, u"IEG"},
    {u"IET", {{u"IETAGEVENTBYATTRIB", u"ITE", false}}, u"IET"},
    {u"IEC", {{u"IECREATE", u"IEC", false}, {u"IECLICKTAG", u"ICT", false}, {u"IECONTAINSTEXT", u"ITC", false}}, u"IEC"},
    {u"IEE", {{u"IEEXTRACTTAG", u"IE2", false}, {u"IEEXTRACTTABLE", u"IE3", false}, {u"IEEXTRACTTAGBYNAME", u"IE4", false}, {u"IEEXTRACTTABLEBYNAME", u"IE5", false}, {u"IEEXTRACTTAGBYATTRIB", u"IE6", false}}, u"IEE"},
    {u"IES", {{u"IESETTIMEOUT", u"STO", false}, {u"IESHOWIE", u"ISH", false}}, u"IES"},
    {u"IEF", {{u"IEFORMSUBMIT", u"DFS", false}}, u"IEF"},
    {u"IEW", {{u"IEWAITTIMEOUT", u"IWT", false}, {u"IEWAITFORTEXT", u"WFT", false}, {u"IEWAITDOCUMENTCOMPLETE", u"IDC", false}, {u"IEWAITFILEDOWNLOAD", u"WFD", false}, {u"IEWAITNEW", u"IWN", false}}, u"IEW"},
    {u"ZIP", {{u"ZIPADDFILES", u"ZAF", false}, {u"ZIPEXTRACTFILES", u"ZEF", false}}, u"ZIP"},
    {u"PRI", {{u"PRINTDIALOG", u"PTD", true}}, u"PRI"},
    {u"UIS", {{u"UISELECT", u"UIZ", true}}, u"UIS"},
  };
  // Returned by reference, because the table lives for the rest of the program.
  return kGroups;
}

}  // namespace

Code refineCode(Code code, uview line) {
  // Index from each group's packed code to its group, built on the first call so that later calls
  // need one hash look-up.
  static const auto byCode = [] {
    std::unordered_map<uint64_t, const Group*> m;
    // emplace keeps the first group for a code, so a later group with the same code would never be
    // reached.
    for (const Group& g : groups()) m.emplace(Code(g.code).packed(), &g);
    return m;
  }();
  auto it = byCode.find(code.packed());
  // Only lines whose raw code names a group are scanned; all other lines cost one look-up.
  if (it != byCode.end()) {
    const Group& g = *it->second;
    // Leading blanks and tabs are skipped, as rawCode does, before any keyword is compared.
    uview s = skipLeadingBlanks(line);
    // Only the first '>' counts, so an exact keyword is compared with the text before it even when
    // the parameters hold more '>'.
    size_t gt = s.find(u'>');
    // Starts at the fallback, so 'GetX>1' in the GET group stays GET.
    Code result(g.otherwise);
    for (const Keyword& k : g.keywords) {
      // A prefix keyword is tested against the whole line, parameters included, so 'NumOff'
      // without '>' also matches NUMOFF.
      bool match = k.exact ? (gt != uview::npos && equalsNoCaseAscii(s.substr(0, gt), k.word))
                           : startsWithNoCaseAscii(s, k.word);
      if (match) result = Code(k.code);
    }
    return result;
  }
  // A code with no group, such as an already refined SBX, is returned as given.
  return code;
}

}  // namespace cx::interp
