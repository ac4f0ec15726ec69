/*
 * Prints a table of the program's version, build, location, runtime and login status, then looks
 * for an update. The login line comes from claims read offline, and a failure to read them becomes
 * a line of the table instead of ending the command. The author is read from the configuration,
 * where AssembleRoot registers a default for it.
 */
#include "commands/root/info.hpp"

#include <string>

#include "auth/authenticator.hpp"
#include "commands/handler.hpp"
#include "internal/version/version.hpp"
#include "message/header.hpp"
#include "message/table.hpp"
#include "middleware/chain.hpp"
#include "utils/check.hpp"
#include "utils/program_info.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/settings/config_keys.hpp"
#include "utils/update_check.hpp"

namespace commands::root {

namespace {

// The toolchain's version, the operating system, the architecture and the compiler's short name.
std::string runtimeText() {
#if defined(__clang__)
  const char* compiler = "clang";
  std::string toolchain = __clang_version__;
#else
  // Reached for every compiler that does not define __clang__, so "gcc" is the fallback name and
  // not the result of a test.
  const char* compiler = "gcc";
  std::string toolchain = __VERSION__;
#endif
#if defined(__x86_64__)
  const char* arch = "amd64";
#elif defined(__aarch64__)
  const char* arch = "arm64";
#else
  const char* arch = "unknown";
#endif
  // With GCC on x86-64 the text is the compiler's version, the system's name, then "amd64 gcc".
  return toolchain + " " + utils::SystemName() + " " + arch + " " + compiler;
}

std::string loginStatus(utils::ConfigStore& store) {
  vandrel::Result<auth::JWTClaims> read = auth::Authenticator(utils::GetActiveEndpoint(store), store).ClaimsOffline();
  // Whatever keeps the claims from being read, the status shown is the same: not logged in.
  if (read.err) {
    utils::CheckErr(read.err, "Error reading claims from token");
    return "You are not logged in.";
  }
  // Claims with a name give "You are logged in: Name (Email)"; an empty name leaves only the
  // email, after "still logged in".
  if (!read.value.Name.empty()) return "You are logged in: " + read.value.Name + " (" + read.value.Email + ")";
  return "You are still logged in: " + read.value.Email;
}

InfoOptions infoOptions;

cli::Command infoCmd{{
    .use = "info",
    .short_help = "Print information about Vandrel CLI",
    .long_help = "Provides detailed information about the installed Vandrel Command-Line-Interface.",
    .aliases = {"version", "about"},
    .annotations = {{"command", "info"}},
    .pre_run = middleware::Config,
    .run = Handle(infoOptions, runInfo),
}};

}  // namespace

vandrel::Error runInfo(Env& env, const InfoOptions&) {
  message::Header("Vandrel");
  std::string status = loginStatus(env.store);
  message::NewTableBuilder()
      .WithHeader({"Vandrel CLI"})
      .WithContent({
          {"Author: " + env.store.GetString(utils::keys::kAuthor)},
          {"Version: " + version::Version()},
          {"Built: " + version::Time()},
          {"Commit: " + version::Commit()},
          {"Location: " + utils::ExecutablePath()},
          {"Runtime: " + runtimeText()},
          {status},
      })
      .Print();
  // Runs after the table is printed, and nothing it finds changes the command's result.
  utils::CheckForUpdate();
  return {};
}

void AddInfo(cli::Command& root) { root.AddCommand(infoCmd); }

}  // namespace commands::root
