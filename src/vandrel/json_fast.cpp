/*
 * Parses JSON text with simdjson and serves its values through small copyable nodes. ParseFast
 * fills a heap-held parser and stores the root; the nodes reached from there are raw element
 * bytes, turned back into simdjson elements at each access. Converting a node to an AnyValue also
 * sets two per-thread flags, which FastReadKeptNumbers consults afterwards. So parsing, converting
 * and asking must happen on one thread, in that order, with no other ParseFast between.
 */
#include "vandrel/json_fast.hpp"

#include <cctype>
#include <cstring>
#include <type_traits>

#include <simdjson.h>

#include "vandrel/json_reader.hpp"

namespace vandrel {

namespace dom = simdjson::dom;
using AnyValue = nlohmann::json;

// Copying bytes with memcpy avoids aliasing one type as the other; the assertion makes a change in
// simdjson's element size fail the build.
struct FastNodeAccess {
  static_assert(std::is_trivially_copyable_v<dom::element> && sizeof(dom::element) == sizeof(FastNode::element_));

  static dom::element Element(const FastNode& node) {
    dom::element element;
    std::memcpy(static_cast<void*>(&element), node.element_, sizeof element);
    return element;
  }
  static FastNode Node(const dom::element& element) {
    FastNode node;
    std::memcpy(node.element_, static_cast<const void*>(&element), sizeof element);
    return node;
  }
};

namespace {

dom::element ElementOf(const FastNode& node) { return FastNodeAccess::Element(node); }

// What ToAny met since the last ParseFast on this thread: a decimal, whose text is lost for sure,
// and a zero, which may have been written "-0".
thread_local bool decimalInAny = false;
thread_local bool zeroInAny = false;

// Recurses once per nesting level, so the depth bound given to the parser in ParseFast also bounds
// this stack. The flags are only ever raised here, so they cover all conversions since the last
// parse.
AnyValue ToAny(const dom::element& element) {
  switch (element.type()) {
    case dom::element_type::OBJECT: {
      // Starting from an explicit object keeps an empty {} from turning into null; the array case
      // does the same for [].
      AnyValue out = AnyValue::object();
      // Assigned, so that of two equal keys the later wins, as in the document tree's copy.
      for (dom::key_value_pair member : dom::object(element)) out[std::string(member.key)] = ToAny(member.value);
      return out;
    }
    case dom::element_type::ARRAY: {
      AnyValue out = AnyValue::array();
      for (dom::element value : dom::array(element)) out.push_back(ToAny(value));
      return out;
    }
    case dom::element_type::INT64: {
      // The document tree holds a whole number of at least zero as unsigned.
      std::int64_t value = std::int64_t(element);
      zeroInAny |= value == 0;
      return value >= 0 ? AnyValue(static_cast<std::uint64_t>(value)) : AnyValue(value);
    }
    case dom::element_type::UINT64: return AnyValue(std::uint64_t(element));
    case dom::element_type::DOUBLE: decimalInAny = true; return AnyValue(double(element));
    case dom::element_type::STRING: return AnyValue(std::string(std::string_view(element)));
    case dom::element_type::BOOL: return AnyValue(bool(element));
    case dom::element_type::NULL_VALUE: break;
  }
  return AnyValue();
}

}  // namespace

JsonKind FastNode::Kind() const {
  switch (ElementOf(*this).type()) {
    case dom::element_type::OBJECT: return JsonKind::Object;
    case dom::element_type::ARRAY: return JsonKind::Array;
    case dom::element_type::STRING: return JsonKind::String;
    case dom::element_type::BOOL: return JsonKind::Bool;
    case dom::element_type::NULL_VALUE: return JsonKind::Null;
    default: return JsonKind::Number;
  }
}

std::string_view FastNode::String() const { return std::string_view(ElementOf(*this)); }

bool FastNode::Bool() const { return bool(ElementOf(*this)); }

// A negative number keeps the default kind Signed: -7 gives i = -7 and u = 0, while 7 gives
// Unsigned with both i and u at 7. simdjson reports UINT64 only above the signed range, so there i
// stays 0.
JsonNumber FastNode::Number() const {
  dom::element element = ElementOf(*this);
  JsonNumber number;
  switch (element.type()) {
    case dom::element_type::INT64:
      number.i = std::int64_t(element);
      if (number.i >= 0) {
        number.kind = JsonNumber::Kind::Unsigned;
        number.u = static_cast<std::uint64_t>(number.i);
      }
      break;
    case dom::element_type::UINT64:
      number.kind = JsonNumber::Kind::Unsigned;
      number.u = std::uint64_t(element);
      break;
    default:
      number.kind = JsonNumber::Kind::Float;
      number.d = double(element);
      break;
  }
  return number;
}

// Scalars count as 0 rather than failing.
std::size_t FastNode::Size() const {
  dom::element element = ElementOf(*this);
  if (element.is_array()) return dom::array(element).size();
  if (element.is_object()) return dom::object(element).size();
  return 0;
}

// Scans members linearly and compares unescaped keys byte for byte. A node that is not an object
// makes the conversion throw simdjson_error.
bool FastNode::HasMember(std::string_view key) const {
  for (dom::key_value_pair member : dom::object(ElementOf(*this))) {
    if (member.key == key) return true;
  }
  return false;
}

nlohmann::json FastNode::ToAnyValue() const { return ToAny(ElementOf(*this)); }

// Equal keys are each visited, unlike in ToAny, where they collapse into one. The node passed is a
// temporary, so a visitor that keeps it must copy it.
bool FastNode::VisitMembers(MemberVisit visit, void* ctx) const {
  for (dom::key_value_pair member : dom::object(ElementOf(*this))) {
    if (!visit(ctx, member.key, FastNodeAccess::Node(member.value))) return false;
  }
  return true;
}

bool FastNode::VisitElements(ElementVisit visit, void* ctx) const {
  for (dom::element value : dom::array(ElementOf(*this))) {
    if (!visit(ctx, FastNodeAccess::Node(value))) return false;
  }
  return true;
}

// Elements point into the parser, so it sits on the heap: moving a FastDocument moves only the
// pointer, and nodes already handed out stay valid.
struct FastDocument::Parser {
  dom::parser parser;
};

// Defaulted here because destroying the unique_ptr needs the complete Parser.
FastDocument::FastDocument() = default;
FastDocument::~FastDocument() = default;
FastDocument::FastDocument(FastDocument&&) noexcept = default;
FastDocument& FastDocument::operator=(FastDocument&&) noexcept = default;

static_assert(kFastReadPadding >= simdjson::SIMDJSON_PADDING);

// Must get the text last parsed. "[0]" raises the zero flag but holds no "-0", so it passes;
// "[-0]" fails at the bracket. A date such as "2024-01-05" passes, as a digit follows both
// matches.
bool FastReadKeptNumbers(std::string_view text) {
  if (decimalInAny) return false;
  if (!zeroInAny) return true;
  // A "-0" that no digit, point or exponent follows, strings included: at worst a needless reread.
  for (std::size_t at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
    // A match at the very end counts as followed by a space, so a text that is just "-0" is
    // reported as not kept.
    char next = at + 2 < text.size() ? text[at + 2] : ' ';
    if (!std::isdigit(static_cast<unsigned char>(next)) && next != '.' && next != 'e' && next != 'E') return false;
  }
  return true;
}

FastDocument ParseFast(std::string_view text, std::size_t spare) {
  // Cleared before anything can fail, so a refused text leaves no flags from an earlier one.
  decimalInAny = zeroInAny = false;
  FastDocument document;
  document.parser_ = std::make_unique<FastDocument::Parser>();
  dom::parser& parser = document.parser_->parser;
  // The same bound as the document tree's, so that what one refuses for depth the other does too.
  if (parser.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return document;
  dom::element root;
  // simdjson reads in blocks past the end, so with less than its padding to spare it must copy the
  // text first.
  const bool copy = spare < simdjson::SIMDJSON_PADDING;
  simdjson::error_code parsed = parser.parse(text.data(), text.size(), copy).get(root);
  if (parsed == simdjson::STRING_ERROR) {
    // The strings live in the parser's own buffer, so the replaced text may go once read.
    if (std::optional<std::string> replaced = ReplaceLoneSurrogates(text)) {
      // The replacement string promises no padding, hence the forced copy.
      parsed = parser.parse(replaced->data(), replaced->size(), true).get(root);
    }
  }
  if (parsed != simdjson::SUCCESS) return document;
  document.root_ = FastNodeAccess::Node(root);
  document.parsed_ = true;
  return document;
}

}  // namespace vandrel
