// The edits that the commands and the tools both make in memory, on the records as read: what
// each one changes, what it leaves byte for byte, and where the commands' rule for the entry to
// replace differs from the tools'.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "operations/record_edits.hpp"
#include "vandrel/json_codec.hpp"

namespace {

using namespace operations;

// A record read from `read`, edited: what it writes back, and what the edit said.
template <class Said>
struct EditCase {
  const char* name;
  std::string read, written;
  Said said;
};

// Parses each text into a T, edits it in place, then compares what the edit returned and what the
// value serializes to. T appears only in the type of `edit`, so callers must pass a std::function
// that names its parameter; a bare lambda would not deduce. N comes from the span, fixed for an
// array.
template <class T, class Said, std::size_t N>
void ExpectEdits(std::span<const EditCase<Said>, N> cases, const std::function<Said(T&)>& edit) {
  for (const EditCase<Said>& c : cases) {
    // A new value for each case, so that nothing an earlier edit left behind can reach the next
    // comparison.
    T value;
    // The parser's result is false on success. A failed ASSERT leaves only this helper: the
    // remaining cases are skipped, but the calling test goes on.
    ASSERT_FALSE(vandrel::FromJsonText(c.read, value)) << c.name;
    EXPECT_EQ(edit(value), c.said) << c.name;
    // Compared as text and not as parsed JSON, so a changed key order or a long number rewritten
    // as a rounded one fails here.
    EXPECT_EQ(vandrel::ToJsonText(value).value, c.written) << c.name;
  }
}

// Keys the client does not know, on the entry and in its parts.
const std::string kEditsStranger =
    R"({"aws":{"role-arn":"r","x":[1]},"identity":"other","x-extra":{"big":123456789012345678901234,"n":null}})";

TEST(RecordEdits, SetIdentity) {
  // No entry here has exactly the name "n", so there is nothing to replace and both slot rules
  // must append and return false.
  const EditCase<bool> either[] = {
      {"an empty list", "[]", R"([{"azure":{"client-id":"z"},"identity":"n"}])", false},
      {"a new name goes last", "[" + kEditsStranger + "]",
       "[" + kEditsStranger + R"(,{"azure":{"client-id":"z"},"identity":"n"}])", false},
      {"names differ in letter case", R"([{"identity":"N"}])",
       R"([{"identity":"N"},{"azure":{"client-id":"z"},"identity":"n"}])", false},
  };
  // Two entries named "n" with different content stand around an unrelated one, so the position of
  // the new entry in the output tells which of the two was replaced.
  const std::string twice = R"([{"aws":{"role-arn":"a"},"identity":"n","k":1},)" + kEditsStranger +
                            R"(,{"identity":"n"}])";
  const EditCase<bool> first[] = {
      {"the tools replace the first of the name, whole", twice,
       R"([{"azure":{"client-id":"z"},"identity":"n"},)" + kEditsStranger + R"(,{"identity":"n"}])", true},
  };
  // In the first case the last "n" differs from the first one, which has "aws" and "k", so the
  // last is overwritten. In the second both are exactly {"identity":"n"}, so the search for an
  // equal entry stops at the first and that one is overwritten.
  const EditCase<bool> last[] = {
      {"the commands replace the last of the name", twice,
       R"([{"aws":{"role-arn":"a"},"identity":"n","k":1},)" + kEditsStranger +
           R"(,{"azure":{"client-id":"z"},"identity":"n"}])",
       true},
      {"unless an earlier entry equals it as a whole",
       R"([{"identity":"n"},)" + kEditsStranger + R"(,{"identity":"n"}])",
       R"([{"azure":{"client-id":"z"},"identity":"n"},)" + kEditsStranger + R"(,{"identity":"n"}])", true},
  };
  for (IdentitySlot slot : {IdentitySlot::FirstOfName, IdentitySlot::LastOfName}) {
    // Only the third argument has a value, so the new entry holds "azure" alone; the empty
    // arguments must not show up as "aws" or "gcp" keys.
    std::function<bool(Identities&)> edit = [slot](Identities& list) {
      return SetIdentity(list, NewIdentity("n", "", "z", ""), slot);
    };
    ExpectEdits(std::span(either), edit);
    if (slot == IdentitySlot::FirstOfName) ExpectEdits(std::span(first), edit);
    else ExpectEdits(std::span(last), edit);
  }
}

TEST(RecordEdits, DropIdentities) {
  // The number at the end of a row is how many entries were removed: 2 for the two named "n", and
  // 0 when the list stays as it was.
  const EditCase<std::size_t> cases[] = {
      {"every entry of the name, the rest in order",
       R"([{"identity":"a"},{"identity":"n","k":1},)" + kEditsStranger + R"(,{"identity":"n"}])",
       R"([{"identity":"a"},)" + kEditsStranger + "]", 2},
      {"a missing name changes nothing", "[" + kEditsStranger + "]", "[" + kEditsStranger + "]", 0},
  };
  std::function<std::size_t(Identities&)> edit = [](Identities& list) { return DropIdentities(list, "n"); };
  ExpectEdits(std::span(cases), edit);
}

// A configuration with keys of its own, a provider, and a component the edits must not touch.
std::string IngressesWith(const std::string& web) {
  // The text in `web` lands inside the components array right after "other", so it must bring its
  // own leading comma. An empty string leaves "other" as the only component.
  return R"({"components":[{"ingresses":[{"host":"o"}],"name":"other"})" + web +
         R"(],"local_auth_providers":[{"name":"a","x":1}],"x-kept":{"big":123456789012345678901234}})";
}

TEST(RecordEdits, SetIngressEntry) {
  // The new entry: host h, no fqdn, no path.
  const EditCase<bool> cases[] = {
      {"an empty configuration", "{}", R"({"components":[{"ingresses":[{"host":"h","port":80}],"name":"web"}]})",
       false},
      {"a component of that name is added last", IngressesWith(""),
       IngressesWith(R"(,{"ingresses":[{"host":"h","port":80}],"name":"web"})"), false},
      {"the entry with the same host, fqdn and path is replaced whole",
       IngressesWith(R"(,{"ingresses":[{"host":"h","path":"/api"},{"host":"h","sticky":true,"y":2}],"name":"web"})"),
       IngressesWith(R"(,{"ingresses":[{"host":"h","path":"/api"},{"host":"h","port":80}],"name":"web"})"), true},
      {"another path is another entry", IngressesWith(R"(,{"ingresses":[{"host":"h","path":"/api"}],"name":"web"})"),
       IngressesWith(R"(,{"ingresses":[{"host":"h","path":"/api"},{"host":"h","port":80}],"name":"web"})"), false},
  };
  IngressEntry entry;
  entry.SetHost("h");
  entry.SetPort(80);
  std::function<bool(vandrel::IngressConfiguration&)> edit = [&](vandrel::IngressConfiguration& ingresses) {
    return SetIngressEntry(ingresses, "web", entry);
  };
  ExpectEdits(std::span(cases), edit);
}

TEST(RecordEdits, DropIngressEntries) {
  // The first "web" has one entry with only a host and one with only a path; the second "web" has
  // no ingresses at all. That separates removal of entries, of one component and of every
  // component of the name.
  const std::string twice = R"(,{"ingresses":[{"host":"h"},{"path":"/api"}],"name":"web"},{"name":"web"})";
  struct Case {
    // A field left unset does not filter, while one set to "" selects entries that lack the key:
    // with {.host = ""} the entry {"path":"/api"} goes and {"host":"h"} stays.
    IngressFilter filter;
    EditCase<IngressDrop> edit;
  };
  const Case cases[] = {
      {{}, {"no components", "{}", "{}", IngressDrop::NoComponent}},
      {{}, {"no component of the name", IngressesWith(""), IngressesWith(""), IngressDrop::NoComponent}},
      {{},
       {"without a filter the first component of the name goes", IngressesWith(twice),
        IngressesWith(R"(,{"name":"web"})"), IngressDrop::Dropped}},
      {{.path = "/x"},
       {"a filter that takes nothing changes nothing", IngressesWith(twice), IngressesWith(twice),
        IngressDrop::NoMatch}},
      {{.host = ""},
       {"an empty host takes the entries without one", IngressesWith(twice),
        IngressesWith(R"(,{"ingresses":[{"host":"h"}],"name":"web"},{"name":"web"})"), IngressDrop::Dropped}},
      {{.host = "h"},
       {"a component left without entries goes", IngressesWith(R"(,{"ingresses":[{"host":"h"}],"name":"web"})"),
        IngressesWith(""), IngressDrop::Dropped}},
  };
  for (const Case& c : cases) {
    std::function<IngressDrop(vandrel::IngressConfiguration&)> edit = [&](vandrel::IngressConfiguration& ingresses) {
      return DropIngressEntries(ingresses, "web", c.filter);
    };
    // Every row has its own filter and so its own edit, which is why a span of length one is
    // passed instead of the whole table.
    ExpectEdits(std::span(&c.edit, 1), edit);
  }
  // On the same input DropIngressEntries without a filter removes one "web" and leaves the second;
  // this call removes both and returns the number removed.
  const EditCase<std::size_t> tools[] = {
      {"the tools' removal takes every component of the name", IngressesWith(twice), IngressesWith(""), 2},
  };
  std::function<std::size_t(vandrel::IngressConfiguration&)> drop = [](vandrel::IngressConfiguration& ingresses) {
    return DropIngressComponents(ingresses, "web");
  };
  ExpectEdits(std::span(tools), drop);
}

}  // namespace
