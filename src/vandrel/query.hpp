#pragma once
// Form encoding of queries and bodies: keys sorted byte-wise, "a b&c" as "a+b%26c".

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

// Values per key, in the order they were added.
using QueryValues = std::map<std::string, std::vector<std::string>>;

// Letters, digits and "-_.~" stay; a space becomes "+"; every other byte "%XX" in upper case.
std::string QueryEscape(std::string_view text);
// Parses "a=1&b=2" leniently: a pair that does not decode is skipped.
QueryValues ParseQuery(std::string_view query);
// "key=value" pairs joined with "&", keys in ascending byte order.
std::string EncodeQuery(const QueryValues& values);

}  // namespace vandrel
