/*
 * Builds the document as one string, while a stack of open element names sets the indent and
 * supplies the closing tags. The constructor opens the root; Finish closes what remains and moves
 * the string out, so a writer serves one document.
 */
#include "app/SvgWriter.h"

#include <cmath>
#include <cstdio>

namespace crumble::app {

SvgWriter::SvgWriter(double width, double height) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
               {"width", Number(width)},
               {"height", Number(height)},
               {"viewBox", "0 0 " + Number(width) + " " + Number(height)}});
}

std::string SvgWriter::Number(double value) {
  if (!std::isfinite(value)) return "0";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  // The loop stops at the point: 100.00 is now "100." and loses only that.
  if (s.back() == '.') s.pop_back();
  // -0.001 prints as "-0.00" and gets here as "-0".
  if (s == "-0") s = "0";
  return s;
}

// One pass, so an added & is not escaped again; single quotes can stay, as Tag uses double ones.
std::string SvgWriter::Escape(std::string_view text) {
  std::string s;
  for (char c : text) {
    switch (c) {
      case '&':
        s += "&amp;";
        break;
      case '<':
        s += "&lt;";
        break;
      case '>':
        s += "&gt;";
        break;
      case '"':
        s += "&quot;";
        break;
      default:
        s += c;
    }
  }
  return s;
}

void SvgWriter::Tag(std::string_view name, Attributes attributes) {
  out_.append(2 * open_.size(), ' ');
  out_ += '<';
  out_ += name;
  for (const auto& [key, value] : attributes) {
    out_ += ' ';
    out_ += key;
    out_ += "=\"";
    out_ += Escape(value);
    out_ += '"';
  }
}

void SvgWriter::Open(std::string_view name, Attributes attributes) {
  Tag(name, attributes);
  out_ += ">\n";
  // Pushed after Tag, which indents by the parents alone.
  open_.emplace_back(name);
}

void SvgWriter::Close() {
  if (open_.empty()) return;
  out_.append(2 * (open_.size() - 1), ' ');
  out_ += "</" + open_.back() + ">\n";
  open_.pop_back();
}

void SvgWriter::Empty(std::string_view name, Attributes attributes) {
  Tag(name, attributes);
  out_ += "/>\n";
}

void SvgWriter::Text(Attributes attributes, std::string_view content) {
  Tag("text", attributes);
  out_ += '>';
  // No line break around the content, since it would become part of the text.
  out_ += Escape(content);
  out_ += "</text>\n";
}

std::string SvgWriter::Finish() {
  while (!open_.empty()) Close();
  return std::move(out_);
}

}  // namespace crumble::app
