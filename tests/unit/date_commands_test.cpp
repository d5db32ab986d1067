/*
 * Runs the date and time commands through the script interpreter against a fake clock, locale and
 * file store, and checks what each leaves behind. DateHarness adds the date handlers to the script
 * harness and reads variables from the last run. runCases builds a fresh harness for every case
 * and presets r. It then checks r and either no message or a single message that holds the
 * expected fragment. The other tests read the console or the fake files that the stamp commands
 * append to.
 */
#include <gtest/gtest.h>

#include "script_harness.h"
#include "vars/params.h"

namespace cx::vars {
std::span<const interp::HandlerEntry> dateHandlers();
}

namespace cx {
namespace {

using test::ScriptHarness;

// The fake clock stands at 2025-12-09 12:00:01 (a Tuesday); the fake locale writes dd/MM/yyyy and HH:mm:ss.
struct DateHarness : ScriptHarness {
  DateHarness() { registry.add(vars::dateHandlers()); }
  // Reads from the context of the last run, so it means something only after run.
  ustr var(uview name) { return vars::resolveParam(*interpreter.lastContext(), name); }
  // Dereferences the read result, so the path must already be in the fake file store.
  std::string file(const char* path) { return *fp.files.readAll(fromUtf8(path)); }
};

// One script line, the value it leaves in r and the message it reports (empty: none).
struct Case {
  const char* line;
  const char16_t* result;
  const char16_t* message;
};

void runCases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    DateHarness h;
    // Presetting r separates a command that rejects its parameters before writing (r stays unset)
    // from one that writes a fallback value.
    h.run(std::string("Let>r=unset\n") + c.line);
    EXPECT_EQ(h.var(u"r"), c.result);
    const auto shown = h.messages();
    // An empty expected message means none may be shown; otherwise exactly one message must
    // contain the fragment.
    if (*c.message == 0) {
      EXPECT_TRUE(shown.empty()) << toUtf8(shown.empty() ? u"" : shown[0]);
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.message), ustr::npos) << toUtf8(shown[0]);
    }
  }
}

TEST(DateCommands, TheCurrentMomentInTheUserFormats) {
  DateHarness h;
  h.run(
      "GetDate>d\nGetTime>t\nYear>y\nMonth>m\nDay>dd\nDayOfWeek>w\nHour>hh\nMin>n\nSec>s\n"
      "SOWrite>%d%|%t%|%y%|%m%|%dd%|%w%|%hh%|%n%|%s%");
  // Day 3 is Tuesday, counting Sunday as 1; the day, minute and second come back with two digits
  // (09, 00, 01).
  EXPECT_EQ(h.fp.console.out, u"09/12/2025|12:00:01|2025|12|09|3|12|00|01");

  DateHarness us;
  us.fp.locale.f.shortDate = u"M/d/yyyy";
  us.fp.locale.f.longTime = u"h:mm:ss tt";
  us.fp.clock.today = 45998 + (21 * 60 + 5) / 1440.0;  // Sunday 2025-12-07 21:05 (plus the clock's second)
  us.run("GetDate>d\nGetTime>t\nHour>hh\nDayOfWeek>w\nSOWrite>%d%|%t%|%hh%|%w%");
  // The changed pictures give a month and day without leading zeros and a 12-hour time with PM.
  // Hour stays on the 24-hour clock, and Sunday gives 1.
  EXPECT_EQ(us.fp.console.out, u"12/7/2025|9:05:01 PM|21|1");
}

TEST(DateCommands, DateAdd) {
  // Month and year steps clamp to the target month's last day, and a time is kept. An unknown unit
  // changes nothing and shows no message. A bad date, a fractional or empty amount, or a result
  // past 9999 leaves the input date in r and shows a message. A wrong parameter count leaves r
  // unset.
  runCases({
      {"DateAdd>31/01/2024,M,1,r", u"29/02/2024", u""},
      {"DateAdd>31/01/2025,months,1,r", u"28/02/2025", u""},
      {"DateAdd>29/02/2024,Y,1,r", u"28/02/2025", u""},
      {"DateAdd>09/12/2025,d,-10,r", u"29/11/2025", u""},
      {"DateAdd>09/12/2025,W,+2,r", u"23/12/2025", u""},
      {"DateAdd>09/12/2025 18:30,D,1,r", u"10/12/2025 18:30:00", u""},
      {"DateAdd>09/12/2025,X,5,r", u"09/12/2025", u""},
      {"DateAdd>\"09/12/2025\",D,1,r", u"10/12/2025", u""},
      {"Let>when=09/12/2025\nLet>n=3\nDateAdd>when,D,n,r", u"12/12/2025", u""},
      {"DateAdd>31/02/2025,D,1,r", u"31/02/2025", u"Bad Date Format in DateAdd"},
      {"DateAdd>09/12/2025,D,1.5,r", u"09/12/2025", u"Bad Date Format in DateAdd"},
      {"DateAdd>09/12/2025,D,,r", u"09/12/2025", u"Bad Date Format in DateAdd"},
      {"DateAdd>31/12/9999,D,1,r", u"31/12/9999", u"Bad Date Format in DateAdd"},
      {"DateAdd>09/12/2025,D,1,r,extra", u"unset", u"Incorrect number of parameters in DateAdd"},
  });
}

TEST(DateCommands, DateDiffDatePartDateLocal) {
  // Differences are absolute and truncated, so 40 days give 5 weeks and 1 month. Q yields 0
  // without a message. An impossible DateLocal date clears r and shows a message, while $7E9 reads
  // as the year 2025.
  runCases({
      {"DateDiff>01/01/2025,10/02/2025,M,r", u"1", u""},
      {"DateDiff>10/02/2025,01/01/2025,W,r", u"5", u""},
      {"DateDiff>01/01/2025,10/02/2025,D,r", u"40", u""},
      {"DateDiff>01/01/2025,10/02/2025,Y,r", u"0", u""},
      {"DateDiff>01/01/2025,10/02/2025,Q,r", u"0", u""},
      {"DateDiff>09/12/2025 23:00,10/12/2025 01:00,D,r", u"0", u""},
      {"DateDiff>01/01/2025,x,D,r", u"0", u"Bad Date Format in DateDiff"},
      {"DateDiff>1,2,3,r,5", u"unset", u"Incorrect number of parameters in DateDiff"},
      {"DatePart>09/12/2025,D,r", u"9", u""},
      {"DatePart>09/12/2025 14:00,month,r", u"12", u""},
      {"DatePart>09/12/2025,y,r", u"2025", u""},
      {"DatePart>09/12/2025,Q,r", u"0", u""},
      {"DatePart>31/13/2025,D,r", u"0", u"Bad Date Format in DatePart"},
      {"DatePart>\"a,b\",D", u"unset", u"Incorrect number of parameters in DatePart"},
      {"DateLocal>2024,2,29,r", u"29/02/2024", u""},
      {"DateLocal>$7E9, 12,9,r", u"09/12/2025", u""},  // read leniently: hexadecimal, a leading blank
      {"DateLocal>2025,2,29,r", u"", u"Bad Date Parms in DateLocal"},
      {"DateLocal>2025,x,1,r", u"", u"Bad Date Parms in DateLocal"},
  });
}

TEST(DateCommands, TimeAddTimeDiffTimePartTimeLocal) {
  // TimeAdd wraps at midnight and writes hh:mm:ss on success, but on bad input it leaves the text
  // as typed, such as 25:00. TimeDiff truncates 90 minutes to 1 hour. TimePart also reads 12-hour
  // times.
  runCases({
      {"TimeAdd>23:30:00,H,1,r", u"00:30:00", u""},
      {"TimeAdd>00:00:10,S,-20,r", u"23:59:50", u""},
      {"TimeAdd>10:00,m,90,r", u"11:30:00", u""},
      {"TimeAdd>10:00,X,90,r", u"10:00:00", u""},
      {"TimeAdd>25:00,H,1,r", u"25:00", u"Bad Date Format in TimeAdd"},
      {"TimeAdd>10:00,H,one,r", u"10:00", u"Bad Date Format in TimeAdd"},
      {"TimeAdd>10:00,H,1", u"unset", u"Missing parameters"},
      {"TimeDiff>10:00:00,08:30:00,M,r", u"90", u""},
      {"TimeDiff>08:30:00,10:00:00,H,r", u"1", u""},
      {"TimeDiff>08:30:00,10:00:00,s,r", u"5400", u""},
      {"TimeDiff>08:30:00,10:00:00,D,r", u"0", u""},
      {"TimeDiff>08:30:00,noon,S,r", u"0", u"Bad Date Format in TimeDiff"},
      {"TimePart>14:05:07,H,r", u"14", u""},
      {"TimePart>2:05:07 PM,M,r", u"5", u""},
      {"TimePart>14:05:07,S,r", u"7", u""},
      {"TimePart>14:05:07,Z,r", u"0", u""},
      {"TimePart>14:05:99,S,r", u"0", u"Bad Date Format in TimePart"},
      {"TimeLocal>9,5,3,r", u"09:05:03", u""},
      {"TimeLocal>23,59,59,r", u"23:59:59", u""},
      {"TimeLocal>24,0,0,r", u"", u"Bad Date Parms in TimeLocal"},
      {"TimeLocal>23,60,0,r", u"", u"Bad Date Parms in TimeLocal"},
      {"TimeLocal>1,2,3,r,x", u"unset", u"Incorrect number of parameters in TimeLocal"},
  });
}

TEST(DateCommands, ResultsReadBackInTheUserFormats) {
  DateHarness h;
  h.fp.locale.f.shortDate = u"dd-MMM-yy";
  h.fp.locale.f.longTime = u"h:mm:ss tt";
  // Each result goes back into the next command in the locale's own pictures, so the commands must
  // parse what they wrote. For example, 29 February 2024 plus a year clamps to 28-Feb-25, and
  // 13:05 minus two hours gives 11:05 AM.
  h.run(
      "GetDate>today\nDateAdd>%today%,M,1,next\nDateDiff>%today%,%next%,D,days\nDateLocal>2024,2,29,leap\n"
      "DateAdd>%leap%,Y,1,r\nTimeLocal>13,5,0,t\nTimeAdd>%t%,H,-2,t2\n"
      "SOWrite>%today%|%next%|%days%|%r%|%t%|%t2%");
  EXPECT_EQ(h.fp.console.out, u"09-Dec-25|09-Jan-26|31|28-Feb-25|1:05:00 PM|11:05:00 AM");
  EXPECT_TRUE(h.messages().empty());
}

TEST(DateCommands, StampedLinesAreAppendedInTheAnsiCodePage) {
  DateHarness h;
  h.fp.files.files[u"C:\\WORK\\LOG.TXT"] = "first\r\n";
  h.fp.clock.ms = 1042;
  h.run("TimeStamp>log.txt,started, ok\nLet>who=Zo\xC3\xA9\nDateStamp>C:\\work\\log.txt,%who%\nSOWrite>done");
  // The relative log.txt and the full path both reach the one stored file, whatever their case.
  // The clock's 1042 shows as 042, and the script's UTF-8 é is written as the single byte E9. Each
  // line ends in CR LF, and the comma in "started, ok" stays in the text.
  EXPECT_EQ(h.file("C:\\work\\log.txt"), "first\r\n12:00:01:042 - started, ok\r\n2025-12-09:12:00:01:042 - Zo\xE9\r\n");
  EXPECT_EQ(h.fp.console.out, u"done");

  DateHarness fresh;
  fresh.run("TimeStamp>new.txt,x\nSOWrite>done");
  EXPECT_EQ(fresh.file("new.txt"), "12:00:01:000 - x\r\n");
}

TEST(DateCommands, AStampThatCannotBeWrittenIsAnErrorAndTheScriptGoesOn) {
  DateHarness h;
  // The missing folder makes the append fail; the message names the path, and the next line still
  // runs.
  h.run("DateStamp>C:\\missing\\log.txt,x\nSOWrite>after");
  ASSERT_EQ(h.messages().size(), 1u);
  EXPECT_NE(h.messages()[0].find(u"C:\\missing\\log.txt"), ustr::npos);
  EXPECT_EQ(h.fp.console.out, u"after");
}

}  // namespace
}  // namespace cx
