#pragma once
// YAML straight from records and lists or maps of them: the same bytes as WriteYaml of the tree
// the records encode to (fields in declared order, absent optional fields left out,
// "additionalproperties" last; maps with ascending keys), without building that tree, whose
// building and freeing were most of the time of a large list. Other values (times, numbers, any
// JSON value) still go through a tree of their own, which is small.

#include <array>
#include <optional>
#include <string>
#include <type_traits>

#include "utils/yaml_writer.hpp"
#include "vandrel/json_codec.hpp"

namespace utils {

namespace yaml_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<vandrel::List<T>> : std::true_type {};
template <class T>
constexpr bool kIsList = IsList<T>::value;

// What the writer takes apart itself: a record, a list or a map, held or optional.
template <class T>
constexpr bool kStructured = vandrel::Record<T> || vandrel::IsListOrMap<T>::value;

// Where a value stands: after "key:", after a long key's ":", or after a list's "-".
enum class Place { kAfterKey, kAfterLongKey, kAfterDash };

template <class T>
vandrel::Error Child(YamlWriter& w, const T& value, std::size_t indent, Place place);

template <class T>
vandrel::Error Member(YamlWriter& w, std::string_view key, const T& member, std::size_t indent) {
  return Child(w, member, indent, w.Key(key, indent) ? Place::kAfterKey : Place::kAfterLongKey);
}

// A record's keys as written, each with its ":", in field order and then "additionalproperties":
// the same for every record of the type, so worked out once. Field keys are short names, never
// the long keys written after "? ".
template <vandrel::Record R>
const std::array<std::string, R::kFieldCount + 1>& KeyTexts() {
  static const std::array<std::string, R::kFieldCount + 1> texts = [] {
    std::array<std::string, R::kFieldCount + 1> keys;
    std::size_t n = 0;
    R().VisitFields([&](const vandrel::FieldInfo& field, const auto&) { AppendYamlText(keys[n++], field.key); });
    AppendYamlText(keys[n], "additionalproperties");
    for (std::string& key : keys) key += ':';
    return keys;
  }();
  return texts;
}

// The items of a record (never empty: "additionalproperties" is always there) or of a non-empty
// list or map, as YamlWriter::Block writes them.
template <class T>
vandrel::Error Items(YamlWriter& w, const T& value, std::size_t indent, bool fromLineStart) {
  bool first = true;
  vandrel::Error err;
  if constexpr (vandrel::Record<T>) {
    const auto& keys = KeyTexts<T>();
    std::size_t n = 0;
    value.VisitFields([&](const vandrel::FieldInfo& field, const auto& member) {
      const std::string& key = keys[n++];
      if (err || (!field.required && vandrel::IsNil(member))) return;
      w.StartItem(first, indent, fromLineStart);
      w.out += key;
      err = Child(w, member, indent, Place::kAfterKey);
    });
    if (err) return err;
    w.StartItem(first, indent, fromLineStart);
    w.out += keys[n];
    return Child(w, value.AdditionalProperties, indent, Place::kAfterKey);
  } else if constexpr (kIsList<T>) {
    for (const auto& element : value) {
      w.StartItem(first, indent, fromLineStart);
      w.out += '-';
      if ((err = Child(w, element, indent, Place::kAfterDash))) return err;
    }
  } else {
    for (const auto& [key, member] : value) {
      w.StartItem(first, indent, fromLineStart);
      if ((err = Member(w, key, member, indent))) return err;
    }
  }
  return err;
}

template <class T>
vandrel::Error Child(YamlWriter& w, const T& value, std::size_t indent, Place place) {
  if constexpr (IsOptional<T>::value) {
    if (!value) {
      w.out += " ~";
      return vandrel::Error();
    }
    return Child(w, *value, indent, place);
  } else if constexpr (kStructured<T>) {
    if constexpr (!vandrel::Record<T>) {
      if (value.empty()) {
        w.out += kIsList<T> ? " []" : " {}";
        return vandrel::Error();
      }
    }
    if (place == Place::kAfterKey || (place == Place::kAfterDash && kIsList<T>)) {
      w.out += '\n';
      return Items(w, value, indent + 2, true);
    }
    w.out += ' ';
    return Items(w, value, indent + 2, false);
  } else if constexpr (std::is_same_v<T, std::string>) {
    w.out += ' ';
    AppendYamlText(w.out, value);
    return vandrel::Error();
  } else {
    nlohmann::ordered_json tree;
    if (vandrel::Error err = vandrel::EncodeInto(value, tree)) return err;
    return w.Child(tree, indent, place == Place::kAfterKey || (place == Place::kAfterDash && tree.is_array()));
  }
}

}  // namespace yaml_detail

// The document of `value`, as WriteYaml writes the tree it encodes to.
template <class T>
vandrel::Result<std::string> WriteYamlOf(const T& value) {
  if constexpr (yaml_detail::IsOptional<T>::value) {
    if (!value) return WriteYaml(nullptr);
    return WriteYamlOf(*value);
  } else if constexpr (yaml_detail::kStructured<T>) {
    YamlWriter writer;
    vandrel::Error err;
    bool empty = false;
    if constexpr (!vandrel::Record<T>) empty = value.empty();
    if (empty) {
      writer.out += yaml_detail::kIsList<T> ? "[]" : "{}";
    } else if ((err = yaml_detail::Items(writer, value, 0, false))) {
      return {"", err};
    }
    writer.out += '\n';
    return {std::move(writer.out), vandrel::Error()};
  } else {
    nlohmann::ordered_json tree;
    if (vandrel::Error err = vandrel::EncodeInto(value, tree)) return {"", err};
    return WriteYaml(tree);
  }
}

}  // namespace utils
