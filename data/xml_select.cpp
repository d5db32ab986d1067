#include "data/xml_select.h"

#include <pugixml.hpp>

#include <optional>

namespace cx::data {

namespace {

// The node value as the DOM defines it: the text of a text, CDATA, comment, processing instruction
// or attribute node; empty for elements and documents.
std::string nodeValue(const pugi::xpath_node& n) {
  if (n.attribute()) return n.attribute().value();
  switch (n.node().type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi: return n.node().value();
    default: return {};
  }
}

}  // namespace

XmlSelection xmlSelect(std::string_view xml, std::string_view xpath) {
  XmlSelection out;
  pugi::xml_document doc;
  // parse_default leaves parse_doctype off: a DOCTYPE is skipped whole.
  const pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
                      pugi::encoding_utf8);
  if (!parsed) {
    out.error = std::string("XMLParseError: ") + parsed.description() + " at offset " +
                std::to_string(parsed.offset);
    return out;
  }
  // The library reports a malformed expression by throwing.
  std::optional<pugi::xpath_query> compiled;
  try {
    compiled.emplace(std::string(xpath).c_str());
  } catch (const pugi::xpath_exception& e) {
    out.error = std::string("XPathError: ") + e.what();
    return out;
  }
  pugi::xpath_query& query = *compiled;
  if (query.return_type() != pugi::xpath_type_node_set) {
    out.error = "XPathError: the expression does not select nodes: " + std::string(xpath);
    return out;
  }
  pugi::xpath_node_set nodes = query.evaluate_node_set(doc);
  if (nodes.empty()) {
    out.error = "XPathError: no node matches " + std::string(xpath);
    return out;
  }
  nodes.sort();
  out.ok = true;
  out.value = nodeValue(nodes.first());
  out.count = nodes.size();
  return out;
}

}  // namespace cx::data
