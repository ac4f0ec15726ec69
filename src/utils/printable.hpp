#pragma once
// What the raw printer can print: a record, a list or map of records, an optional record, a
// decoded JSON value, or the HTTP answer of a call that returns no record. Content is encoded only
// when printed, so handing it to a printer that then prints a table costs nothing.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "utils/yaml_records.hpp"
#include "vandrel/http.hpp"
#include "vandrel/json_codec.hpp"

namespace utils {

// The answer of a call that returns no record, as the raw output shows it: "status" (the status
// line), "status_code" and, when the answer has a body, "body" (decoded when it is JSON, else
// the text). It claims no record beyond what the platform sent.
nlohmann::json ResponseValue(const vandrel::HttpResponse& response);

namespace detail {

template <class V>
decltype(auto) Encodable(const V& value) {
  if constexpr (std::is_same_v<V, vandrel::HttpResponse>) {
    return ResponseValue(value);
  } else if constexpr (std::is_same_v<V, std::optional<vandrel::HttpResponse>>) {
    return value ? ResponseValue(*value) : nlohmann::json();
  } else {
    return (value);
  }
}

}  // namespace detail

class Printable {
 public:
  // Prints as null.
  Printable() : Printable(nlohmann::json()) {}

  // An lvalue is referred to, so it must outlive the printer (a handler prints what it holds);
  // a temporary is moved in.
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Printable>)
  Printable(T&& value) {  // converts implicitly: the printers take any content
    using V = std::remove_cvref_t<T>;
    std::shared_ptr<const V> held;
    if constexpr (std::is_lvalue_reference_v<T>) {
      held = std::shared_ptr<const V>(std::shared_ptr<void>(), &value);
    } else {
      held = std::make_shared<const V>(std::move(value));
    }
    json_ = [held] { return vandrel::ToJsonText(detail::Encodable(*held)); };
    yaml_ = [held] { return WriteYamlOf(detail::Encodable(*held)); };
  }

  // Compact JSON without a line break: records encode themselves, keys ascending at every depth.
  vandrel::Result<std::string> Json() const { return json_(); }
  // Block-style YAML: records field by field in declared order, absent optional fields left out,
  // "additionalproperties" last; maps with ascending keys.
  vandrel::Result<std::string> Yaml() const { return yaml_(); }

 private:
  std::function<vandrel::Result<std::string>()> json_;
  std::function<vandrel::Result<std::string>()> yaml_;
};

}  // namespace utils
