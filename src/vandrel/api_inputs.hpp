#pragma once
// The inputs that several operations share, written once: the flags that are always sent, the
// paging of logs and notifications, and the pieces that hold a body.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "vandrel/api_request.hpp"
#include "vandrel/timestamp.hpp"

namespace vandrel {

// A body piece `Piece` whose setter `Setter` takes a `Type`; `name` (the setter in lower camel
// case) names the body when a required one is missing. The setter is named after the record, so
// inside the piece the record's name means the setter: `Type` must be written fully qualified.
#define VANDREL_BODY_INPUT(Piece, Setter, Type, name)                          \
  template <class Self>                                                        \
  struct Piece : ::vandrel::BodyInput<Self, Type> {                            \
    static constexpr std::string_view kBodyName = name;                        \
    Self Setter(Type value) const { return this->WithBody(std::move(value)); } \
  };

template <class Self>
struct AllFlag : FlagInput<Self, "all"> {
  Self All(bool all) const { return this->WithFlag(all); }
};

template <class Self>
struct ArchivedFlag : FlagInput<Self, "archived"> {
  Self Archived(bool archived) const { return this->WithFlag(archived); }
};

template <class Self>
struct ValuesFlag : FlagInput<Self, "values"> {
  Self Values(bool values) const { return this->WithFlag(values); }
};

template <class Self>
struct NowFlag : FlagInput<Self, "now"> {
  Self Now(bool now) const { return this->WithFlag(now); }
};

template <class Self>
struct KillFlag : FlagInput<Self, "kill"> {
  Self Kill(bool kill) const { return this->WithFlag(kill); }
};

// A release push is never a trial run: the platform's "dry-run" is sent, always false, and
// nothing can set it.
template <class Self>
struct DryRunFlag : FlagInput<Self, "dry-run"> {};

// One page of entries: those after `Since` (only when set), from the zero-based offset `From`
// (0 when not set), at most `Size` of them (50 when not set). A value set to 0 is sent as 0.
template <class Self>
class PageInputs {
 public:
  Self Since(Timestamp since) const { return Changed<Self>(*this, &PageInputs::since_, std::move(since)); }
  Self From(std::int32_t from) const { return Changed<Self>(*this, &PageInputs::from_, from); }
  Self Size(std::int32_t size) const { return Changed<Self>(*this, &PageInputs::size_, size); }

  void AddQuery(QueryValues& query) const {
    AddQueryInput(query, "since", since_);
    AddQueryInput(query, "from", from_, 0);
    AddQueryInput(query, "size", size_, 50);
  }

 private:
  std::optional<Timestamp> since_;
  std::optional<std::int32_t> from_;
  std::optional<std::int32_t> size_;
};

// The search term of a log page, sent only when set (an empty term too).
template <class Self>
class SearchInput {
 public:
  Self Query(std::string query) const { return Changed<Self>(*this, &SearchInput::query_, std::move(query)); }

  void AddQuery(QueryValues& query) const { AddQueryInput(query, "query", query_); }

 private:
  std::optional<std::string> query_;
};

}  // namespace vandrel
