// The HTML viewer's text: structure kept, markup dropped, references decoded, hostile input survived.
#include <gtest/gtest.h>

#include "dialogs/html_text.h"

namespace cx::test {
namespace {

// Headings and paragraphs end with a blank line, br with one line end, list items get a bullet,
// table cells a tab and rows a line end, and pre keeps its spaces. Script, style, comments and
// whitespace runs collapse or vanish.
TEST(HtmlText, RendersStructureAndDropsMarkup) {
  struct Case {
    const char* html;
    const char* text;
  } const cases[] = {
      {"<html><head><title>T</title><style>p{color:red}</style></head><body><h1>Head</h1><p>One  two\nthree</p>"
       "<p>Four</p></body></html>",
       "Head\r\n\r\nOne two three\r\n\r\nFour"},
      {"a<br>b<br><br>c", "a\r\nb\r\n\r\nc"},
      {"<ul><li>x</li><li>y</li></ul>after", "\u2022 x\r\n\u2022 y\r\n\r\nafter"},
      {"<table><tr><td>1</td><td>2</td></tr><tr><th>3</th><td>4</td></tr></table>", "1\t2\r\n3\t4"},
      {"<pre>  keep\n   this</pre>x", "  keep\r\n   this\r\n\r\nx"},
      {"<script>if (a < b) document.write('<p>no</p>')</SCRIPT>yes<!-- <p>hidden</p> -->!", "yes!"},
      {"<a href=\"x>y\" title='>'>link</a> <b>bold</b>", "link bold"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &euro;&nbsp;5 &#65;&#x42;&#x1F600; &bogus; & x", "<tag> & \"q\" \u20AC 5 AB\U0001F600 &bogus; & x"},
      {"&#0; &#xD800; &#99999999999;", "\uFFFD \uFFFD \uFFFD"},
      {"1 < 2 and <3", "1 < 2 and <3"},
  };
  // Compared as UTF-8 so that a failure prints readable text; the HTML source is streamed along as
  // the message.
  for (const Case& c : cases) EXPECT_EQ(toUtf8(dialogs::htmlToText(fromUtf8(c.html))), c.text) << c.html;
}

// An unclosed tag, script, style or comment drops everything from its start onward.
TEST(HtmlText, TruncatedMarkupEndsTheText) {
  for (const char* html : {"<p", "<a href=\"never closed>", "<script>x", "<!-- open", "<style"})
    EXPECT_EQ(dialogs::htmlToText(fromUtf8(html)), u"") << html;
  // The text before the unclosed tag is kept.
  EXPECT_EQ(dialogs::htmlToText(u"text<p"), u"text");
}

}  // namespace
}  // namespace cx::test
