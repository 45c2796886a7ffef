// Writing SVG elements into a figure body: attribute number formats and text escaping.
// Numbers never go through printf or streams, so figures read the same in every locale.
#pragma once

#include <string>
#include <string_view>

namespace figures {

// Fixed point with exactly one digit after the point ("96.0", "123.5").
void append_one_decimal(std::string& out, double x);
std::string one_decimal(double x);
// Fixed point with exactly two digits after the point ("0.12").
void append_two_decimals(std::string& out, double x);
// The shortest text that reads back as x, without exponent and without a trailing ".0".
void append_plain(std::string& out, double x);
std::string plain(double x);

// "&", "<", ">" and '"' as entities; XML-illegal control characters become U+FFFD so that a
// user's text can never break a document. XML has no escape for a control, so this is not the
// JSON writer's logic.
std::string xml_escape(std::string_view text);
void append_xml_escaped(std::string& out, std::string_view text);

// One element being written: the start tag is open until end() or text() closes it.
class Tag {
 public:
  Tag(std::string& out, std::string_view name);
  Tag& attr(std::string_view name, std::string_view value);
  Tag& one(std::string_view name, double value);    // one decimal
  Tag& plain(std::string_view name, double value);  // shortest plain form
  // "/>": an empty element.
  void end();
  // ">" + escaped content + "</name>".
  void text(std::string_view content);
  // ">" only: children follow, the caller writes the end tag.
  void open();

 private:
  std::string& out_;
  std::string_view name_;
};

}  // namespace figures
