#pragma once
// What the two ingress list commands share: each reads the whole ingress configuration and lists one of its lists.

#include <optional>
#include <utility>

#include "commands/handler.hpp"
#include "commands/stage_config.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/model_ingress_configuration.hpp"

namespace commands::list {

using Ingresses = vandrel::ApiResult<std::optional<vandrel::IngressConfiguration>>;

// The configuration's ingresses as the platform answered.
Ingresses ReadIngresses(Env& env, const IngressTarget& target);

// The result of the read with only the list under `member`, which is what the command prints raw.
template <class T>
vandrel::ApiResult<std::optional<vandrel::List<T>>> ListOf(
    const Ingresses& result, std::optional<vandrel::List<T>> vandrel::IngressConfiguration::*member) {
  std::optional<vandrel::List<T>> items;
  if (result.value) items = (*result.value).*member;
  return {std::move(items), result.response, result.err};
}

}  // namespace commands::list
