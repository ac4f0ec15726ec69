#pragma once
// A stage configuration's parts: its data entries, changed by a partial update; its workload
// identities and its ingresses, stored whole and changed by reading the whole list, changing it in
// memory and writing it back. Whatever the read held that an operation does not change is
// written back as it came: unknown keys at every level, empty values apart from absent ones.

#include <optional>
#include <string>
#include <vector>

#include "operations/response_status.hpp"
#include "operations/result.hpp"
#include "vandrel/client.hpp"
#include "vandrel/records.hpp"

namespace operations {

struct ConfigOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
};

struct ConfigDataListOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
  bool Values = false;  // include the values
};

// Value goes out as given: the encoded form the platform stores. No value removes the key.
struct ConfigDataEntry {
  std::string Key;
  std::optional<std::string> Value;
};

struct ConfigDataMutationOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
  std::vector<ConfigDataEntry> Data;  // SetConfigData
  std::vector<std::string> Keys;      // RemoveConfigData
};

// What a write of the whole list leaves open when its answer is lost; the commands' writes say the same.
inline constexpr char kIdentitiesUnsettled[] = "the identities may have been updated";
inline constexpr char kIngressesUnsettled[] = "the ingresses may have been updated";

struct ConfigIdentityOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
  std::string Identity;  // the identity's name
  std::string AWSRoleARN;
  std::string AzureClientID;
  std::string GCPServiceAccount;
};

struct SetConfigIngressesOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
  vandrel::IngressConfiguration Ingresses;
};

struct RemoveConfigIngressOptions {
  std::string Project;
  std::string Stage;
  std::string Config;
  std::string Component;
};

Result<vandrel::List<vandrel::StageConfiguration>> ListConfigs(const Ctx& ctx, const Client& client, ConfigOptions o);
Result<vandrel::ApiResponse> DeleteConfig(const Ctx& ctx, const Client& client, ConfigOptions o);
Result<vandrel::List<vandrel::WorkloadIdentityConfiguration>> ListConfigIdentities(const Ctx& ctx, const Client& client,
                                                                                  ConfigOptions o);
Result<vandrel::List<vandrel::ScalingConfiguration>> GetConfigScaling(const Ctx& ctx, const Client& client,
                                                                     ConfigOptions o);

// Without Values every entry comes back without its value, whatever the platform sent.
Result<vandrel::List<vandrel::ConfigurationData>> ListConfigData(const Ctx& ctx, const Client& client,
                                                                 ConfigDataListOptions o);
// A partial update of the entries given; a platform that answers it with 404 gets the same list
// as a whole write, whose outcome then stands.
Result<ResponseStatus> SetConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o);
// A partial update of key-only entries, which the platform takes as their removal.
Result<ResponseStatus> RemoveConfigData(const Ctx& ctx, const Client& client, ConfigDataMutationOptions o);

// Replaces the first identity of the name, whole, by one holding only the cloud values given,
// or appends it; every other entry is written back as read.
Result<ResponseStatus> AddConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o);
// Drops every identity of the name; fails, writing nothing, when there is none.
Result<ResponseStatus> RemoveConfigIdentity(const Ctx& ctx, const Client& client, ConfigIdentityOptions o);

// An empty configuration, without an error, when the configuration has none yet (404).
Result<vandrel::IngressConfiguration> GetConfigIngresses(const Ctx& ctx, const Client& client, ConfigOptions o);
// Writes the configuration as given, replacing the stored one whole; passwords go out as given.
Result<ResponseStatus> SetConfigIngresses(const Ctx& ctx, const Client& client, SetConfigIngressesOptions o);
// Drops every component of the name and writes the rest back, its providers prepared for resending.
Result<ResponseStatus> RemoveConfigIngress(const Ctx& ctx, const Client& client, RemoveConfigIngressOptions o);

// Makes providers read from the platform fit to be written back: the platform shows a stored
// password as null, which reads as the empty text, and takes null back as "keep the stored one"
// but the empty text as a new, empty password. So each provider's users move into the extra key
// "users" with every empty password as null; providers without users stay as they are.
void PrepareAuthProvidersForResend(vandrel::List<vandrel::AuthProvider>& providers);

}  // namespace operations
