/*
 * Edits identity lists and ingress configurations in place, so that a caller can change one entry
 * of a record and keep the rest. The set functions look for a slot, overwrite it whole or append,
 * and tell which they did; the drop functions report what they removed. In the ingress functions
 * names and fields are compared through SameText, for which an absent text equals an empty one.
 */
#include "operations/record_edits.hpp"

#include <algorithm>

namespace operations {

namespace {

Identities::iterator SlotOf(Identities& list, const std::string& name, IdentitySlot slot) {
  auto named = [&](const vandrel::WorkloadIdentityConfiguration& entry) { return entry.GetIdentity() == name; };
  if (slot == IdentitySlot::FirstOfName) return std::find_if(list.begin(), list.end(), named);
  auto found = list.end();
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Ends at the last entry of that name, but steps back to the first record equal to it: in [A1,
    // A2, A1] the last A1 gives index 0, so the first copy is the one replaced.
    if (named(*it)) found = std::find(list.begin(), list.end(), *it);
  }
  return found;
}

// The first component of that name, or end(); a component without a name matches "".
vandrel::List<vandrel::IngressComponent>::iterator ComponentNamed(vandrel::List<vandrel::IngressComponent>& components,
                                                                   const std::string& name) {
  return std::find_if(components.begin(), components.end(),
                      [&](const vandrel::IngressComponent& c) { return SameText(c.Name_, name); });
}

}  // namespace

vandrel::WorkloadIdentityConfiguration NewIdentity(const std::string& name, const std::string& awsRoleArn,
                                                   const std::string& azureClientId,
                                                   const std::string& gcpServiceAccount) {
  vandrel::WorkloadIdentityConfiguration entry = vandrel::NewWorkloadIdentityConfiguration(name);
  // An empty argument leaves that provider's section unset instead of writing one with an empty
  // value.
  if (!awsRoleArn.empty()) {
    vandrel::AwsIdentityConfiguration aws;
    aws.SetRoleArn(awsRoleArn);
    entry.SetAws(std::move(aws));
  }
  if (!azureClientId.empty()) {
    vandrel::AzureIdentityConfiguration azure;
    azure.SetClientId(azureClientId);
    entry.SetAzure(std::move(azure));
  }
  if (!gcpServiceAccount.empty()) {
    vandrel::GcpIdentityConfiguration gcp;
    gcp.SetServiceAccount(gcpServiceAccount);
    entry.SetGcp(std::move(gcp));
  }
  return entry;
}

// True when an entry was replaced, false when one was added. Nothing is merged: a provider section
// the new entry lacks is gone from the slot.
bool SetIdentity(Identities& list, vandrel::WorkloadIdentityConfiguration entry, IdentitySlot slot) {
  auto at = SlotOf(list, entry.GetIdentity(), slot);
  if (at == list.end()) {
    list.push_back(std::move(entry));
    return false;
  }
  *at = std::move(entry);
  return true;
}

std::size_t DropIdentities(Identities& list, const std::string& name) {
  return std::erase_if(list, [&](const vandrel::WorkloadIdentityConfiguration& entry) {
    return entry.GetIdentity() == name;
  });
}

bool SameText(const std::optional<std::string>& field, const std::string& text) { return field.value_or("") == text; }

// A filter field that is not given fits anything, while a given "" fits only an absent or empty
// field. Given fields must all fit.
bool IngressEntryMatches(const IngressFilter& filter, const IngressEntry& entry) {
  auto fits = [](const std::optional<std::string>& given, const std::optional<std::string>& field) {
    return !given || SameText(field, *given);
  };
  return fits(filter.host, entry.Host_) && fits(filter.fqdn, entry.Fqdn_) && fits(filter.path, entry.Path_);
}

bool SetIngressEntry(vandrel::IngressConfiguration& ingresses, const std::string& component, IngressEntry entry) {
  // The list must exist before it is dereferenced below.
  if (!ingresses.Components_) ingresses.Components_.emplace();
  auto& components = *ingresses.Components_;
  auto named = ComponentNamed(components, component);
  if (named == components.end()) {
    vandrel::IngressComponent added;
    added.SetName(component);
    added.SetIngresses({std::move(entry)});
    components.push_back(std::move(added));
    return false;
  }
  if (!named->Ingresses_) named->Ingresses_.emplace();
  auto& entries = *named->Ingresses_;
  // All three fields are given here, so host, fqdn and path together identify an entry: host "a"
  // without a path replaces host "a" with path "". Built before the entry is moved from.
  IngressFilter same{entry.Host_.value_or(""), entry.Fqdn_.value_or(""), entry.Path_.value_or("")};
  auto at =
      std::find_if(entries.begin(), entries.end(), [&](const IngressEntry& e) { return IngressEntryMatches(same, e); });
  if (at == entries.end()) {
    entries.push_back(std::move(entry));
    return false;
  }
  *at = std::move(entry);
  return true;
}

IngressDrop DropIngressEntries(vandrel::IngressConfiguration& ingresses, const std::string& component,
                               const IngressFilter& filter) {
  if (!ingresses.Components_) return IngressDrop::NoComponent;
  auto& components = *ingresses.Components_;
  auto named = ComponentNamed(components, component);
  if (named == components.end()) return IngressDrop::NoComponent;
  // Without any filter field the whole component goes, whatever entries it holds.
  if (filter.host || filter.fqdn || filter.path) {
    vandrel::List<IngressEntry> kept;
    for (const IngressEntry& entry : named->GetIngresses()) {
      if (!IngressEntryMatches(filter, entry)) kept.push_back(entry);
    }
    // Equal sizes mean the filter dropped nothing, so the record is left untouched.
    if (kept.size() == named->GetIngresses().size()) return IngressDrop::NoMatch;
    if (!kept.empty()) {
      named->SetIngresses(std::move(kept));
      return IngressDrop::Dropped;
    }
  }
  // A component whose last entry was dropped is removed too: with two entries, a filter fitting
  // one keeps the other, and a filter fitting both ends here.
  components.erase(named);
  return IngressDrop::Dropped;
}

// Unlike DropIngressEntries, removes every component of that name, not just the first, and gives
// their number.
std::size_t DropIngressComponents(vandrel::IngressConfiguration& ingresses, const std::string& component) {
  if (!ingresses.Components_) return 0;
  return std::erase_if(*ingresses.Components_,
                       [&](const vandrel::IngressComponent& c) { return SameText(c.Name_, component); });
}

vandrel::RolesRequest MemberRoles(bool owner) {
  vandrel::RolesRequest roles;
  roles.SetRoles(owner ? vandrel::List<std::string>{"admin", "owner"} : vandrel::List<std::string>{"admin"});
  return roles;
}

}  // namespace operations
