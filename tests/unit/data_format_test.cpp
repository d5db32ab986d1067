// JSON by path and XML by XPath, including hostile documents.
#include <gtest/gtest.h>

#include "data/json_path.h"
#include "data/xml_select.h"
#include "script_harness.h"

using namespace cx;
using namespace cx::test;

// Missing keys, out-of-range or non-numeric indexes, null, and paths that descend into a scalar
// all give empty text. Objects and arrays come back as compact JSON text.
TEST(Json, ValuesByPath) {
  const std::string doc = R"({"a":{"b":[10,20],"s":"t\u00e9xt","f":1.5,"n":null,"t":true,"o":{"k":[1,{"z":2}]}}})";
  struct Row {
    const char* path;
    const char* value;
  } rows[] = {
      {"a.b[1]", "20"},    {"a.b[0]", "10"},       {"a.x", ""},           {"a.b[2]", ""},
      {"a.s", "t\xC3\xA9xt"}, {"a.f", "1.5"},      {"a.n", ""},           {"a.t", "true"},
      {"a.b", "[10,20]"},  {"a.o.k[1].z", "2"},    {"a.o.k[1]", R"({"z":2})"}, {"a.b[x]", ""},
      {"a.s.q", ""},       {"a.b.c", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(data::jsonValueAt(doc, r.path), r.value);
  }
  // Comments inside the document are accepted, while a truncated document gives empty text.
  EXPECT_EQ(data::jsonValueAt("{\"a\": /* note */ 1}", "a"), "1");
  EXPECT_EQ(data::jsonValueAt("{\"a\":", "a"), "");
  // Deep nesting is refused, not recursed into.
  EXPECT_EQ(data::jsonValueAt(std::string(200000, '[') + std::string(200000, ']'), "[0]"), "");
  EXPECT_EQ(data::jsonValueAt(std::string(100, '[') + "7" + std::string(100, ']'), "[0][0]"),
            std::string(98, '[') + "7" + std::string(98, ']'));
}

// The result variable is overwritten even when the input is not JSON, here with empty text.
TEST(JsonCommand, AlwaysWritesItsResult) {
  const ScriptRow rows[] = {
      {"Let>j=[{\"a\":{\"b\":[10,20]}}]\nJSON>%j%,[0].a.b[1],r\nSOWrite>%r%", "20"},
      {"Let>r=old\nJSON>not json,a,r\nSOWrite>[%r%]", "[]"},
  };
  runScriptRows(rows);
}

// value is the first match's text, empty for an element without text(), and count is the number of
// matches. A path that matches nothing, or an expression that is not a node set, gives an
// XPathError.
TEST(Xml, SelectsNodesAndRefusesEntities) {
  struct Row {
    const char* xml;
    const char* xpath;
    bool ok;
    const char* value;  // or a part of the error
    size_t count;
  } rows[] = {
      {"<r><v>5</v></r>", "/r/v/text()", true, "5", 1},
      {"<r><v>5</v></r>", "/r/v", true, "", 1},
      {"<r><v a='x'>1</v><v a='y'>2</v></r>", "//v/@a", true, "x", 2},
      {"<r><v><![CDATA[<c>]]></v></r>", "/r/v/text()", true, "<c>", 1},
      {"<r><v>5</v></r>", "/r/w", false, "XPathError", 0},
      {"<r><v>5</v></r>", "count(/r/v)", false, "XPathError", 0},
      {"<r><v>5</v></r>", "/r/[", false, "XPathError", 0},
      {"<r><v>5</v>", "/r", false, "XMLParseError", 0},
      // Entities a DOCTYPE declares are never expanded, internal or external.
      {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>", "/r/text()", true, "&e;", 1},
      {"<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>", "/r/text()", true, "&b;", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.xml + std::string(" ") + r.xpath);
    const auto sel = data::xmlSelect(r.xml, r.xpath);
    ASSERT_EQ(sel.ok, r.ok) << sel.error;
    if (r.ok) {
      EXPECT_EQ(sel.value, r.value);
      EXPECT_EQ(sel.count, r.count);
    } else {
      EXPECT_NE(sel.error.find(r.value), std::string::npos) << sel.error;
    }
  }
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  // The 100000-level document parses: /a/a/a finds one node, while count() still fails as a
  // non-node-set result.
  EXPECT_EQ(data::xmlSelect(deep, "count(//a)").ok, false);
  EXPECT_EQ(data::xmlSelect(deep, "/a/a/a").count, 1u);
}

// When nothing matches, the line is reported and both r and n keep their earlier values.
TEST(XmlCommand, ResultsAndReports) {
  const ScriptRow rows[] = {
      {"Let>x=<r><v>5</v></r>\nXML>%x%,/r/v/text(),r,n\nSOWrite>%r% %n%", "5 1"},
      {"Let>r=a\nLet>n=b\nLet>x=<r/>\nXML>%x%,/r/v,r,n\nSOWrite>%r% %n%", "a b", "no node matches /r/v"},
  };
  runScriptRows(rows);
}
