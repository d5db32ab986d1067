// The text form of a component stream: a tree of "object Name: Class ... end" sections whose lines set
// typed property values. Pure reading: the result is a description that the window side builds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/text.h"

namespace cx::dialogs {

struct FormProperty;

// One collection item: "item" ... "end" inside angle brackets.
struct FormItem {
  std::vector<FormProperty> props;
};

struct FormValue {
  enum class Kind : uint8_t { Integer, Float, String, Ident, Set, List, Binary, Collection };
  Kind kind = Kind::Integer;
  int64_t integer = 0;
  double number = 0;
  ustr text;                    // String: the joined text; Ident: the identifier
  std::vector<ustr> names;      // Set: the member identifiers
  std::vector<FormValue> list;  // List: the values in round brackets
  std::string bytes;            // Binary: the bytes of the hexadecimal digits
  std::vector<FormItem> items;  // Collection
};

struct FormProperty {
  ustr name;  // dotted for nested properties (Font.Name)
  FormValue value;
  int line = 0;
};

struct FormObject {
  ustr name;  // empty when the section names only its class
  ustr className;
  int line = 0;
  std::vector<FormProperty> props;
  std::vector<FormObject> children;
};

struct FormError {
  int line = 0;  // 1-based line of the block where reading stopped
  ustr message;
};

// Reads the form text into root. On a syntax error returns false with the error; root then holds
// what was read up to it (sections already closed, and the open ones as far as they went).
bool readFormText(uview text, FormObject& root, FormError& error);

// The classes a block may create; the root section's class is not looked at.
bool isFormClass(uview className);

// Loading ends at the first section whose class may not be created: that section and every section
// after it in the text are removed. Returns the unknown class, or an empty text when all are known.
ustr cutAtUnknownClass(FormObject& root);

// Every section below the root is owned by the root: a name already used by another section (letter
// case ignored) becomes the class name without its first letter followed by 2, 3, ... until it is free.
void uniqueFormNames(FormObject& root);

// The property's value as the text a script reads back: integers in decimal, identifiers as written,
// sets as names in square brackets, lists one per line.
ustr formValueText(const FormValue& v);

}  // namespace cx::dialogs
