// Selecting nodes of an XML text by XPath. Document type declarations are passed over: no entity
// they declare is expanded and nothing outside the text is ever loaded.
#pragma once
#include <string>
#include <string_view>

namespace cx::data {

struct XmlSelection {
  bool ok = false;
  std::string error;  // "kind: message" when not ok
  std::string value;  // node value of the first node in document order
  size_t count = 0;
};

XmlSelection xmlSelect(std::string_view xml, std::string_view xpath);

}  // namespace cx::data
