#include "commands/change.hpp"

#include "message/printers.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"

namespace commands {

vandrel::Error ReportChange(const Env& env, const ChangeText& text, const utils::Printable& raw,
                            const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err) {
  if (vandrel::Error failed = utils::PrintResponse(response, err, text.failure)) return failed;
  if (utils::RawOutput printed = utils::NewRawPrinter().WithContent(raw).WithType(env.output).Print(); printed.printed) {
    return printed.err;
  }
  message::Success(text.success);
  if (text.details) text.details();
  return {};
}

}  // namespace commands
