/*
 * Turns manifest text into JSON in three steps: the YAML parser's events build a tree of shared
 * nodes, a converter walks the tree into a JSON value, and the writer makes the text. The bounds
 * on size, depth and aliases are enforced before the walk, which recurses and visits an aliased
 * node again at each use. The builder stops the parser by throwing, while the converter records
 * its first error in a field and unwinds. ManifestToJson turns both into a parse or an encode
 * failure.
 */
#include "operations/manifest_json.hpp"

#include <re2/re2.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "vandrel/json_writer.hpp"

namespace operations {

namespace {

// One node of the parsed document. An alias is the anchored node itself, shared, so the tree
// stays as small as the text; `size` and `height` tell what it would expand to.
struct Node {
  enum class Kind { Null, Scalar, Sequence, Mapping };
  Kind kind = Kind::Null;
  std::string tag;
  std::string value;
  std::vector<std::shared_ptr<const Node>> items;  // a mapping's keys and values, alternately
  YAML::Mark mark;
  // Both count aliases as if written out, and Close fills them in for collections. For [a, [b, c]]
  // the inner list has size 3 and height 2, the outer one size 5 and height 3.
  std::size_t size = 1;
  std::size_t height = 1;
};
using NodePtr = std::shared_ptr<const Node>;

// Thrown out of the parser's callbacks to stop it at once.
struct Refusal {
  std::string message;
};

// Collections wait on the open_ stack until their end event; a finished node goes to the innermost
// open collection, or becomes the root when none is open. A collection's anchor is recorded only
// at its end, which is how OnAlias recognises a node that would contain itself.
class TreeBuilder : public YAML::EventHandler {
 public:
  NodePtr Root() const { return root_; }

  void OnDocumentStart(const YAML::Mark&) override {
    if (++documents_ > 1) throw Refusal{"the manifest holds more than one document"};
  }
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto node = std::make_shared<Node>();
    node->mark = mark;
    Add(node, anchor);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Scalar;
    node->tag = tag;
    node->value = value;
    node->mark = mark;
    Add(node, anchor);
  }
  void OnAlias(const YAML::Mark&, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    // The parser knows every anchor it gave out; one that is not here yet is still open, so
    // the alias would hold the node that holds it.
    if (it == anchors_.end()) throw Refusal{"an alias refers to a node that contains it"};
    // The sum runs over the whole document: three aliases to a list of ten scalars, size 11, add
    // 33. Sizes already include nested aliases, so lists of aliases to lists of aliases reach the
    // bound quickly although their text is short.
    aliasValues_ += it->second->size;
    if (aliasValues_ > kManifestMaxAliasValues) {
      throw Refusal{"aliases expand to more than " + std::to_string(kManifestMaxAliasValues) + " values"};
    }
    // The shared node brings its own levels along: an alias of height 50 inside 60 open
    // collections makes 110 and is refused, though the text itself never nests that deep.
    CheckDepth(open_.size() + it->second->height);
    // Anchor 0 means none: the node is already recorded under its own anchor.
    Add(it->second, 0);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    Open(Node::Kind::Sequence, mark, tag, anchor);
  }
  void OnSequenceEnd() override { Close(); }
  void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    Open(Node::Kind::Mapping, mark, tag, anchor);
  }
  void OnMapEnd() override { Close(); }

 private:
  struct Open_ {
    std::shared_ptr<Node> node;
    YAML::anchor_t anchor;
  };

  static void CheckDepth(std::size_t depth) {
    if (depth > kManifestMaxDepth) {
      throw Refusal{"the manifest nests deeper than " + std::to_string(kManifestMaxDepth) + " levels"};
    }
  }
  void Open(Node::Kind kind, const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor) {
    // Counts the collection about to open, so the 101st level is refused before a node is made for
    // it.
    CheckDepth(open_.size() + 1);
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->tag = tag;
    node->mark = mark;
    open_.push_back({node, anchor});
  }
  void Close() {
    Open_ done = std::move(open_.back());
    // Popped before Add, or the node would be put into itself instead of its parent.
    open_.pop_back();
    for (const NodePtr& item : done.node->items) {
      done.node->size += item->size;
      done.node->height = std::max(done.node->height, item->height + 1);
    }
    Add(done.node, done.anchor);
  }
  void Add(NodePtr node, YAML::anchor_t anchor) {
    if (anchor) anchors_[anchor] = node;
    if (open_.empty()) root_ = std::move(node);
    else open_.back().node->items.push_back(std::move(node));
  }

  std::vector<Open_> open_;
  std::map<YAML::anchor_t, NodePtr> anchors_;
  std::size_t aliasValues_ = 0;
  int documents_ = 0;
  NodePtr root_;
};

const re2::RE2& DecimalPattern() {
  static const re2::RE2 pattern("[-+]?[0-9]+");
  return pattern;
}
const re2::RE2& FloatPattern() {
  // Takes "1.", ".5" and "1e3", but not a lone ".". It matches whole numbers too, so ResolvePlain
  // must try DecimalPattern first.
  static const re2::RE2 pattern(R"([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?)");
  return pattern;
}

// from_chars stops at the first character it cannot use, so the end is compared as well: "12ab"
// fails. A number too large for T also fails. It accepts no leading "+", which is why Decimal
// strips the sign.
template <class T>
bool ParseWhole(std::string_view text, T& out, int base = 10) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// Tries the narrowest exact form first: "+12" becomes a signed 12, 9223372036854775808 needs the
// unsigned type, and 18446744073709551616 or anything below the signed range is kept as digits. A
// double would round such numbers.
nlohmann::json Decimal(const std::string& text) {
  std::string_view digits = text;
  bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  std::int64_t small = 0;
  std::uint64_t large = 0;
  std::string signedDigits = (negative ? "-" : "") + std::string(digits);
  if (ParseWhole(signedDigits, small)) return small;
  if (!negative && ParseWhole(digits, large)) return large;
  // JSON allows no leading zeros, so 0018446744073709551616 loses its first two; the minimum keeps
  // at least one digit.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return vandrel::BigInteger((negative ? "-" : "") + std::string(digits));
}

// A plain scalar by the core schema.
nlohmann::json ResolvePlain(const std::string& v) {
  if (v.empty() || v == "~" || v == "null" || v == "Null" || v == "NULL") return nullptr;
  if (v == "true" || v == "True" || v == "TRUE") return true;
  if (v == "false" || v == "False" || v == "FALSE") return false;
  // Comes before the based forms: "010" is ten, while "0o10" is eight and "0x1F" is 31.
  if (re2::RE2::FullMatch(v, DecimalPattern())) return Decimal(v);
  std::uint64_t based = 0;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'o' || v[1] == 'x') &&
      ParseWhole(std::string_view(v).substr(2), based, v[1] == 'o' ? 8 : 16)) {
    return based;
  }
  // A value beyond the range of double, such as 1e999, becomes infinity here.
  if (re2::RE2::FullMatch(v, FloatPattern())) return std::strtod(v.c_str(), nullptr);
  std::string_view rest = v;
  bool negative = !rest.empty() && rest[0] == '-';
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
  // Kept as a number and not as text, so that encoding refuses it. The sign is optional here, but
  // "-.nan" matches nothing below and stays text.
  if (rest == ".inf" || rest == ".Inf" || rest == ".INF") {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (v == ".nan" || v == ".NaN" || v == ".NAN") return std::numeric_limits<double>::quiet_NaN();
  return v;
}

nlohmann::json Resolve(const Node& scalar) {
  // yaml-cpp gives quoted and block scalars the tag "!", so "123" in quotes stays text while a
  // plain 123 becomes a number. Other tags are not looked at, and the content decides.
  if (scalar.tag == "!" || scalar.tag == "tag:yaml.org,2002:str") return scalar.value;
  return ResolvePlain(scalar.value);
}

// The parser counts lines from zero.
std::string Line(const YAML::Mark& mark) { return "line " + std::to_string(mark.line + 1); }

// At most one of the two errors gets set, since the walk stops at the first. The value returned
// after a failure is incomplete, so the caller must look at the errors before using it. The
// recursion goes no deeper than the builder's depth bound allows.
class Converter {
 public:
  nlohmann::json Value(const Node& node) {
    switch (node.kind) {
      case Node::Kind::Null: return nullptr;
      case Node::Kind::Scalar: return Resolve(node);
      case Node::Kind::Sequence: {
        nlohmann::json list = nlohmann::json::array();
        for (const NodePtr& item : node.items) {
          list.push_back(Value(*item));
          if (Failed()) break;
        }
        return list;
      }
      case Node::Kind::Mapping: return Mapping(node);
    }
    return nullptr;
  }
  bool Failed() const { return !parseError.empty() || !encodeError.empty(); }

  std::string parseError, encodeError;

 private:
  nlohmann::json Mapping(const Node& node) {
    nlohmann::json object = nlohmann::json::object();
    for (std::size_t i = 0; i + 1 < node.items.size() && !Failed(); i += 2) {
      const Node& key = *node.items[i];
      // A key that is no scalar resolves to null and fails the same test as 1 or true does. A
      // quoted "1" passes as text.
      nlohmann::json name = key.kind == Node::Kind::Scalar ? Resolve(key) : nlohmann::json();
      if (!name.is_string()) {
        encodeError = "mapping key " + KeyText(key, name) + " at " + Line(key.mark) + " is not a string";
        break;
      }
      const std::string& text = name.get_ref<const std::string&>();
      // Tested before the assignment, which would silently replace the earlier value. Keys are
      // compared after resolving, so a and "a" are the same key.
      if (object.contains(text)) {
        parseError = Line(key.mark) + ": mapping key \"" + text + "\" already defined";
        break;
      }
      object[text] = Value(*node.items[i + 1]);
    }
    return object;
  }
  // Names the key as it was written, except that the forms of null, such as "~" or an empty key,
  // all show as "null".
  static std::string KeyText(const Node& key, const nlohmann::json& resolved) {
    switch (key.kind) {
      case Node::Kind::Null: return "null";
      case Node::Kind::Sequence: return "(a sequence)";
      case Node::Kind::Mapping: return "(a mapping)";
      case Node::Kind::Scalar: break;
    }
    return resolved.is_null() ? "null" : key.value;
  }
};

}  // namespace

ManifestJson ManifestToJson(std::string_view manifest) {
  auto parseFailure = [](const std::string& message) {
    return ManifestJson{"", vandrel::WrapPrefix("failed to parse manifest", vandrel::NewError(message)),
                        ManifestFailure::Parse};
  };
  auto encodeFailure = [](vandrel::Error cause) {
    return ManifestJson{"", vandrel::WrapPrefix("failed to encode manifest data", std::move(cause)),
                        ManifestFailure::Encode};
  };
  // Checked before the text is copied into a stream and parsed.
  if (manifest.size() > kManifestMaxBytes) {
    return parseFailure("the manifest is larger than " + std::to_string(kManifestMaxBytes) + " bytes");
  }
  TreeBuilder builder;
  try {
    std::istringstream in{std::string(manifest)};
    YAML::Parser parser(in);
    // Goes on after the first document so that the builder meets a second one and refuses it.
    while (parser.HandleNextDocument(builder)) {
    }
  } catch (const Refusal& refusal) {
    return parseFailure(refusal.message);
  } catch (const YAML::Exception& e) {
    return parseFailure(e.what());
  }
  nlohmann::json value;
  // Input without a document leaves no root, and the default JSON value, null, is written.
  if (NodePtr root = builder.Root()) {
    Converter converter;
    value = converter.Value(*root);
    if (!converter.parseError.empty()) return parseFailure(converter.parseError);
    if (!converter.encodeError.empty()) {
      return encodeFailure(vandrel::NewError(converter.encodeError));
    }
  }
  vandrel::Result<std::string> text = vandrel::WriteJson(value);
  if (text.err) return encodeFailure(text.err);
  return {std::move(text.value), vandrel::Error(), ManifestFailure::None};
}

}  // namespace operations
