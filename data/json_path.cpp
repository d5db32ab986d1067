/*
 * Reads one value from a JSON text by a dotted path with bracketed indices. A scan of bracket
 * depth first rejects texts nested deeper than kJsonMaxDepth. The text is then parsed without
 * exceptions and with comments allowed, and walk follows the path one step at a time. A string
 * comes back as its characters and any other value as compact JSON.
 */
#include "data/json_path.h"

#include <nlohmann/json.hpp>

namespace cx::data {

namespace {

using nlohmann::json;

// Nesting depth of brackets outside strings: a cheap guard run before the parser.
bool tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Walks one path; nullptr when a step finds nothing.
const json* walk(const json& root, std::string_view path) {
  const json* cur = &root;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      const size_t close = path.find(']', i);
      // An index step on anything but an array ends the walk with nothing.
      if (close == std::string_view::npos || !cur->is_array()) return nullptr;
      size_t index = 0;
      const std::string_view digits = path.substr(i + 1, close - i - 1);
      // At most nine digits, so index * 10 cannot overflow. "[007]" is index 7; "[]", "[-1]" and
      // "[1x]" all fail.
      if (digits.empty() || digits.size() > 9) return nullptr;
      for (char d : digits) {
        if (d < '0' || d > '9') return nullptr;
        index = index * 10 + size_t(d - '0');
      }
      if (index >= cur->size()) return nullptr;
      cur = &(*cur)[index];
      i = close + 1;
      continue;
    }
    // A name runs up to the next '.' or '['. "a.b[1]" is walked as "a", then "b", then index 1.
    // Repeated dots are skipped, and an empty path returns the root.
    const size_t end = path.find_first_of(".[", i);
    const std::string name(path.substr(i, end == std::string_view::npos ? path.size() - i : end - i));
    if (!cur->is_object()) return nullptr;
    const auto it = cur->find(name);
    if (it == cur->end()) return nullptr;
    cur = &*it;
    i = end == std::string_view::npos ? path.size() : end;
  }
  return cur;
}

}  // namespace

std::string jsonValueAt(std::string_view text, std::string_view path) {
  if (tooDeep(text)) return {};
  const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) return {};
  const json* v = walk(doc, path);
  // A null value gives the same empty result as a missing one.
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  // Invalid UTF-8 inside strings is replaced rather than thrown about.
  return v->dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace cx::data
