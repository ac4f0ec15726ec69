#pragma once
// The raw output chosen with --output: the decoded answer of a call as JSON or YAML, as received
// (never sorted, filtered or masked: the user asked for it).

#include <string>

#include "utils/printable.hpp"
#include "base/error.hpp"

namespace utils {

// What the two builders share: the content they print.
template <class Self>
class contentBuilder {
 public:
  Self& WithContent(Printable content) {
    content_ = std::move(content);
    return static_cast<Self&>(*this);
  }

 protected:
  Printable content_;
};

// Compact JSON on one line, then a line break, on the message stream.
class jsonBuilder : public contentBuilder<jsonBuilder> {
 public:
  // The encoder's error, with nothing printed.
  vandrel::Error Print() const;
};

// Block-style YAML, then one more line break, so that the output ends with an empty line.
class yamlBuilder : public contentBuilder<yamlBuilder> {
 public:
  // The encoder's error, with nothing printed.
  vandrel::Error Print() const;
};

// Whether the raw printer printed, and the encoder's failure when it could not.
struct RawOutput {
  bool printed = false;
  vandrel::Error err;
};

struct rawPrint {
  Printable content;
  std::string rawType;
};

class rawPrinter {
 public:
  rawPrinter& WithContent(Printable content);
  // The text of the --output flag.
  rawPrinter& WithType(std::string rawType);
  // Exactly "json" or "yaml": prints and reports printed, with the encoder's failure ("Error while
  // printing raw json output: ...") when it could not, nothing printed then. Any other type:
  // prints nothing and reports not printed, and the caller prints its own table or text.
  RawOutput Print() const;

 private:
  rawPrint raw_;
};

jsonBuilder NewJSONBuilder();
yamlBuilder NewYAMLBuilder();
rawPrinter NewRawPrinter();

}  // namespace utils
