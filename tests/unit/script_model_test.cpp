/*
 * Checks the pieces that turn script text into commands. commandCode refines a line's three-letter
 * code, splitLine cuts a line into keyword and parameters, and the command table ties each code to
 * its handler and minimum parameter count. HandlerRegistry finds handlers by name, the comment
 * helpers strip inline and block comments, and splitLines and decodeScriptBytes turn raw bytes
 * into lines. Most tests feed a table of rows through one function, with SCOPED_TRACE so a failing
 * row names its input. The tests share no state; each registry is filled fresh by
 * registerAllHandlers.
 */
#include <gtest/gtest.h>

#include "host/handler_tables.h"
#include "interp/command_table.h"
#include "interp/comments.h"
#include "interp/line_anatomy.h"
#include "interp/script_text.h"

using namespace cx;
using namespace cx::interp;

// Each row pairs a line with the code commandCode must give. The code is the first three
// characters of the keyword after leading blanks, uppercased ("  \tgosub>a" gives GOS, "Ab" gives
// AB, "Se>x" gives SE> because the ">" is among the three). A longer keyword then refines it
// within its group. "GETWINDOWTEXTXYZ>a" still gives GWT, so refining ignores case and accepts a
// longer keyword. "WaitWindowOpenX>a" falls back to the plain WAI.
TEST(KeywordTable, RefinesEveryGroup) {
  // The expected code is a UTF-16 literal because commandCode works on decoded text, not UTF-8
  // bytes.
  struct Row {
    const char* line;
    const char16_t* code;
  } rows[] = {
      // line anatomy and plain codes
      {"Let>x=1", u"LET"}, {"  \tgosub>a", u"GOS"}, {"Se>x", u"SE>"}, {"If x=1", u"IF "}, {"If>x=1", u"IF>"},
      {"// note", u"// "}, {"Ab", u"AB"},
      // SET
      {"SetEnvVar>a,b", u"SEV"}, {"SetCheckBox>a", u"SBX"}, {"SetControlText>a", u"SCT"},
      {"SetDialogObjectFont>a", u"SDF"}, {"SetDialogObjectColor>a", u"SDC"}, {"SetDialogObjectFocus>a", u"DSF"},
      {"SetDialogObjectVisible>a", u"SDV"}, {"SetDialogProperty>a", u"SDP"}, {"SetObjectText>a", u"SOT"},
      {"SetRoundMode>1", u"SRM"}, {"SetFocus>x", u"SET"},
      // WAI: exact keywords need the ">"
      {"Wait>1", u"WAI"}, {"WaitWindowOpen>x", u"WWO"}, {"WaitWindowOpen x", u"WAI"}, {"WaitWindowClosed>x", u"WWC"},
      {"WaitCursorChanged>1", u"WCC"}, {"WaitPixelColor>a", u"WPC"}, {"WaitRectChanged>a", u"WRC"},
      {"WaitReady>1", u"WRD"}, {"WaitKeyDown>a", u"WKD"}, {"WaitWindowChanged>", u"WWX"},
      {"WaitWindowFocused>a", u"WWF"}, {"WaitClipboard", u"WCB"}, {"WaitScreenImage>a", u"WSI"},
      {"WaitScreenText>a", u"WST"}, {"WaitProcessExists>a", u"WPE"}, {"WaitProcessTerminated>a", u"WPT"},
      {"WaitWindowOpenX>a", u"WAI"},
      // IFF
      {"IfFileExists>a", u"IFE"}, {"IfFileChanged>a,b", u"IFC"}, {"IfFileExistsX>a", u"IFF"},
      // two-keyword groups
      {"CapsOn", u"CAP"}, {"CapsOff", u"COF"}, {"ScrollOn", u"SON"}, {"ScrollOff", u"SOF"},
      {"ScreenCapture>a", u"SCP"}, {"Scribble", u"SCR"}, {"NumOn", u"NON"}, {"NumOff", u"NOF"},
      {"MouseMoveRel>1,2", u"MMR"}, {"MouseOver>a", u"MVR"}, {"MouseMove>1,2", u"MOU"},
      {"CountDirs>a", u"CDR"}, {"CountFiles>a", u"COU"}, {"Message>a", u"MSG"}, {"MessageModal>a", u"MDL"},
      // GET: a later match wins
      {"GetWindowTextEx>a,b", u"GWE"}, {"GetWindowText>a,b", u"GWT"}, {"GETWINDOWTEXTXYZ>a", u"GWT"},
      {"GetDate>d", u"GDT"}, {"GetTime>t", u"GTM"}, {"GetTextReset", u"GTR"}, {"GetTextInit", u"GTR"},
      {"GetProcessIDs>a,b", u"GPI"}, {"GetNewestFile>a,b", u"GNF"}, {"GetSomething", u"GET"},
      {"FTPGetFile>a", u"FGF"}, {"FTPPutFile>a", u"FPF"}, {"FTPGetDirList>a", u"FGD"}, {"FTPDelFile>a", u"FDF"},
      {"FTPRenameFile>a", u"FRF"}, {"FTPRemoveDir>a", u"FRD"}, {"FTPMakeDir>a", u"FMD"}, {"FTPx", u"FTP"},
      {"FileSize>a,b", u"FSZ"}, {"FileDate>a,b", u"FDT"}, {"FileTime>a,b", u"FTM"},
      {"ReadLn>a,1,b", u"RLN"}, {"ReadFile>a,b", u"RFL"}, {"ReadIniFile>a", u"REA"},
      // groups whose code changes when nothing matches
      {"WriteLn>a,b,c", u"WLN"}, {"Write>x", u"WLN"}, {"ShutDownWindows>1", u"SDW"}, {"CompareBitmaps>a", u"CPB"},
      {"XLGetCell>a", u"XGC"}, {"XLGetSheetDims>a", u"XSD"}, {"XLGetSheetNames>a", u"XNS"},
      {"XLAddSheet>a", u"XAS"},
      {"DDERequest>a", u"DRQ"}, {"DDEPoke>a", u"DPK"}, {"DayOfWeek>a", u"DOW"}, {"Day>a", u"DAY"},
      {"MoveWindow>a,1,2", u"MVW"}, {"MoveFile>a,b", u"MOV"},
      {"CloseWindow>a", u"CLO"}, {"CloseDialog>a", u"CDG"}, {"ResizeWindow>a", u"RSW"},
      {"ResetDialogAction>a", u"RDA"},
      {"RegistryReadKey>a", u"RRK"}, {"RegistryWriteKey>a", u"RWK"}, {"RegistryDelKey>a", u"RDK"},
      {"RegistryDelVal>a", u"RDV"}, {"RegEx>a", u"RGX"}, {"RegistryEnumKeys>a", u"REK"},
      {"RegistryEnumVals>a", u"REV"},
      {"LibFunc>a", u"LIB"}, {"LibLoad>a", u"LLD"}, {"LibFree>a", u"LFR"}, {"LibFuncW>a", u"LIW"},
      {"FindImagePos>a", u"FIP"}, {"FindImagePos2>a", u"FIP"}, {"FindObject>a", u"FOB"}, {"FindWindowWithText>a", u"FIN"},
      {"TelnetConnect>a", u"TNC"}, {"TelnetSend>a", u"TNS"}, {"TelnetWaitFor>a", u"TNW"}, {"TelnetClose>a", u"TNQ"},
      {"DBClose>a", u"DBX"}, {"DBConnect>a", u"DBC"}, {"XLSetCell>a", u"XSC"}, {"XLSheetToArray>a", u"XFA"},
      {"XLSave>a", u"XLS"},
      {"XLDelSheet>a", u"XDS"}, {"XLDelRow>a", u"XDR"}, {"XLDelCol>a", u"XDC"},
      {"AddDialogHandler>a", u"ADH"}, {"AddTrayIcon>a", u"ATI"}, {"AddTrayHandler>a", u"ATH"}, {"Add>x,1", u"ADD"},
      {"DelTrayIcon>a", u"DTI"}, {"DelVariable>a", u"DVR"}, {"DelArray>a", u"DAR"}, {"DeleteFile>a", u"DEL"},
      {"SOWriteLn>a", u"SOL"}, {"SOWrite>a", u"SOW"}, {"LabelToVar>a,b", u"L2V"}, {"labeltovar>a,b", u"L2V"},
      {"Label>x", u"LAB"},
      {"ArrayCount>a,b", u"ARC"}, {"ArraySort>a", u"ARS"}, {"ArrayCopy>a", u"ACP"}, {"ArrayRename>a", u"ARN"},
      {"ArrayDel>a", u"DAR"}, {"ArrayDim>a,3", u"ARR"},
      {"ExtractFileExt>a", u"EFE"}, {"ExtractFileName>a", u"EFN"}, {"ExtractFilePath>a", u"EFP"},
      {"Wow64DisableRedirection", u"WDR"}, {"Wow64EnableRedirection", u"WER"},
      {"DateAdd>a", u"DTA"}, {"DateDiff>a", u"DTD"}, {"DatePart>a", u"DTP"}, {"DateLocal>a", u"DTL"},
      {"DateStamp>a", u"DAT"},
      {"TimeAdd>a", u"TMA"}, {"TimeDiff>a", u"TMD"}, {"TimePart>a", u"TMP"}, {"TimeLocal>a", u"TML"},
      {"Timer>t", u"TMR"}, {"TimeStamp>a", u"TIM"},
      {"ObjectSendText>a", u"OST"}, {"ObjectSendKeys>a", u"OSK"}, {"HTMLEncode>a", u"HTE"}, {"HTMLDecode>a", u"HTD"},
      {"IEGetTagsByAttrib>a", u"IGA"}, {"IEGoBack>a", u"IGB"}, {"IEGoForward>a", u"IGF"}, {"IEGetURL>a", u"IGU"},
      {"IEGetHWND>a", u"IGH"}, {"IEGetTagPos>a", u"ITP"}, {"IEGetFromURL>a", u"IFU"}, {"IEGetTags>a", u"IEG"},
      {"IETagEventByAttrib>a", u"ITE"}, {"IETagEvent>a", u"IET"},
      {"IECreate>a", u"IEC"}, {"IEClickTag>a", u"ICT"}, {"IEContainsText>a", u"ITC"},
      {"IEExtractTag>a", u"IE2"}, {"IEExtractTable>a", u"IE3"}, {"IEExtractTagByName>a", u"IE4"},
      {"IEExtractTableByName>a", u"IE5"}, {"IEExtractTagByAttrib>a", u"IE6"},
      {"IESetTimeout>a", u"STO"}, {"IEShowIE>a", u"ISH"}, {"IEFormSubmit>a", u"DFS"}, {"IEFormFill>a", u"IEF"},
      {"IEWaitTimeout>a", u"IWT"}, {"IEWaitForText>a", u"WFT"}, {"IEWaitDocumentComplete>a", u"IDC"},
      {"IEWaitFileDownload>a", u"WFD"}, {"IEWaitNew>a", u"IWN"}, {"IEWait>a", u"IEW"},
      {"ZipAddFiles>a", u"ZAF"}, {"ZipExtractFiles>a", u"ZEF"},
      {"PrintDialog>a,b", u"PTD"}, {"PrintDialogX>a", u"PRI"}, {"UISelect>a,b", u"UIZ"}, {"UISetValue>a", u"UIS"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    // The line is decoded from UTF-8 before lookup, and the code's text() is compared as a ustr.
    EXPECT_EQ(commandCode(fromUtf8(r.line)).text(), ustr(r.code));
  }
}

// splitLine skips leading blanks and cuts at the first ">" only, so "a>b" stays whole in the
// parameters. "Let>" gives empty parameters. Without a ">", the keyword is the whole trimmed line.
// The parameters are then what follows the first space ("Exit 3" gives "3"), or the whole line
// when there is no space ("Exit" gives "Exit").
TEST(LineAnatomy, KeywordAndParameters) {
  struct Row {
    const char* line;
    const char* keyword;
    const char* params;
  } rows[] = {
      {"Let>x=1", "Let", "x=1"},   {"  Let>a>b", "Let", "a>b"},  {"Exit", "Exit", "Exit"},
      {"Exit 3", "Exit 3", "3"},   {"Let>", "Let", ""},          {"\tMessage>hi there", "Message", "hi there"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const ustr line = fromUtf8(r.line);
    auto p = splitLine(line);
    EXPECT_EQ(p.keyword, fromUtf8(r.keyword));
    EXPECT_EQ(p.params, fromUtf8(r.params));
  }
}

// The static_assert pins the table to 294 entries, so adding or removing a code fails the build
// here until the count is updated. The loop maps every entry's code back through funcCodeOf and
// expects its own index. That proves the table is in enum order and no two entries share a code.
// The loop also keeps every minParams within 0..10.
TEST(CommandTable, HasEveryCodeInOrderWithItsHandler) {
  static_assert(fcCount == 294);
  EXPECT_EQ(commandInfo(fcPRE).handler, "DoPress");
  EXPECT_EQ(commandInfo(fcGPI).handler, "cxGetProcessIDs");
  EXPECT_EQ(commandInfo(fcFOB).minParams, 10);
  EXPECT_EQ(commandInfo(fcCRX).minParams, 3);
  // The lowercase "let" still finds fcLET, so the code lookup ignores case.
  EXPECT_EQ(funcCodeOf(Code(u"let")), std::optional<TFuncCodes>(fcLET));
  EXPECT_EQ(funcCodeOf(Code(u"FI2")), std::optional<TFuncCodes>(fcFI2));
  // IF> and GOS come out of commandCode but have no entry in the command table.
  EXPECT_FALSE(funcCodeOf(Code(u"IF>")).has_value());
  EXPECT_FALSE(funcCodeOf(Code(u"GOS")).has_value());
  // Shared handlers and codes only reachable by their own three letters.
  EXPECT_EQ(commandInfo(fcRPL).handler, commandInfo(fcSTR).handler);
  EXPECT_EQ(commandInfo(fcMNU).handler, commandInfo(fcSEL).handler);
  for (int i = 0; i < fcCount; ++i) {
    const auto& info = commandInfo(TFuncCodes(i));
    SCOPED_TRACE(toUtf8(info.code.text()));
    EXPECT_EQ(funcCodeOf(info.code), std::optional<TFuncCodes>(TFuncCodes(i)));
    EXPECT_GE(info.minParams, 0);
    EXPECT_LE(info.minParams, 10);
  }
}

// Lookup ignores case in both directions ("consolewriteln", "CONSOLEWRITE"). A name that
// registerAllHandlers never registers yields nullptr rather than a near match.
TEST(HandlerRegistry, FindsNamesWithoutRegardToCase) {
  HandlerRegistry r;
  host::registerAllHandlers(r);
  EXPECT_NE(r.find("consolewriteln"), nullptr);
  EXPECT_NE(r.find("CONSOLEWRITE"), nullptr);
  EXPECT_NE(r.find("cxLet"), nullptr);
  EXPECT_EQ(r.find("cxCryptEx"), nullptr);
  EXPECT_EQ(r.find("GetHandleListIndex"), nullptr);
}

TEST(Comments, InlinePairsAreRemoved) {
  struct Row {
    const char* line;
    const char* stripped;
  } rows[] = {
      {"Let>x=1 /* note */", "Let>x=1 "},
      {"Let>x=1 /* a */ y /* b */", "Let>x=1  y "},
      {"Let>x=1 */ not /* a comment", "Let>x=1 */ not /* a comment"},
      {"Let>x={\"/* kept */\"}", "Let>x={\"/* kept */\"}"},
      {"Let>x={\"a\"} /* gone */", "Let>x={\"a\"} "},
      {"/* whole */", ""},
      {"Let>x=1 /* open", "Let>x=1 /* open"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(stripInlineComments(fromUtf8(r.line)), fromUtf8(r.stripped));
  }
}

TEST(Comments, BlockCommentsForwardAndBackward) {
  std::vector<ustr> lines = {u"Let>a=1", u"/* start", u"inside", u"end */  ", u"Let>b=2", u"  /*", u"never closed"};
  EXPECT_TRUE(opensBlockComment(lines[1]));
  EXPECT_FALSE(opensBlockComment(u"/* one line */"));
  EXPECT_FALSE(opensBlockComment(u"Let>x=/*"));
  EXPECT_EQ(skipBlockForward(lines, 1), 4u);
  EXPECT_EQ(skipBlockForward(lines, 5), lines.size());
  EXPECT_TRUE(closesBlockFromBelow(lines[3]));
  EXPECT_FALSE(closesBlockFromBelow(u"/* x */"));
  EXPECT_EQ(skipBlockBackward(lines, 3), 1u);
  EXPECT_EQ(skipBlockBackward(lines, 0), static_cast<size_t>(-1));
}

// CRLF, lone CR and lone LF each count as one break. A final break adds no empty line, but a blank
// line before it is kept, and empty text gives no lines. In the byte rows, a BOM picks UTF-8,
// UTF-16 LE or UTF-16 BE. Without a BOM the bytes decode as ANSI, where 0x80 becomes U+20AC. A
// trailing odd byte in UTF-16 is dropped. The std::string(ptr, len) form keeps the embedded NUL
// bytes.
TEST(ScriptText, LinesAndEncodings) {
  EXPECT_EQ(splitLines(u"a\r\nb\rc\nd"), (std::vector<ustr>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(splitLines(u"a\r\n"), (std::vector<ustr>{u"a"}));
  EXPECT_EQ(splitLines(u"a\r\n\r\n"), (std::vector<ustr>{u"a", u""}));
  EXPECT_TRUE(splitLines(u"").empty());
  struct Row {
    const char* what;
    std::string bytes;
    ustr text;
  } rows[] = {
      {"UTF-8 BOM", "\xEF\xBB\xBF" "caf\xC3\xA9", u"caf\u00e9"},
      {"UTF-16 LE BOM", std::string("\xFF\xFE" "a\0\xE9\0", 6), u"a\u00e9"},
      {"UTF-16 BE BOM", std::string("\xFE\xFF\0a\x20\xAC", 6), u"a\u20ac"},
      {"ANSI", "caf\xE9 \x80", u"caf\u00e9 \u20ac"},
      {"odd UTF-16 byte ignored", std::string("\xFF\xFE" "a\0b", 5), u"a"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(decodeScriptBytes(r.bytes), r.text);
  }
}
