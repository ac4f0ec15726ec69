#pragma once
// The fast reading of JSON text: one validating pass of simdjson into a flat tape, which the
// records decode from directly. It holds no tree of allocated nodes, which is where the
// document-tree reading spends its time on large answers.
//
// It reads only what it reads exactly as the document tree does: text that simdjson refuses
// (malformed JSON, a whole number beyond 64 bits, nesting deeper than the reader's bound, a text
// too large for its tape) is left to the document tree, whose rules and error texts stand.
// simdjson stays out of this header, so that the files that decode records do not compile it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vandrel {

// The room past a text's end the fast reading reads from when it has it, rather than copying the
// text into a buffer of its own; the transport reserves it behind an answer's body.
inline constexpr std::size_t kFastReadPadding = 64;

enum class JsonKind { Null, Bool, Number, String, Array, Object };

// A number as either reader holds it; `digits` only for a whole number beyond 64 bits or a
// number kept as written (json_reader.hpp).
struct JsonNumber {
  enum class Kind { Unsigned, Signed, Float, Big } kind = Kind::Signed;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
  std::string digits;
};

class FastDocument;

// `spare`: how many bytes past the text's end are allocated and may be read (their values do not
// matter).
FastDocument ParseFast(std::string_view text, std::size_t spare = 0);

// Whether every number that went into an AnyValue (ToAnyValue) since this thread's last ParseFast
// of `text` kept its text: a decimal ("1.10") and a negative zero do not, since the tape holds
// their values alone, and the document tree, which keeps them, then reads the text again.
bool FastReadKeptNumbers(std::string_view text);

// One value on a FastDocument's tape; valid while the document lives.
class FastNode {
 public:
  JsonKind Kind() const;
  std::string_view String() const;
  bool Bool() const;
  JsonNumber Number() const;
  std::size_t Size() const;
  bool HasMember(std::string_view key) const;
  nlohmann::json ToAnyValue() const;

  // visit(ctx, key, value) for each member or element in document order, while it returns true.
  using MemberVisit = bool (*)(void* ctx, std::string_view key, const FastNode& value);
  using ElementVisit = bool (*)(void* ctx, const FastNode& value);
  bool VisitMembers(MemberVisit visit, void* ctx) const;
  bool VisitElements(ElementVisit visit, void* ctx) const;

 private:
  friend struct FastNodeAccess;
  // The bytes of a simdjson element (a tape position), which is trivially copyable.
  alignas(std::uint64_t) unsigned char element_[16] = {};
};

class FastDocument {
 public:
  FastDocument();
  ~FastDocument();
  FastDocument(FastDocument&&) noexcept;
  FastDocument& operator=(FastDocument&&) noexcept;

  // False when simdjson refused the text: the document tree then decides.
  bool Parsed() const { return parsed_; }
  const FastNode& Root() const { return root_; }

 private:
  friend FastDocument ParseFast(std::string_view text, std::size_t spare);
  struct Parser;
  std::unique_ptr<Parser> parser_;
  FastNode root_;
  bool parsed_ = false;
};

}  // namespace vandrel
