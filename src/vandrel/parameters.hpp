#pragma once
// Rendering of path, query and header parameter values as text.

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/query.hpp"
#include "vandrel/timestamp.hpp"

namespace vandrel {

// A value that can be rendered as a map from text to JSON values; every record offers it.
class MappedNullable {
 public:
  virtual ~MappedNullable() = default;
  virtual Result<nlohmann::json> ToMap() const = 0;  // an object
};

// One parameter value, by kind.
class ParamValue {
 public:
  using List = std::vector<ParamValue>;
  using Map = std::vector<std::pair<std::string, ParamValue>>;
  struct Float {
    double value;
  };
  struct Other {
    std::string typeName;
  };
  using Record = std::shared_ptr<const MappedNullable>;

  ParamValue() = default;  // no value at all
  ParamValue(bool v) : v_(v) {}
  template <std::signed_integral T>
  ParamValue(T v) : v_(static_cast<std::int64_t>(v)) {}
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  ParamValue(T v) : v_(static_cast<std::uint64_t>(v)) {}
  ParamValue(double v) : v_(Float{v}) {}
  ParamValue(float v) : v_(Float{v}) {}
  ParamValue(std::string v) : v_(std::move(v)) {}
  ParamValue(const char* v) : v_(std::string(v)) {}
  // Written in its own offset, as Timestamp::Format writes it.
  ParamValue(Timestamp v) : v_(v) {}
  ParamValue(List v) : v_(std::move(v)) {}
  ParamValue(Map v) : v_(std::move(v)) {}
  ParamValue(Record v) : v_(std::move(v)) {}
  ParamValue(Other v) : v_(std::move(v)) {}
  // Objects become maps and arrays lists.
  static ParamValue FromJson(const nlohmann::json& value);

  using Variant = std::variant<std::monostate, bool, std::int64_t, std::uint64_t, Float, std::string, Timestamp, List,
                               Map, Record, Other>;
  const Variant& variant() const { return v_; }

 private:
  Variant v_;
};

// The text of one path parameter: plain values as text; a record as the text of its ToMap entry
// `key` (empty text when ToMap fails).
std::string parameterValueToString(const ParamValue& value, const std::string& key);

// Renders `value` (lists once per element, maps as key[k]) and stores it under `keyPrefix`: appended
// to a query's values (joined with "," for the collection format "csv"), or replacing a header.
void parameterAddToHeaderOrQuery(QueryValues& target, const std::string& keyPrefix, const ParamValue& value,
                                 const std::string& style, const std::string& collectionType);
void parameterAddToHeaderOrQuery(std::map<std::string, std::string>& target, const std::string& keyPrefix,
                                 const ParamValue& value, const std::string& style, const std::string& collectionType);

}  // namespace vandrel
