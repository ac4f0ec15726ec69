#pragma once
// Where and how the client sends: the servers that give every request its base address, headers
// added to every request, the user agent, the debug switch and the HTTP client.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/http.hpp"

namespace vandrel {

// The type of this package's context keys: no other module's key compares equal to one.
struct contextKey {
  std::string text;
  bool operator==(const contextKey&) const = default;
  std::string String() const { return "auth " + text; }
};

// A text: sent as "Bearer <text>" under "Authorization".
inline const contextKey ContextAccessToken{"accesstoken"};
// An int: index into the operation's server list.
inline const contextKey ContextServerIndex{"serverIndex"};
// A std::map<std::string, int> from operation key to index; wins over ContextServerIndex.
inline const contextKey ContextOperationServerIndices{"serverOperationIndices"};
// A std::map<std::string, std::string> of placeholder values.
inline const contextKey ContextServerVariables{"serverVariables"};
// A std::map<std::string, std::map<std::string, std::string>> from operation key to placeholder
// values; replaces ContextServerVariables as a whole.
inline const contextKey ContextOperationServerVariables{"serverOperationVariables"};

struct ServerVariable {
  std::string Description;
  std::string DefaultValue;
  std::vector<std::string> EnumValues;  // when non-empty, the only values allowed
};

struct ServerConfiguration {
  std::string URL;  // may hold "{name}" placeholders
  std::string Description;
  std::map<std::string, ServerVariable> Variables;
};

class ServerConfigurations : public std::vector<ServerConfiguration> {
 public:
  using std::vector<ServerConfiguration>::vector;
  // The address of server `index` with its placeholders filled from `variables` or their defaults.
  Result<std::string> URL(int index, const std::map<std::string, std::string>& variables) const;
};

struct Configuration {
  std::string Host;    // when non-empty, replaces host and port of every request address
  std::string Scheme;  // when non-empty, replaces the scheme of every request address
  std::map<std::string, std::string> DefaultHeader;
  std::string UserAgent;
  bool Debug = false;
  ServerConfigurations Servers;
  std::map<std::string, ServerConfigurations> OperationServers;
  std::shared_ptr<HttpClient> HTTPClient;  // absent: NewAPIClient puts in the platform default
  // An empty path value refused for reads too, as for changes: for clients that pass names on
  // unchecked (the MCP tools), where a read of one thing would otherwise read its collection.
  bool RefuseEmptyReadNames = false;

  // Sets DefaultHeader[key], replacing an earlier value.
  void AddDefaultHeader(const std::string& key, const std::string& value) { DefaultHeader[key] = value; }
  // The base address for the operation key `endpoint` (such as "DefaultAPIService.UsersGet").
  Result<std::string> ServerURLWithContext(const std::optional<Context>& ctx, const std::string& endpoint) const;
};

std::shared_ptr<Configuration> NewConfiguration();

// An error whose message is `format` with each "%v", "%s", "%d" or "%T" replaced by the next
// argument, in order, and "%%" by "%".
Error reportError(const std::string& format, const std::vector<std::string>& arguments);

// A readable name of the type held in `value`, as the "%T" of the server selection errors shows it.
std::string TypeName(const std::any& value);

}  // namespace vandrel
