// The texts the internet transfers work out themselves: received mail, URL logins, names from
// servers, telnet negotiation.
#include <gtest/gtest.h>

#include "net/http_text.h"
#include "net/local_files.h"
#include "net/mail_text.h"
#include "net/mime_reader.h"
#include "net/telnet_protocol.h"
#include "core/secret_mask.h"

namespace cx::net {
namespace {

TEST(MimeReader, DecodesPartsNamesAndEncodings) {
  const std::string message =
      "Subject: x\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\npreamble\r\n"
      "--b1\r\nContent-Type: multipart/alternative; boundary=b2\r\n\r\n"
      "--b2\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "caf=E9 =\r\nna=3Dive\r\n--b2\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n--b2--\r\n"
      "--b1\r\nContent-Type: image/png; name=\"=?utf-8?b?w6Rw?= =?utf-8?q?_b.png?=\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n/w==\r\n"
      "--b1\r\nContent-Disposition: attachment; filename*0*=utf-8''%C3%BC;\r\n filename*1=\"ber.txt\"\r\n\r\nbody\r\n"
      "--b1--\r\n";
  const auto parts = readMimeParts(message);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].text, u"café na=ive");
  EXPECT_TRUE(parts[1].isText());
  EXPECT_EQ(parts[1].contentType, "text/html");
  EXPECT_EQ(parts[2].fileName, u"äp b.png");
  EXPECT_EQ(parts[2].bytes, std::string("\0\1\2\377", 4));
  EXPECT_EQ(parts[3].fileName, u"über.txt");
  EXPECT_FALSE(parts[3].isText());
  // A message without parts is its one text part; a missing closing delimiter loses nothing.
  EXPECT_EQ(readMimeParts("Subject: y\r\n\r\nplain\r\n")[0].text, u"plain\r\n");
  EXPECT_EQ(readMimeParts("Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\n\r\nopen end")[0].text,
            u"open end");
  // A continuation number beyond any integer is no piece of the name.
  EXPECT_EQ(readMimeParts("Content-Type: multipart/mixed; boundary*99999999999=\"z\"; boundary=q\r\n\r\n"
                          "--q\r\n\r\nin\r\n--q--\r\n")[0].text,
            u"in");
}

TEST(MimeReader, QuotedPrintableEdges) {
  const struct {
    const char* in;
    const char* out;
  } rows[] = {{"a=\r\nb", "ab"}, {"a= \t\nb", "ab"}, {"=41=4a=zz", "AJ=zz"}, {"end=", "end"}, {"=4", "=4"}};
  for (const auto& r : rows) EXPECT_EQ(decodeQuotedPrintable(r.in), r.out) << r.in;
}

TEST(MailText, HeadersAndAddresses) {
  EXPECT_EQ(parseAddressList(u"a@x.org; \"Doe, J\" <j@x.org>,,b@x.org"),
            (std::vector<std::string>{"a@x.org", "j@x.org", "b@x.org"}));
  EXPECT_EQ(headerValue(u"Hi\r\nBcc: victim@x.org"), "Hi  Bcc: victim@x.org");
  EXPECT_EQ(encodeHeaderWord(u"plain"), "plain");
  EXPECT_EQ(decodeHeaderWords(encodeHeaderWord(u"Grüße")), u"Grüße");
  EXPECT_EQ(decodeHeaderWords("=?ISO-8859-1?Q?caf=E9?= =?utf-8?B?IQ==?= end"), u"café! end");
}

TEST(HttpText, LoginFromUrl) {
  const struct {
    const char16_t* url;
    bool found;
    const char16_t *user, *password, *rest;
  } rows[] = {
      {u"http://bob:pw@host/x", true, u"bob", u"pw", u"http://host/x"},
      {u"http://bob:p:w@host:81/", true, u"bob", u"p:w", u"http://host:81/"},
      {u"http://host:8080/path@x", false, u"", u"", u"http://host:8080/path@x"},  // "@" in the path
      {u"http://bob@host/", false, u"", u"", u"http://bob@host/"},
      {u"host/x", false, u"", u"", u"host/x"},
  };
  for (const auto& r : rows) {
    ustr url = r.url, user, password;
    EXPECT_EQ(takeUrlLogin(url, user, password), r.found) << toUtf8(r.url);
    EXPECT_EQ(url, r.rest);
    EXPECT_EQ(user, r.user);
    EXPECT_EQ(password, r.password);
  }
}

TEST(LocalFiles, SafeBaseName) {
  const struct {
    const char16_t *in, *out;
  } rows[] = {{u"report.txt", u"report.txt"}, {u"../../etc/passwd", u"passwd"}, {u"..\\..\\boot.ini", u"boot.ini"},
              {u"C:evil.exe", u"Cevil.exe"}, {u"..", u""}, {u"a<b>|c?.txt. ", u"abc.txt"}, {u"dir/", u""}};
  for (const auto& r : rows) EXPECT_EQ(safeBaseName(r.in), r.out) << toUtf8(r.in);
}

TEST(TelnetProtocol, NegotiatesAndKeepsData) {
  TelnetProtocol t("dumb");
  std::string data, reply;
  const std::string in = "\xff\xfd\x18\xff\xfd\x1f\xff\xfb\x01" "ab\xff\xff" "c\xff\xfa\x18\x01\xff\xf0";
  // Fed one byte at a time: commands cut between reads are finished by the next read.
  for (char c : in) t.receive(std::string_view(&c, 1), data, reply);
  EXPECT_EQ(data, "ab\xff" "c");
  EXPECT_EQ(reply, std::string("\xff\xfb\x18\xff\xfc\x1f\xff\xfd\x01\xff\xfa\x18\x00" "dumb\xff\xf0", 19));
  EXPECT_EQ(TelnetProtocol::escape("a\xff" "b"), "a\xff\xff" "b");
}

TEST(HttpText, DecodesByCharset) {
  EXPECT_EQ(decodeBody("caf\xc3\xa9", ""), u"café");
  EXPECT_EQ(decodeBody("caf\xe9", "ISO-8859-1"), u"café");
  EXPECT_EQ(decodeBody("caf\xc3\xa9", "utf-8"), u"café");
}

}  // namespace
}  // namespace cx::net

namespace cx::interp {
namespace {

TEST(LogMask, HidesPasswordsOfLinesAndUrls) {
  const struct {
    const char16_t *in, *out;
  } rows[] = {
      {u"FTPGetFile>host,bob,s3cret,21,c:\\x,,a.txt,I", u"FTPGetFile>host,bob,***,21,c:\\x,,a.txt,I"},
      {u"  RetrievePOP3>mail,bob,pw,c:\\in", u"  RetrievePOP3>mail,bob,***,c:\\in"},
      {u"HTTPRequest>http://bob:pw@host:81/x?a=b,,GET,,R", u"HTTPRequest>http://bob:***@host:81/x?a=b,,GET,,R"},
      {u"HTTPRequest>http://host/x@y,,GET,,R", u"HTTPRequest>http://host/x@y,,GET,,R"},
      {u"Let>a=b", u"Let>a=b"},
  };
  for (const auto& r : rows) EXPECT_EQ(maskLineSecrets(r.in), r.out) << toUtf8(r.in);
}

}  // namespace
}  // namespace cx::interp
