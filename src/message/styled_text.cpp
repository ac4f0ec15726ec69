/*
 * Keeps colours as byte ranges beside the text and turns them into escape codes only when drawing.
 * Appending shifts the added ranges, which keeps them in text order. DrawTo relies on that order
 * to walk the text once, alternating gaps in the base style with spans in their own.
 */
#include "message/styled_text.hpp"

#include <algorithm>

#include "message/output.hpp"
#include "message/visible.hpp"

namespace message {

namespace {

void AppendPart(std::string& out, std::string_view part, std::string_view sgr, bool color) {
  // Adjacent spans leave an empty gap between them, which must not emit codes.
  if (part.empty()) return;
  const bool styled = color && !sgr.empty();
  if (styled) {
    out += "\x1b[";
    out += sgr;
    out += 'm';
  }
  AppendVisible(out, part);
  if (styled) out += "\x1b[0m";
}

}  // namespace

StyledText::StyledText(std::string text, std::string_view sgr) : text_(std::move(text)) {
  if (!text_.empty() && !sgr.empty()) spans_.push_back({0, text_.size(), std::string(sgr)});
}

StyledText& StyledText::operator+=(const StyledText& more) {
  const std::size_t shift = text_.size();
  text_ += more.text_;
  for (const Span& span : more.spans_) spans_.push_back({span.begin + shift, span.end + shift, span.sgr});
  return *this;
}

void StyledText::DrawTo(std::string& out, std::size_t begin, std::size_t end, std::string_view base) const {
  const bool color = ColorEnabled();
  const std::string_view text = text_;
  std::size_t at = begin;
  // Drawing [2, 8) with a span [4, 10) gives [2, 4) in base and [4, 8) in the span's style,
  // leaving no tail.
  for (const Span& span : spans_) {
    if (span.end <= at) continue;
    if (span.begin >= end) break;
    const std::size_t from = std::max(span.begin, at);
    AppendPart(out, text.substr(at, from - at), base, color);
    const std::size_t to = std::min(span.end, end);
    AppendPart(out, text.substr(from, to - from), span.sgr, color);
    at = to;
  }
  if (at < end) AppendPart(out, text.substr(at, end - at), base, color);
}

std::string StyledText::Draw(std::string_view base) const {
  std::string out;
  out.reserve(text_.size());
  DrawTo(out, 0, text_.size(), base);
  return out;
}

}  // namespace message
