/*
 * Describes seven operations as compile-time constants and gives a service whose methods build the
 * matching requests. A constant holds the name, HTTP method and path; an alias binds it to the
 * service, the result type and any body piece; the service method then returns that alias, filled
 * with the context, the service's address and the values for the path's placeholders. A body is
 * not a method argument: it is set on the returned request.
 */
#pragma once
// The operations under "/users": the signed-in user ("_"), other users and the signed-in user's
// access keys.

#include <string>
#include <utility>

#include "vandrel/api_inputs.hpp"
#include "vandrel/model_access_key.hpp"
#include "vandrel/model_user.hpp"

namespace vandrel {

// The aliases below name the service as a template argument, while its methods return those
// aliases; declaring the class first breaks that circle.
class DefaultAPIService;

VANDREL_BODY_INPUT(AccessKeyBody, AccessKey, ::vandrel::AccessKey, "accessKey")

inline constexpr OperationSpec kUsersAccessKeysGet{"UsersAccessKeysGet", "GET", "/users/_/access-keys"};
inline constexpr OperationSpec kUsersAccessKeysKeyDelete{"UsersAccessKeysKeyDelete", "DELETE",
                                                         "/users/_/access-keys/{key}"};
inline constexpr OperationSpec kUsersAccessKeysKeyGet{"UsersAccessKeysKeyGet", "GET", "/users/_/access-keys/{key}"};
// BodyUse::Required goes together with the AccessKeyBody piece in this operation's alias, which
// provides the setter for that body.
inline constexpr OperationSpec kUsersAccessKeysKeyPut{"UsersAccessKeysKeyPut", "PUT", "/users/_/access-keys/{key}",
                                                      BodyUse::Required};
inline constexpr OperationSpec kUsersAccessKeysPost{"UsersAccessKeysPost", "POST", "/users/_/access-keys"};
// The "_" is literal text in the path, so UsersGet passes no values, while "{user}" below stands
// for UsersUserGet's argument.
inline constexpr OperationSpec kUsersGet{"UsersGet", "GET", "/users/_"};
inline constexpr OperationSpec kUsersUserGet{"UsersUserGet", "GET", "/users/{user}"};

using ApiUsersAccessKeysGetRequest = ApiRequest<DefaultAPIService, kUsersAccessKeysGet, std::optional<List<AccessKey>>>;
using ApiUsersAccessKeysKeyDeleteRequest = ApiRequest<DefaultAPIService, kUsersAccessKeysKeyDelete, void>;
using ApiUsersAccessKeysKeyGetRequest = ApiRequest<DefaultAPIService, kUsersAccessKeysKeyGet, std::optional<AccessKey>>;
using ApiUsersAccessKeysKeyPutRequest = ApiRequest<DefaultAPIService, kUsersAccessKeysKeyPut, void, AccessKeyBody>;
using ApiUsersAccessKeysPostRequest = ApiRequest<DefaultAPIService, kUsersAccessKeysPost, std::optional<AccessKey>>;
using ApiUsersGetRequest = ApiRequest<DefaultAPIService, kUsersGet, std::optional<User>>;
using ApiUsersUserGetRequest = ApiRequest<DefaultAPIService, kUsersUserGet, std::optional<User>>;

class DefaultAPIService : public service {
 public:
  static constexpr std::string_view kTypeName = "DefaultAPIService";

  ApiUsersAccessKeysGetRequest UsersAccessKeysGet(const Context& ctx) const { return {ctx, this, {}}; }
  ApiUsersAccessKeysKeyDeleteRequest UsersAccessKeysKeyDelete(const Context& ctx, std::string key) const {
    return {ctx, this, {std::move(key)}};
  }
  ApiUsersAccessKeysKeyGetRequest UsersAccessKeysKeyGet(const Context& ctx, std::string key) const {
    return {ctx, this, {std::move(key)}};
  }
  ApiUsersAccessKeysKeyPutRequest UsersAccessKeysKeyPut(const Context& ctx, std::string key) const {
    // The AccessKey setter on the returned request is const and gives back the changed request, so
    // its result must be used.
    return {ctx, this, {std::move(key)}};
  }
  ApiUsersAccessKeysPostRequest UsersAccessKeysPost(const Context& ctx) const { return {ctx, this, {}}; }
  ApiUsersGetRequest UsersGet(const Context& ctx) const { return {ctx, this, {}}; }
  ApiUsersUserGetRequest UsersUserGet(const Context& ctx, std::string user) const {
    return {ctx, this, {std::move(user)}};
  }
};

}  // namespace vandrel
