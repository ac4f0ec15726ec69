/*
 * Turns one parameter value into text for a request. parameterValueToString gives a single text,
 * while both parameterAddToHeaderOrQuery overloads walk the value through Render, which breaks
 * lists, maps and records into key and text pairs and hands each to a store callback. Only that
 * callback differs between queries and headers. Records reach Render's map branch by way of ToMap
 * and ParamValue::FromJson. The texts are stored unescaped.
 */
#include "vandrel/parameters.hpp"

#include <charconv>
#include <functional>

namespace vandrel {

namespace {

// Merges several lambdas into one callable, so that std::visit runs the branch that fits the held
// alternative; an alternative no branch accepts is a compile error.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// The shortest text that reads back as the same value, in exponent form when the decimal exponent
// is below -4 or at least 6 (1e+06, 1e-05).
template <class T>
std::string ShortestFloat(T v) {
  // The fixed form is written only for exponents from -4 to 5, so its text stays far below the
  // buffer's size.
  char sci[64], fixed[512];
  auto s = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  std::string_view text(sci, static_cast<size_t>(s.ptr - sci));
  size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);  // inf or nan
  // to_chars writes no terminator, hence the copy before atoi. For "1.5e+06" the copied part is
  // "+06", read as 6.
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  // 100000 has exponent 5 and prints in full; 1234567 has exponent 6 and stays 1.234567e+06.
  if (exponent < -4 || exponent >= 6) return std::string(text);
  auto f = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed);
  return std::string(fixed, static_cast<size_t>(f.ptr - fixed));
}

using Store = std::function<void(const std::string& key, const std::string& text)>;

// Recurses until it reaches plain values and calls the store once for each, with the key built up
// on the way. An empty list or map stores nothing, so its key never appears.
void Render(const Store& store, const std::string& key, const ParamValue& value, const std::string& style) {
  // Floats are narrowed first, so that 0.1f, held as a slightly different double, prints as 0.1
  // again.
  std::visit(Overload{
                 [&](std::monostate) { store(key, "null"); },
                 [&](bool v) { store(key, v ? "true" : "false"); },
                 [&](std::int64_t v) { store(key, std::to_string(v)); },
                 [&](std::uint64_t v) { store(key, std::to_string(v)); },
                 [&](ParamValue::Float v) { store(key, ShortestFloat(static_cast<float>(v.value))); },
                 [&](const std::string& v) { store(key, v); },
                 [&](const Timestamp& v) {
                   // Only a year outside 0 to 9999 fails, and no text would stand for it.
                   if (Result<std::string> text = v.Format(); !text.err) store(key, text.value);
                 },
                 [&](const ParamValue::List& list) {
                   // With style "deepObject", the list 7, 8 under ids gives ids[0]=7 and ids[1]=8;
                   // with another style both go to the plain key ids.
                   for (size_t i = 0; i < list.size(); ++i) {
                     Render(store, style == "deepObject" ? key + "[" + std::to_string(i) + "]" : key, list[i], style);
                   }
                 },
                 [&](const ParamValue::Map& map) {
                   // Nested maps extend the key: a holding b=1 under filter becomes
                   // filter[a][b]=1.
                   for (const auto& [k, v] : map) Render(store, key + "[" + k + "]", v, style);
                 },
                 [&](const ParamValue::Record& record) {
                   if (!record) return store(key, "null");
                   // A record renders like a map of its JSON keys. When ToMap fails, nothing is
                   // stored for it.
                   Result<nlohmann::json> m = record->ToMap();
                   if (!m.err) Render(store, key, ParamValue::FromJson(m.value), style);
                 },
                 [&](const ParamValue::Other& v) { store(key, v.typeName + " value"); },
             },
             value.variant());
}

// dump() would put quotes around a string, so strings are taken out raw.
std::string JsonText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

ParamValue ParamValue::FromJson(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: return value.get<std::string>();
    case nlohmann::json::value_t::array: {
      List list;
      for (const auto& e : value) list.push_back(FromJson(e));
      return list;
    }
    case nlohmann::json::value_t::object: {
      Map map;
      for (const auto& [k, v] : value.items()) map.emplace_back(k, FromJson(v));
      return map;
    }
    // JSON null lands here and becomes the empty value, which Render writes as "null" and
    // parameterValueToString as "<nil>".
    default: return ParamValue();
  }
}

std::string parameterValueToString(const ParamValue& value, const std::string& key) {
  // Only a record at the top uses the key; the other kinds ignore it. A null record or a missing
  // entry gives empty text.
  if (const auto* record = std::get_if<ParamValue::Record>(&value.variant())) {
    if (!*record) return "";
    Result<nlohmann::json> m = (*record)->ToMap();
    if (m.err || !m.value.is_object() || !m.value.contains(key)) return "";
    return JsonText(m.value.at(key));
  }
  // Lists and maps come out on one line: 1, 2 as "[1 2]", and a=1 as "map[a:1]".
  return std::visit(Overload{
                        [](std::monostate) -> std::string { return "<nil>"; },
                        [](bool v) -> std::string { return v ? "true" : "false"; },
                        [](std::int64_t v) { return std::to_string(v); },
                        [](std::uint64_t v) { return std::to_string(v); },
                        [](ParamValue::Float v) { return ShortestFloat(v.value); },
                        [](const std::string& v) { return v; },
                        [](const Timestamp& v) { return v.Format().value; },
                        [](const ParamValue::List& list) {
                          std::string out;
                          for (const ParamValue& e : list) out += (out.empty() ? "" : " ") + parameterValueToString(e, "");
                          return "[" + out + "]";
                        },
                        [](const ParamValue::Map& map) {
                          std::string out;
                          for (const auto& [k, v] : map) out += (out.empty() ? "" : " ") + k + ":" + parameterValueToString(v, "");
                          return "map[" + out + "]";
                        },
                        [](const ParamValue::Record&) -> std::string { return ""; },
                        [](const ParamValue::Other& v) { return v.typeName + " value"; },
                    },
                    value.variant());
}

void parameterAddToHeaderOrQuery(QueryValues& target, const std::string& keyPrefix, const ParamValue& value,
                                 const std::string& style, const std::string& collectionType) {
  Render(
      [&](const std::string& key, const std::string& text) {
        auto& values = target[key];
        // For the list 1, 2, 3 the single entry grows from "1" to "1,2" to "1,2,3". An empty first
        // value is not joined: the next text becomes an entry of its own.
        if (collectionType == "csv" && !values.empty() && !values.front().empty()) {
          values = {values.front() + "," + text};
        } else {
          values.push_back(text);
        }
      },
      keyPrefix, value, style);
}

void parameterAddToHeaderOrQuery(std::map<std::string, std::string>& target, const std::string& keyPrefix,
                                 const ParamValue& value, const std::string& style, const std::string&) {
  // Assignment replaces the earlier text, so the last one stored under a key stays. The collection
  // format has no effect here.
  Render([&](const std::string& key, const std::string& text) { target[key] = text; }, keyPrefix, value, style);
}

}  // namespace vandrel
