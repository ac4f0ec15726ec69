/*
 * Picks the base address for an operation and words the errors when that fails.
 * ServerURLWithContext chooses a server list, reads an index and placeholder values from the
 * context, and hands both to ServerConfigurations::URL, which checks them and fills the template.
 * Context values are held as std::any, so a value of the wrong type shows only at run time;
 * reportError then builds the message with the name TypeName gives. The first error ends the
 * lookup and comes back with an empty address.
 */
#include "base/result.hpp"
#include "vandrel/configuration.hpp"

#include <cxxabi.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <typeindex>
#include <unordered_map>

namespace vandrel {

namespace {

using Variables = std::map<std::string, std::string>;
using OperationIndices = std::map<std::string, int>;
using OperationVariables = std::map<std::string, Variables>;

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a value that contains its own placeholder is
  // not replaced again without end.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// An operation missing from the map is no error: the lookup falls through to the index for all
// operations, then to 0. A value of the wrong type fails at once instead of falling through. The
// range is left to URL, which knows the list.
Result<int> OperationIndex(const Context& ctx, const std::string& endpoint) {
  if (const std::any* v = ctx.Value(ContextOperationServerIndices)) {
    const auto* indices = std::any_cast<OperationIndices>(v);
    if (!indices) return {0, reportError("Invalid type %T should be map[string]int", {TypeName(*v)})};
    if (auto it = indices->find(endpoint); it != indices->end()) return {it->second, Error()};
  }
  if (const std::any* v = ctx.Value(ContextServerIndex)) {
    const int* index = std::any_cast<int>(v);
    if (!index) return {0, reportError("Invalid type %T should be int", {TypeName(*v)})};
    return {*index, Error()};
  }
  return {0, Error()};
}

Result<Variables> OperationVariablesFor(const Context& ctx, const std::string& endpoint) {
  if (const std::any* v = ctx.Value(ContextOperationServerVariables)) {
    const auto* all = std::any_cast<OperationVariables>(v);
    if (!all) {
      return {{},
              reportError("ctx value of ContextOperationServerVariables has invalid type %T should be "
                          "map[string]map[string]string",
                          {TypeName(*v)})};
    }
    // An empty map found here still counts as an entry: the shared values are not consulted, and
    // URL uses the defaults.
    if (auto it = all->find(endpoint); it != all->end()) return {it->second, Error()};
  }
  if (const std::any* v = ctx.Value(ContextServerVariables)) {
    const auto* vars = std::any_cast<Variables>(v);
    if (!vars) {
      return {{}, reportError("ctx value of ContextServerVariables has invalid type %T should be map[string]string",
                              {TypeName(*v)})};
    }
    return {*vars, Error()};
  }
  return {{}, Error()};
}

}  // namespace

Result<std::string> ServerConfigurations::URL(int index, const std::map<std::string, std::string>& variables) const {
  // Signed, so that an empty list gives -1 and even index 0 is refused, as "index 0 out of range
  // -1".
  int last = static_cast<int>(size()) - 1;
  if (index < 0 || index > last) {
    return {"", reportError("index %v out of range %v", {std::to_string(index), std::to_string(last)})};
  }
  const ServerConfiguration& server = (*this)[static_cast<size_t>(index)];
  std::string url = server.URL;
  // Goes through the variables the server declares, not those given, so a given name the server
  // does not declare is ignored.
  for (const auto& [name, variable] : server.Variables) {
    std::string value = variable.DefaultValue;
    if (auto given = variables.find(name); given != variables.end()) {
      const auto& allowed = variable.EnumValues;
      // Only a given value is checked; a default goes in as it is. With "8080" and "8443" allowed,
      // "80" is refused and the message ends in "[8080 8443]".
      if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), given->second) == allowed.end()) {
        std::string list = "[";
        for (size_t i = 0; i < allowed.size(); ++i) list += (i ? " " : "") + allowed[i];
        return {"", reportError("the variable %s in the server URL has invalid value %v. Must be %v",
                                {name, given->second, list + "]"})};
      }
      value = given->second;
    }
    ReplaceAll(url, "{" + name + "}", value);
  }
  return {url, Error()};
}

Result<std::string> Configuration::ServerURLWithContext(const std::optional<Context>& ctx, const std::string& endpoint) const {
  auto found = OperationServers.find(endpoint);
  // The operation's own list is used even when it is empty, and the index counts within the chosen
  // list.
  const ServerConfigurations& servers = found != OperationServers.end() ? found->second : Servers;
  if (!ctx) return servers.URL(0, {});
  Result<int> index = OperationIndex(*ctx, endpoint);
  if (index.err) return {"", index.err};
  Result<Variables> vars = OperationVariablesFor(*ctx, endpoint);
  if (vars.err) return {"", vars.err};
  return servers.URL(index.value, vars.value);
}

std::shared_ptr<Configuration> NewConfiguration() {
  auto cfg = std::make_shared<Configuration>();
  cfg->UserAgent = "OpenAPI-Generator/1.0.0/go";
  // The order matters: index 0 is used when the context names no index.
  cfg->Servers = {
      ServerConfiguration{"https://api.vandrel.invalid/v1", "No description provided", {}},
      ServerConfiguration{"http://localhost:8080/v1", "No description provided", {}},
  };
  return cfg;
}

Error reportError(const std::string& format, const std::vector<std::string>& arguments) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    // The bounds test comes before the look at the following character, so a percent sign at the
    // end of the format is copied as plain text.
    bool verb = format[i] == '%' && i + 1 < format.size() && std::string_view("vsdT").find(format[i + 1]) != std::string_view::npos;
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (verb && next < arguments.size()) {
      // Arguments go straight to the output and are not scanned, so a "%v" inside one stays. Once
      // they run out, further verbs are copied unchanged: "%v of %v" with only "3" gives "3 of
      // %v".
      out += arguments[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return NewError(out);
}

std::string TypeName(const std::any& value) {
  static const std::unordered_map<std::type_index, std::string> kNames = {
      {typeid(std::string), "string"},
      {typeid(const char*), "string"},
      {typeid(bool), "bool"},
      {typeid(int), "int"},
      {typeid(std::int64_t), "int64"},
      {typeid(unsigned), "uint"},
      {typeid(std::uint64_t), "uint64"},
      {typeid(float), "float32"},
      {typeid(double), "float64"},
      {typeid(OperationIndices), "map[string]int"},
      {typeid(Variables), "map[string]string"},
      {typeid(OperationVariables), "map[string]map[string]string"},
      {typeid(std::map<std::string, std::int64_t>), "map[string]int64"},
      {typeid(std::vector<std::string>), "[]string"},
  };
  // An empty std::any reports the type void, so it is caught before the lookup.
  if (!value.has_value()) return "nil";
  if (auto it = kNames.find(value.type()); it != kNames.end()) return it->second;
  int status = 0;
  char* demangled = abi::__cxa_demangle(value.type().name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : value.type().name();
  // __cxa_demangle allocates its result with malloc, hence free, and only after the text was
  // copied into name. On failure the pointer is null, which free accepts.
  std::free(demangled);
  return name;
}

}  // namespace vandrel
