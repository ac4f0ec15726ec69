/*
 * Runs an MCP server over standard input and output until the session ends. The command's handler
 * first notes whether an access key flag was given, then runMcpServe calls serve, which ties the
 * interrupt to a context, resolves the key, builds the runtime and blocks in ::mcp::Serve. An
 * error on that path comes back through reportedAsParserError, which prints it and wraps it as
 * reported.
 */
#include "commands/mcp/serve.hpp"

#include <csignal>

#include "cli/args.hpp"
#include "commands/handler.hpp"
#include "commands/root.hpp"
#include "message/printers.hpp"
#include "mcp/access_key.hpp"
#include "mcp/tools.hpp"
#include "utils/check.hpp"
#include "utils/signals.hpp"
#include "vandrel/heap_room.hpp"

namespace commands::mcp {

namespace {

ServeOptions serveOptions;

void readGivenAccessKey(ServeOptions& opts, const cli::Command& command) {
  const cli::Flag* flag = command.LookupFlag("access-key");
  // Records that the flag was given, not its text, so ResolveAccessKey can tell an empty
  // --access-key from an absent one. A command without the flag counts as not given.
  opts.accessKeySet = flag && flag->Changed();
}

// Standard output carries the JSON-RPC stream, so other text must not be written there while
// serving. The empty braces passed to Handle bind no positional argument, in line with NoArgs.
cli::Command serveCmd{{
    .use = "serve",
    .short_help = "Start the MCP server on stdio",
    .long_help =
        "Start a Model Context Protocol server that communicates over stdio (JSON-RPC).\n"
        "\n"
        "Configure your MCP client to launch it, for example:\n"
        "\n"
        "  command: vandrel\n"
        "  args:    [\"mcp\", \"serve\"]\n"
        "\n"
        "By default the active CLI profile must already be logged in (run `vandrel login` first); the server "
        "then authenticates non-interactively and refreshes its token as needed.\n"
        "\n"
        "A pre-configured access key can be used instead, for instance on a machine where nobody can log in: set "
        "VANDREL_ACCESS_KEY in the environment the MCP client starts the server with:\n"
        "\n"
        "  env: VANDREL_ACCESS_KEY=<key-id>:<secret>\n"
        "\n"
        "Prefer the environment variable to --access-key: command-line arguments can be visible to other local "
        "users. The key is only sent to the active profile's endpoint, over https unless that endpoint is "
        "localhost. The server never falls back to the login session: a rejected key must be fixed and the "
        "server restarted.",
    .example = "  vandrel mcp serve",
    .annotations = {{kProtocolOnStdout, ""}},
    .silence_usage = true,
    .args = cli::NoArgs,
    .run = Handle(serveOptions, runMcpServe, {}, readGivenAccessKey),
}};

// An MCP client shows the server's standard error as it stands, so a failure to serve reads as the
// parser's own errors do: the "Error:" line, then the entry point's "command:" line.
vandrel::Error reportedAsParserError(vandrel::Error err) {
  if (!err) return err;
  message::Print("Error:", err);
  message::Error("command:", err);
  // The error is moved only here, after both prints have read it.
  return vandrel::MakeError<utils::Reported>(std::move(err));
}

vandrel::Error serve(Env& env, const ServeOptions& opts) {
  vandrel::SetHeapForServer();
  auto [ctx, cancel] = env.ctx.WithCancel();
  // Only the interrupt: a termination signal keeps its default action.
  int listener = utils::AddSignalListener({SIGINT}, [cancel = cancel](int) { cancel(); });
  // Removes the listener on each return below, early failures included, so an interrupt after
  // serve has ended no longer reaches this cancel function. It is declared after ctx and cancel
  // and is therefore destroyed before them.
  struct Release {
    int id;
    ~Release() { utils::RemoveSignalListener(id); }
  } release{listener};

  // The key is settled before the runtime that takes it is built; a failure in either step returns
  // before the session starts.
  vandrel::Result<std::string> key = ::mcp::ResolveAccessKey(opts.accessKeySet, env.accessKey);
  if (key.err) return key.err;
  vandrel::Result<std::shared_ptr<::mcp::Runtime>> rt = ::mcp::NewRuntime(key.value, env.store);
  if (rt.err) return rt.err;
  vandrel::Error err = ::mcp::Serve(ctx, *rt.value);
  // A normal end becomes an empty error, which reportedAsParserError returns without printing.
  return ::mcp::IsNormalShutdown(err) ? vandrel::Error() : err;
}

}  // namespace

vandrel::Error runMcpServe(Env& env, const ServeOptions& opts) { return reportedAsParserError(serve(env, opts)); }

void AddServe(cli::Command& group) { group.AddCommand(serveCmd); }

}  // namespace commands::mcp
