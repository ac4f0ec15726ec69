// The session tools: a one-shot command in a running component, the exec and port-forward
// endpoints for clients of their own, and files written into and read out of a component. Each
// passes the runtime's API endpoint on, below which the platform's streams are reached.
//
// Whatever bytes a command or a file holds travel as they are up to the output record: the JSON
// writer shows each byte that is not UTF-8 as U+FFFD in a text, so no output breaks the session,
// and the base64 fields keep them exact.

#include "mcp/operation_tool.hpp"
#include "mcp/tools.hpp"
#include "operations/exec.hpp"
#include "operations/files.hpp"
#include "utils/formats/base64.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

// The record macro expands this list with a REQ and OPT of its own, so a field's member name, JSON
// key and type are kept in one place. The quoted key is what clients read, and changing it breaks
// them even though everything here still compiles.
#define MCP_EXEC_SESSION_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Result, "result", operations::Nullable<operations::ExecSessionResult>)
// Output records stand outside the unnamed namespace further down, unlike the input records,
// because their codec functions are defined whether used or not and so need external linkage.
VANDREL_RECORD(ExecSessionOutput, MCP_EXEC_SESSION_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ExecSessionOutput)

// Bytes: how many were decoded and written.
#define MCP_COPY_TO_COMPONENT_OUTPUT_FIELDS(REQ, OPT)                          \
  REQ(Result, "result", operations::Nullable<operations::ExecSessionResult>) \
  REQ(Path, "path", std::string)                                             \
  REQ(Bytes, "bytes", std::int32_t)
VANDREL_RECORD(CopyToComponentOutput, MCP_COPY_TO_COMPONENT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(CopyToComponentOutput)

#define MCP_COPY_FROM_COMPONENT_OUTPUT_FIELDS(REQ, OPT)   \
  REQ(Path, "path", std::string)                         \
  REQ(ContentBase64, "content_base64", std::string)      \
  REQ(Bytes, "bytes", std::int32_t)                      \
  REQ(Truncated, "truncated", bool)
VANDREL_RECORD(CopyFromComponentOutput, MCP_COPY_FROM_COMPONENT_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(CopyFromComponentOutput)

#define MCP_READ_FILE_OUTPUT_FIELDS(REQ, OPT) \
  REQ(Path, "path", std::string)             \
  REQ(Content, "content", std::string)       \
  REQ(Bytes, "bytes", std::int32_t)          \
  REQ(Truncated, "truncated", bool)
VANDREL_RECORD(ReadFileOutput, MCP_READ_FILE_OUTPUT_FIELDS)
VANDREL_RECORD_CODEC(ReadFileOutput)

namespace {

using enum ToolClass;

// An input list has a third kind of field, NUL, beside REQ and OPT, and gives each field a
// description for the client. These texts tell an agent how to fill the call, so they must agree
// with what the handlers and operations do.
#define MCP_EXEC_SESSION_INPUT_FIELDS(REQ, OPT, NUL)                                                   \
  REQ(Project, "project", std::string, "name of the project")                                         \
  REQ(Stage, "stage", std::string, "name of the stage")                                               \
  REQ(Component, "component", std::string, "name of the component to exec into")                     \
  REQ(Command, "command", vandrel::List<std::string>, "one-shot command and arguments to run in the component") \
  OPT(TTY, "tty", bool, "request a TTY for the exec session")
// This one record serves both vandrel_exec_session and vandrel_create_exec_endpoint, so a change
// to a key or description reaches both tools.
VANDREL_INPUT_RECORD(ExecSessionInput, MCP_EXEC_SESSION_INPUT_FIELDS)

#define MCP_CREATE_PORT_FORWARD_ENDPOINT_INPUT_FIELDS(REQ, OPT, NUL)               \
  REQ(Project, "project", std::string, "name of the project")                     \
  REQ(Stage, "stage", std::string, "name of the stage")                           \
  REQ(Component, "component", std::string, "name of the component to connect to") \
  NUL(Port, "port", std::int32_t, "target TCP port; omit when the component exposes exactly one port")
VANDREL_INPUT_RECORD(CreatePortForwardEndpointInput, MCP_CREATE_PORT_FORWARD_ENDPOINT_INPUT_FIELDS)

#define MCP_COPY_TO_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                                                    \
  REQ(Project, "project", std::string, "name of the project")                                               \
  REQ(Stage, "stage", std::string, "name of the stage")                                                     \
  REQ(Component, "component", std::string, "name of the running component to write into")                  \
  REQ(Path, "path", std::string, "absolute path inside the component (e.g. /tmp/debug.sh)")                 \
  REQ(ContentBase64, "content_base64", std::string,                                                         \
      "file contents, base64-encoded (standard alphabet); raw bytes after decoding must be <= 262144")      \
  OPT(Mode, "mode", std::string, "optional octal file mode applied via chmod after write (e.g. 0644, 0755)")
VANDREL_INPUT_RECORD(CopyToComponentInput, MCP_COPY_TO_COMPONENT_INPUT_FIELDS)

#define MCP_MAX_BYTES_DESCRIPTION "maximum bytes to return, clamped to [1, 1048576]; defaults to 262144 (256 KiB)"

#define MCP_COPY_FROM_COMPONENT_INPUT_FIELDS(REQ, OPT, NUL)                                    \
  REQ(Project, "project", std::string, "name of the project")                                 \
  REQ(Stage, "stage", std::string, "name of the stage")                                       \
  REQ(Component, "component", std::string, "name of the running component to read from")      \
  REQ(Path, "path", std::string, "absolute path inside the component (e.g. /var/log/app.log)") \
  OPT(MaxBytes, "max_bytes", std::int64_t, MCP_MAX_BYTES_DESCRIPTION)
VANDREL_INPUT_RECORD(CopyFromComponentInput, MCP_COPY_FROM_COMPONENT_INPUT_FIELDS)

#define MCP_READ_FILE_INPUT_FIELDS(REQ, OPT, NUL)                                           \
  REQ(Project, "project", std::string, "name of the project")                              \
  REQ(Stage, "stage", std::string, "name of the stage")                                    \
  REQ(Component, "component", std::string, "name of the running component to read from")   \
  REQ(Path, "path", std::string, "absolute path inside the component (e.g. /etc/hostname)") \
  OPT(MaxBytes, "max_bytes", std::int64_t, MCP_MAX_BYTES_DESCRIPTION)
VANDREL_INPUT_RECORD(ReadFileInput, MCP_READ_FILE_INPUT_FIELDS)

operations::ExecEndpointOptions ExecOf(const ToolRuntime& rt, const ExecSessionInput& in) {
  // The braces fill the options by position. Project, stage and component are all strings, so
  // swapping two of them would still compile and address the wrong component. A command list
  // without a value becomes an empty vector, so the operation sees a missing command and an empty
  // one alike.
  return {in.Project, in.Stage, in.Component, in.Command.value_or(std::vector<std::string>{}), in.TTY, rt.Endpoint()};
}

// The two read tools differ only in their input's descriptions and in how the bytes read are
// handed back: `content` turns them into the output's `field`.
template <class In, class Out>
void AddReadTool(ToolRegistry& tools, const ToolRuntime& rt, const ToolRow& row, std::string description,
                 std::string (*content)(std::string bytes), std::string Out::*field) {
  // The handler runs after this function has returned, so `content` and `field` are captured by
  // value. Capturing them by reference would leave the handler with dangling parameters.
  AddTool<In, Out>(tools, row, std::move(description),
                   [&rt, content, field](const ToolCall& call, const In& in) -> ToolResult<Out> {
                     // The requested limit goes on as parsed: the clamping that the input's
                     // description promises is not done at this point. The options are again
                     // filled by position, with four strings in a row.
                     auto [read, err] = operations::ReadFromComponent(
                         call.Ctx(), rt.Client(),
                         {in.Project, in.Stage, in.Component, in.Path, in.MaxBytes, rt.Endpoint()});
                     // This check has to come before `read` is dereferenced below.
                     if (err) return err;
                     Out out;
                     out.SetPath(in.Path);
                     // The target is a member pointer because the two output records name their
                     // content field differently. The bytes are moved out here, so nothing below
                     // may look at read->Content again; the count and the flag are members of
                     // their own and stay valid.
                     out.*field = content(std::move(read->Content));
                     // At most the read limit, which is far below 2^31.
                     out.SetBytes(static_cast<std::int32_t>(read->Bytes));
                     // The flag is what tells a cut file from one that just fits. With a limit of
                     // 100, a file of 100 bytes and one of 150 both give 100 bytes, and only the
                     // second is marked truncated.
                     out.SetTruncated(read->Truncated);
                     return out;
                   });
}

// Both converters take and return a string by value because AddReadTool expects exactly that
// function type. Base64 turns three bytes into four characters, so a read of 262144 bytes gives
// about 349,500 characters, and the length of the encoded field is not the number reported as
// `bytes`.
std::string AsBase64(std::string bytes) { return utils::Base64Encode(bytes); }
std::string AsText(std::string bytes) { return bytes; }

// A command run in a component, and the endpoints for clients of their own.
void AddExecTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // The lambda turns the parsed input into the operation's options, and the last argument names
  // the output member that receives the operation's result.
  AddOperationTool<ExecSessionInput, ExecSessionOutput>(
      tools, rt, {"vandrel_exec_session", "Exec session", Destructive},
      "Execute a one-shot command in a running component and return captured stdout/stderr. For non-interactive "
      "commands; may mutate component state. Preconditions: the component must be running — call "
      "`vandrel_get_component_status` first if you are not certain. To write a file into the component prefer "
      "`vandrel_copy_to_component` over hand-rolling `cat > path` here.",
      operations::ExecSession, [&rt](const ExecSessionInput& in) { return ExecOf(rt, in); },
      &ExecSessionOutput::Result_);
  // Only the input type is named here: no output record wraps the endpoint in a field, as
  // ExecSessionOutput does for a command's result. Sharing ExecOf keeps the options of the two
  // exec tools the same.
  AddResultTool<ExecSessionInput>(
      tools, rt, {"vandrel_create_exec_endpoint", "Create exec endpoint", Destructive},
      "Create an exec websocket endpoint for a running component. Use this for interactive or streaming exec "
      "clients. Preconditions: the component must be running — call `vandrel_get_component_status` first if you "
      "are not certain.",
      operations::CreateExecEndpoint, [&rt](const ToolCall&, const ExecSessionInput& in) { return ExecOf(rt, in); });
  // Registered as Mutating, where the two exec tools above are Destructive.
  AddResultTool<CreatePortForwardEndpointInput>(
      tools, rt, {"vandrel_create_port_forward_endpoint", "Create port-forward endpoint", Mutating},
      "Create a port-forwarding websocket endpoint for a component. The endpoint carries raw TCP bytes. "
      "Preconditions: the component must be running and expose at least one TCP port — call "
      "`vandrel_get_component_status` first if you are not certain.",
      operations::CreatePortForwardEndpoint, [&rt](const ToolCall&, const CreatePortForwardEndpointInput& in) {
        // The lambda declares no return type, and none can be deduced from a bare braced list, so
        // the options type is spelled out. An omitted port is passed on as omitted; picking the
        // component's only port is left to the operation.
        return operations::PortForwardEndpointOptions{in.Project, in.Stage, in.Component, in.Port, rt.Endpoint()};
      });
}

// Files written into and read out of a component.
void AddFileTools(ToolRegistry& tools, const ToolRuntime& rt) {
  // Uses AddTool directly because the input has to be decoded before the operation runs and the
  // output carries a path and a byte count beside the operation's result.
  AddTool<CopyToComponentInput, CopyToComponentOutput>(
      tools, {"vandrel_copy_to_component", "Copy file to component", Destructive},
      "Write a file to an absolute path inside a running component. This is the typed alternative to "
      "`vandrel_exec_session` + `cat > path` tricks and is the right tool for one-off, debug-style file uploads. The "
      "written file is **ephemeral**: it is wiped on the component's next release or restart. For durable "
      "configuration use `vandrel_set_config_data` and re-release. Content is base64-encoded; raw payload after "
      "decoding must be <= 262144 bytes. Preconditions: the component must be running — call "
      "`vandrel_get_component_status` first if you are not certain.",
      [&rt](const ToolCall& call, const CopyToComponentInput& in) -> ToolResult<CopyToComponentOutput> {
        // Skipping line breaks admits base64 that an encoder has wrapped: SGVs and bG8= on two
        // lines decode to the five bytes of Hello.
        auto [content, decodeErr] = utils::Base64DecodeSkippingLineBreaks(in.ContentBase64);
        // Returns before CopyToComponent is called, so undecodable input leaves the component
        // untouched. The message names the offending field, and the decoder's error is wrapped
        // beneath it.
        if (decodeErr) return vandrel::Wrap("content_base64 is not valid base64: " + decodeErr.Message(), decodeErr);
        // The size is taken now because `content` is moved into the options below, after which its
        // size is unspecified.
        const std::size_t bytes = content.size();
        // Path, content and mode are three strings filled by position, so their order must follow
        // the options' declaration. The mode is passed on as text and not parsed here.
        auto [result, err] = operations::CopyToComponent(
            call.Ctx(), rt.Client(),
            {in.Project, in.Stage, in.Component, in.Path, std::move(content), in.Mode, rt.Endpoint()});
        // On failure the client gets the error alone, without a path or byte count that could be
        // taken for a finished write.
        if (err) return err;
        CopyToComponentOutput out;
        // A copy hands back the same result type as a one-shot command, so the client can see what
        // the write reported as well as where it went.
        out.Result_ = std::move(result);
        out.SetPath(in.Path);
        // The operation refuses more than its copy limit, far below 2^31.
        out.SetBytes(static_cast<std::int32_t>(bytes));
        return out;
      });
  // The converter and the field in the last line must be paired by hand. Any converter compiles
  // with any string member, so AsText here would put raw bytes under the key content_base64.
  AddReadTool<CopyFromComponentInput, CopyFromComponentOutput>(
      tools, rt, {"vandrel_copy_from_component", "Copy file from component", ReadOnly},
      "Read a file from an absolute path inside a running component and return its contents base64-encoded "
      "(binary-safe). Symmetric counterpart of `vandrel_copy_to_component`. For a text file you just want to "
      "inspect, prefer `vandrel_read_file`. The response is capped at `max_bytes` (default 262144); `truncated: "
      "true` indicates the source file was larger. Preconditions: the component must be running — call "
      "`vandrel_get_component_status` first if you are not certain.",
      AsBase64, &CopyFromComponentOutput::ContentBase64_);
  // The bytes are handed on without a check that they are UTF-8. A lone 0xFF byte is shown as
  // U+FFFD, which takes three bytes in UTF-8, so the text's length can differ from `bytes`, which
  // counts what was read.
  AddReadTool<ReadFileInput, ReadFileOutput>(
      tools, rt, {"vandrel_read_file", "Read file from component", ReadOnly},
      "Read a text file from an absolute path inside a running component and return its contents as a UTF-8 "
      "string. Convenience wrapper around `vandrel_copy_from_component` for the common debugging case (peek at a "
      "config file, a log tail, a marker file). Binary content will round-trip but may include replacement "
      "characters; for binary use `vandrel_copy_from_component`. Capped at `max_bytes` (default 262144); "
      "`truncated: true` indicates the source file was larger. Preconditions: the component must be running — "
      "call `vandrel_get_component_status` first if you are not certain.",
      AsText, &ReadFileOutput::Content_);
}

}  // namespace

// The handlers keep a reference to `rt`, so the runtime must live for as long as the registered
// tools can be called. They ask it for the endpoint on each call, not once at registration.
void registerSessionTools(ToolRegistry& tools, const ToolRuntime& rt) {
  AddExecTools(tools, rt);
  AddFileTools(tools, rt);
}

}  // namespace mcp
