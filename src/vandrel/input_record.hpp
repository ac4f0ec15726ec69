#pragma once
// Input records: what a caller outside the program (an agent's tool call) hands in, declared once
// as a table of its fields, so that the schema the caller is shown, the check of what it sent and
// the decoding into the record are all driven by the same rows and can never disagree:
//
//   #define MCP_GET_BUILD_INPUT_FIELDS(REQ, OPT, NUL)          (rows end in a backslash)
//     REQ(Project, "project", std::string, "project name")
//     OPT(Size, "size", std::int32_t, "maximum number of entries")
//     NUL(DisplayName, "display_name", std::string, "omit to keep the current name")
//   VANDREL_INPUT_RECORD(GetBuildInput, MCP_GET_BUILD_INPUT_FIELDS)
//
// Each row is (Field, "json key", type, "description"). REQ must be sent; OPT may be left out;
// NUL may be left out or sent as null, and stays distinguishable from an empty or zero value.
// Types: std::string, bool, std::int64_t, std::int32_t, another input record, and List<T> or
// Map<T> of those (comma-free spellings, as every row is one macro argument list). A list is
// always allowed to be null, also in a REQ row.
//
// For every field F of type T the record has the public member F: T for REQ and OPT scalars (the
// zero value when left out), std::optional<T> for NUL rows and for every list and map (absent
// when left out or null). There are no extra keys: a key outside the table is refused.

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "vandrel/record.hpp"

namespace vandrel {

enum class InputPresence { Required, Optional, Nullable };

// One row of an input record's table, as handed to VisitFields' visitor.
struct InputFieldInfo {
  std::string_view key;
  std::string_view description;
  InputPresence presence;
};

template <class T>
concept InputRecord = requires { T::kInputRecordName; };

template <class T, InputPresence P>
using InputStorage = std::conditional_t<P == InputPresence::Nullable || IsListOrMap<T>::value, std::optional<T>, T>;

#define VANDREL_INPUT_MEMBER(P, F, K, T, D) ::vandrel::InputStorage<T, ::vandrel::InputPresence::P> F{};
#define VANDREL_INPUT_MEMBER_REQ(F, K, T, D) VANDREL_INPUT_MEMBER(Required, F, K, T, D)
#define VANDREL_INPUT_MEMBER_OPT(F, K, T, D) VANDREL_INPUT_MEMBER(Optional, F, K, T, D)
#define VANDREL_INPUT_MEMBER_NUL(F, K, T, D) VANDREL_INPUT_MEMBER(Nullable, F, K, T, D)

#define VANDREL_INPUT_VISIT(P, F, K, T, D) visit(::vandrel::InputFieldInfo{K, D, ::vandrel::InputPresence::P}, F);
#define VANDREL_INPUT_VISIT_REQ(F, K, T, D) VANDREL_INPUT_VISIT(Required, F, K, T, D)
#define VANDREL_INPUT_VISIT_OPT(F, K, T, D) VANDREL_INPUT_VISIT(Optional, F, K, T, D)
#define VANDREL_INPUT_VISIT_NUL(F, K, T, D) VANDREL_INPUT_VISIT(Nullable, F, K, T, D)

#define VANDREL_INPUT_RECORD(Name, FIELDS)                                                       \
  struct Name {                                                                                  \
    static constexpr std::string_view kInputRecordName = #Name;                                 \
    FIELDS(VANDREL_INPUT_MEMBER_REQ, VANDREL_INPUT_MEMBER_OPT, VANDREL_INPUT_MEMBER_NUL)         \
    /* Calls visit(InputFieldInfo, member) for every field in declared order. */                \
    template <class V>                                                                           \
    void VisitFields(V&& visit) {                                                                \
      FIELDS(VANDREL_INPUT_VISIT_REQ, VANDREL_INPUT_VISIT_OPT, VANDREL_INPUT_VISIT_NUL)          \
    }                                                                                            \
    template <class V>                                                                           \
    void VisitFields(V&& visit) const {                                                          \
      FIELDS(VANDREL_INPUT_VISIT_REQ, VANDREL_INPUT_VISIT_OPT, VANDREL_INPUT_VISIT_NUL)          \
    }                                                                                            \
    friend bool operator==(const Name&, const Name&) = default;                                  \
  };

// A record without fields (the macro needs at least one row).
#define VANDREL_EMPTY_INPUT_RECORD(Name)                          \
  struct Name {                                                   \
    static constexpr std::string_view kInputRecordName = #Name;  \
    template <class V>                                            \
    void VisitFields(V&&) const {}                                \
    template <class V>                                            \
    void VisitFields(V&&) {}                                      \
    friend bool operator==(const Name&, const Name&) = default;   \
  };

}  // namespace vandrel
