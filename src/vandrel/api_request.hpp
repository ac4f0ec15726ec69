#pragma once
// How every operation of the platform's API is reached. A service makes a request value from the
// context of the call and the path parameters; setters return changed copies holding the optional
// inputs and the body. Execute() runs the one worker that all operations share (RunOperation),
// which sends the request and gives back the answer with the error of the request, of the
// transport or of an error answer. Only Execute() knows the result type, so it reads the body of a
// successful answer into that type itself, by the client's decoding of the content type
// (APIClient::decode), and hands back the typed result, the HTTP answer and the error.
//
// Declaring an operation, in its service's header:
//
//   inline constexpr OperationSpec kUsersAccessKeysKeyPut{
//       "UsersAccessKeysKeyPut", "PUT", "/users/_/access-keys/{key}", BodyUse::Required};
//   using ApiUsersAccessKeysKeyPutRequest =
//       ApiRequest<DefaultAPIService, kUsersAccessKeysKeyPut, void, AccessKeyBody>;
//
// (an OperationSpec may also empty the accept list and keep an error answer's body undecoded,
// for the one operation that needs it), and, in the service class, the method that makes it (path parameters in path order):
//
//   ApiUsersAccessKeysKeyPutRequest UsersAccessKeysKeyPut(const Context& ctx, std::string key) const {
//     return {ctx, this, {std::move(key)}};
//   }
//
// The result type is void (no result), std::optional<Record> or std::optional<List<Record>>: an
// answer without a body leaves the result absent, while "[]" is a present, empty list. The pieces
// after it add the setters: a body piece or query pieces, those shared by several operations in
// api_inputs.hpp. Calling:
//
//   auto [keys, resp, err] = client.DefaultAPI.UsersAccessKeysGet(ctx).Execute();
//   auto [resp, err] = client.DefaultAPI.UsersAccessKeysKeyPut(ctx, "k1").AccessKey(key).Execute();

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vandrel/body.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "vandrel/http.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/model_api_response.hpp"  // the model of every error answer
#include "vandrel/query.hpp"
#include "vandrel/timestamp.hpp"

namespace vandrel {

class APIClient;

// What every service holds: the client that owns it.
struct service {
  APIClient* client = nullptr;
};

enum class BodyUse { None, Optional, Required };

inline constexpr std::string_view kAcceptJson[] = {"application/json"};

// One operation as data. `name` joined to the service's type name gives the operation key
// ("DefaultAPIService.UsersGet") that selects its base address.
struct OperationSpec {
  std::string_view name;
  std::string_view method;
  std::string_view path;  // "{param}" placeholders, filled in their order of appearance
  BodyUse body = BodyUse::None;
  std::span<const std::string_view> accept = kAcceptJson;
  bool decodesErrorBody = true;  // an error answer's envelope becomes the error's model
};

// What Execute() gives back: `auto [value, response, err] = ...` (or `[response, err]` for void).
template <class T>
struct ApiResult {
  T value{};
  std::optional<HttpResponse> response;
  Error err;
};
template <>
struct ApiResult<void> {
  std::optional<HttpResponse> response;
  Error err;
};

// One request value as the worker sees it, whatever its operation.
struct OperationCall {
  std::string key;
  const OperationSpec& spec;
  const Context& ctx;
  std::span<const std::string> pathValues;  // in placeholder order
  std::optional<PostBody> body;             // absent: never set
  std::string_view bodyName;                // names a missing required body
  std::function<void(QueryValues&)> addQuery;
};

// The rule for a value that fills the placeholder `name` of a `method` request: "." and ".."
// never, and an empty value only for reads, and not even for them when `emptyReads` is false.
Error CheckPathValue(std::string_view name, const std::string& value, std::string_view method,
                     bool emptyReads = true);

// The steps every operation runs: base address, path, required body, query, headers and sending.
// Gives back the answer, if one came, and the error: of the request, of the transport, or, from
// status 300 on, the one the answer holds (a GenericOpenAPIError). The body of a successful answer
// is the caller's to read, since only the caller knows its result type.
ApiResult<void> RunOperation(const APIClient& client, const OperationCall& call);

// The error of a successful answer whose body did not decode: the decoding's text, with the body
// kept for the caller (a GenericOpenAPIError, which this header cannot name).
Error UndecodedBodyError(const HttpResponse& answer, const Error& cause);

constexpr std::size_t CountPlaceholders(std::string_view path) {
  std::size_t count = 0;
  for (char c : path) count += c == '{';
  return count;
}

// The copy of `piece`'s request value with `field` (a member of that piece) set to `value`.
template <class Self, class Piece, class Field, class T>
Self Changed(const Piece& piece, std::optional<Field> Piece::*field, T&& value) {
  Self copy = static_cast<const Self&>(piece);
  static_cast<Piece&>(copy).*field = std::forward<T>(value);
  return copy;
}

// An input sent under `key` when it was set, or else as `fallback` when there is one.
void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<bool>& value,
                   std::optional<bool> fallback = std::nullopt);
void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<std::int32_t>& value,
                   std::optional<std::int32_t> fallback = std::nullopt);
void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<std::string>& value);
void AddQueryInput(QueryValues& query, std::string_view key, const std::optional<Timestamp>& value);

// The body of a request value: a record or a list of records, set once its setter is called
// (an empty list too). A piece names its setter; VANDREL_BODY_INPUT (api_inputs.hpp) writes one.
template <class Self, class T>
class BodyInput {
 public:
  using BodyType = T;
  const std::optional<T>& BodyValue() const { return body_; }

 protected:
  Self WithBody(T value) const { return Changed<Self>(*this, &BodyInput::body_, std::move(value)); }

 private:
  std::optional<T> body_;
};

template <class Service, const OperationSpec& Spec, class R, template <class> class... Inputs>
class ApiRequest : public Inputs<ApiRequest<Service, Spec, R, Inputs...>>... {
 public:
  using PathValues = std::array<std::string, CountPlaceholders(Spec.path)>;

  // The context and the service are referred to; copies of the request share them.
  ApiRequest(Context ctx, const Service* service, PathValues path)
      : ctx_(std::move(ctx)), service_(service), path_(std::move(path)) {}

  ApiResult<R> Execute() const {
    OperationCall call{
        std::string(Service::kTypeName) + "." + std::string(Spec.name), Spec, ctx_, path_, {}, {}, {}};
    (TakeBody<Inputs<ApiRequest>>(call), ...);
    call.addQuery = [this](QueryValues& query) { (AddQueryOf<Inputs<ApiRequest>>(query), ...); };
    ApiResult<void> sent = RunOperation(*service_->client, call);
    if constexpr (std::is_void_v<R>) {
      return sent;
    } else {
      ApiResult<R> out{};
      if (!sent.err && sent.response && sent.response->statusCode < 300) {
        sent.err = ReadResult(*sent.response, out.value);
      }
      out.response = std::move(sent.response);
      out.err = std::move(sent.err);
      return out;
    }
  }

 private:
  template <class Piece>
  void TakeBody(OperationCall& call) const {
    if constexpr (requires { typename Piece::BodyType; }) {
      call.bodyName = Piece::kBodyName;
      if (const auto& body = static_cast<const Piece&>(*this).BodyValue()) {
        using T = typename Piece::BodyType;
        call.body = PostBody::Encodable(Record<T> ? PostBody::Kind::Record : PostBody::Kind::List, [&body] {
          // What the platform sent as null goes back as null.
          return ToJsonText(*body, ReadNulls::AsNull);
        });
      }
    }
  }
  template <class Piece>
  void AddQueryOf(QueryValues& query) const {
    if constexpr (requires(const Piece& p, QueryValues& q) { p.AddQuery(q); })
      static_cast<const Piece&>(*this).AddQuery(query);
  }

  // The body of a successful answer into `value`; a body that fails to decode fails the call, and
  // `value` keeps what the decoding left in it. What the decoding left out is noted on `answer`.
  template <class T>
  Error ReadResult(HttpResponse& answer, T& value) const {
    if constexpr (std::is_same_v<T, std::optional<ApiResponse>>) {
      // The envelope only carries messages: a 2xx answer is the call's success whatever its body
      // holds, and a body that is not the envelope reads as none.
      ApiResponse envelope;
      if (!FromJsonText(answer.body, envelope)) value = std::move(envelope);
      return Error();
    } else {
      // This header only declares APIClient; it is complete wherever a request is executed, since
      // the services that make requests are its members. The body's spare capacity is the fast
      // reading's padding (see the transport's reserve).
      const std::string& body = answer.body;
      TimesLeftOut leftOut;
      Error err = service_->client->decode(value, body, HeaderValue(answer.headers, "Content-Type"),
                                           body.capacity() - body.size());
      answer.leftOut = leftOut.Take();
      return err ? UndecodedBodyError(answer, err) : Error();
    }
  }

  Context ctx_;
  const Service* service_;
  PathValues path_;
};

// ---- Query pieces shared by several operations.

// A query key as a template argument.
template <std::size_t N>
struct QueryKey {
  char text[N];
  constexpr QueryKey(const char (&key)[N]) { std::copy_n(key, N, text); }
};

// A flag sent under `Key` always, "false" when never set. A piece names its setter (api_inputs.hpp):
//   template <class Self>
//   struct ArchivedFlag : FlagInput<Self, "archived"> {
//     Self Archived(bool archived) const { return this->WithFlag(archived); }
//   };
template <class Self, QueryKey Key>
class FlagInput {
 public:
  void AddQuery(QueryValues& query) const { AddQueryInput(query, Key.text, value_, false); }

 protected:
  Self WithFlag(bool value) const { return Changed<Self>(*this, &FlagInput::value_, value); }

 private:
  std::optional<bool> value_;
};

}  // namespace vandrel
