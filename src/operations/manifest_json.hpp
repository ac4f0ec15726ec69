#pragma once
// A project manifest, written in YAML or JSON (which YAML reads too), as the compact JSON the
// validator takes. Plain scalars resolve by YAML 1.2's core schema (null, booleans, integers,
// floats; anything else and every quoted scalar is text); whole numbers keep their exact digits.
// Outside input is bounded: its size, its nesting depth and what its aliases expand to, so that a
// small document cannot make the conversion run long or allocate without end.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace operations {

inline constexpr std::size_t kManifestMaxBytes = 1 << 20;
inline constexpr std::size_t kManifestMaxDepth = 100;
inline constexpr std::size_t kManifestMaxAliasValues = 100000;

enum class ManifestFailure { None, Parse, Encode };

struct ManifestJson {
  std::string text;
  // "failed to parse manifest: ..." for text that is not one YAML document within the bounds,
  // "failed to encode manifest data: ..." for a document JSON cannot hold (a mapping key that is
  // not a text, an infinite number); it wraps the cause, the text after the prefix.
  vandrel::Error err;
  // Which of the two `err` is, for a caller that reports them in words of its own.
  ManifestFailure failure = ManifestFailure::None;
};

// The empty document gives "null".
ManifestJson ManifestToJson(std::string_view manifest);

}  // namespace operations
