#include "vandrel/json_reader.hpp"

#include <vector>

#include "vandrel/json_writer.hpp"

namespace vandrel {

namespace {

// Builds a JsonDocument from the parser's events without recursion.
class DocumentBuilder {
 public:
  using Json = JsonDocument;

  explicit DocumentBuilder(Json& root) : root_(root) {}

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(Json::number_integer_t value) { return Add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    // The parser falls back to a float for whole numbers that do not fit 64 bits.
    if (text.find_first_of(".eE") == std::string::npos) return Add(BigInteger(text));
    return Add(value);
  }
  bool string(Json::string_t& value) { return Add(std::move(value)); }
  bool binary(Json::binary_t& value) { return Add(Json(std::move(value))); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool key(Json::string_t& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const Json::exception& ex) {
    error_ = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto pos = error_.find("] "); error_.rfind("[json.exception.", 0) == 0 && pos != std::string::npos) {
      error_.erase(0, pos + 2);
    }
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Puts `value` in place and returns where it now lives.
  Json* Place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.get_ref<Json::array_t&>().push_back(std::move(value));
      return &parent.get_ref<Json::array_t&>().back();
    }
    // Appended rather than assigned, so that a repeated key stays in its place in the order.
    auto& members = parent.get_ref<Json::object_t&>();
    members.emplace_back(std::move(key_), std::move(value));
    return &members.back().second;
  }
  bool Add(Json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json container) {
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "exceeded max depth";
      return false;
    }
    stack_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::string key_;
  std::string error_;
};

template <class To, class From>
To Convert(const From& value) {
  switch (value.type()) {
    case From::value_t::object: {
      To out = To::object();
      for (const auto& [key, member] : value.items()) out[key] = Convert<To>(member);
      return out;
    }
    case From::value_t::array: {
      To out = To::array();
      for (const auto& element : value) out.push_back(Convert<To>(element));
      return out;
    }
    case From::value_t::null: return To();
    case From::value_t::boolean: return To(value.template get<bool>());
    case From::value_t::number_integer: return To(value.template get<std::int64_t>());
    case From::value_t::number_unsigned: return To(value.template get<std::uint64_t>());
    case From::value_t::number_float: return To(value.template get<double>());
    case From::value_t::string: return To(value.template get_ref<const std::string&>());
    case From::value_t::binary: return To(value.get_binary());
    case From::value_t::discarded: break;
  }
  return To(To::value_t::discarded);
}

}  // namespace

JsonDocumentResult ParseJsonDocument(std::string_view text) {
  JsonDocumentResult result;
  DocumentBuilder builder(result.document);
  bool ok = JsonDocument::sax_parse(text.begin(), text.end(), &builder);
  if (!ok) return {JsonDocument(), NewError("json: " + builder.error())};
  return result;
}

JsonValueResult ParseJson(std::string_view text) {
  JsonDocumentResult parsed = ParseJsonDocument(text);
  if (parsed.err) return {nlohmann::json(), parsed.err};
  return {ToJsonValue(parsed.document), Error()};
}

nlohmann::json ToJsonValue(const JsonDocument& document) { return Convert<nlohmann::json>(document); }

JsonDocument ToJsonDocument(const nlohmann::json& value) { return Convert<JsonDocument>(value); }

}  // namespace vandrel
