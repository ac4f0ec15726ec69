#pragma once
// The body of the record decoding fuzz target, shared with a unit test that runs it over seed
// inputs. The first byte picks the record and whether the text is one record or a list of them;
// the rest is the JSON text.
//
// What must hold: whatever decodes also encodes, and from the first re-encoding on,
// decode(encode(r)) == r and the text is a fixed point. The very first re-encoding may differ
// from the input's value: a key that matches a field only ignoring letter case fills the field
// and is kept as an extra key too, so the next decoding can see it again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vandrel/json_codec.hpp"
#include "vandrel/records.hpp"

namespace fuzz {

// Empty when `text` decodes as T and behaves as above; else what went wrong.
template <class T>
std::string CheckRoundTrip(std::string_view text) {
  T first;
  if (vandrel::FromJsonText(text, first)) return "";
  vandrel::Result<std::string> once = vandrel::ToJsonText(first);
  if (once.err) return "decoded value does not encode: " + once.err.Message();
  T second;
  if (vandrel::Error err = vandrel::FromJsonText(once.value, second)) return "encoding does not decode: " + err.Message();
  vandrel::Result<std::string> twice = vandrel::ToJsonText(second);
  T third;
  if (twice.err || vandrel::FromJsonText(twice.value, third)) return "second encoding fails: " + twice.value;
  if (!(third == second)) return "decoding is not stable: " + once.value + " / " + twice.value;
  vandrel::Result<std::string> thrice = vandrel::ToJsonText(third);
  if (thrice.value != twice.value) return "encoding is not stable: " + twice.value + " / " + thrice.value;
  if constexpr (vandrel::Record<T>) {
    if (vandrel::Result<nlohmann::ordered_json> tree = third.ToFieldTree(); tree.err) return "field tree fails: " + tree.err.Message();
  }
  return "";
}

inline std::size_t RecordCount() {
  std::size_t count = 0;
  vandrel::ForEachRecordType([&]<class R>() { ++count; });
  return count;
}

inline std::string CheckInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  std::size_t pick = data[0] % (2 * RecordCount());
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string failure;
  std::size_t index = 0;
  vandrel::ForEachRecordType([&]<class R>() {
    if (index == pick / 2) failure = pick % 2 ? CheckRoundTrip<std::vector<R>>(text) : CheckRoundTrip<R>(text);
    ++index;
  });
  return failure;
}

}  // namespace fuzz
