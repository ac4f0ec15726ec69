#pragma once
// The changes made in memory to what the platform stores whole (a configuration's identities and
// ingresses, a member's roles), shared by the commands and the tools so that one rule decides what
// both write. Each takes the record as read and changes only what it names: the other entries,
// and the keys this client does not know, go back as they came.

#include <cstddef>
#include <optional>
#include <string>

#include "vandrel/records.hpp"

namespace operations {

using Identities = vandrel::List<vandrel::WorkloadIdentityConfiguration>;
using IngressEntry = vandrel::IngressComponentConfiguration;

// An identity holding only the cloud parts whose value is given (not empty), each with only its
// required value.
vandrel::WorkloadIdentityConfiguration NewIdentity(const std::string& name, const std::string& awsRoleArn,
                                                   const std::string& azureClientId,
                                                   const std::string& gcpServiceAccount);

// Which entry of the same name a new identity takes the place of.
enum class IdentitySlot {
  FirstOfName,
  // The last entry of the name, unless an earlier entry is equal to it as a whole: then that one.
  LastOfName,
};

// Puts `entry` in place of the one of its name, whole (the old entry's parts and unknown keys are
// not carried over), or appends it. Returns whether an entry was replaced.
bool SetIdentity(Identities& list, vandrel::WorkloadIdentityConfiguration entry, IdentitySlot slot);
// Drops every entry named `name`, the others keeping their order; returns how many were dropped.
std::size_t DropIdentities(Identities& list, const std::string& name);

// Whether an absent text counts as `text`: absent and "" are the same wherever ingress
// configurations are compared (names of components and providers, hosts, paths).
bool SameText(const std::optional<std::string>& field, const std::string& text);

// Puts `entry` into the first component named `component` (an absent name counts as empty), in
// place of the first entry with the same host, fqdn and path, whole, or appended; a component of
// that name is added at the end when there is none. Returns whether an entry was replaced.
bool SetIngressEntry(vandrel::IngressConfiguration& ingresses, const std::string& component, IngressEntry entry);

// Which entries of a component a removal takes: those whose field equals every filter given; with
// no filter given, all of them.
struct IngressFilter {
  std::optional<std::string> host{}, fqdn{}, path{};
};

bool IngressEntryMatches(const IngressFilter& filter, const IngressEntry& entry);

enum class IngressDrop { NoComponent, NoMatch, Dropped };

// From the first component named `component`, drops the entries the filter takes, and the
// component itself when none is left.
IngressDrop DropIngressEntries(vandrel::IngressConfiguration& ingresses, const std::string& component,
                               const IngressFilter& filter);
// Drops every component named `component`, the others keeping their order; returns how many.
std::size_t DropIngressComponents(vandrel::IngressConfiguration& ingresses, const std::string& component);

// The roles a member is given: an owner is an admin too.
vandrel::RolesRequest MemberRoles(bool owner);

}  // namespace operations
