// The YAML writer: which texts it quotes, that they read back as the same text, and that its
// layout and quoting are byte for byte those of yaml-cpp's emitter given the same style decisions.

#include "utils/yaml_writer.hpp"

#include <gtest/gtest.h>
#include <re2/re2.h>
#include <yaml-cpp/yaml.h>

#include <random>
#include <string>
#include <vector>

#include "vandrel/json_writer.hpp"
#include "vandrel/utf8.hpp"

namespace {

using Tree = nlohmann::ordered_json;
using utils::YamlTextStyle;

TEST(YamlWriterTest, StyleOfTexts) {
  struct Case {
    std::string text;
    YamlTextStyle style;
  } cases[] = {
      // Booleans of YAML 1.1 and 1.2, null, merge and value keys.
      {"y", YamlTextStyle::kQuoted}, {"Y", YamlTextStyle::kQuoted}, {"yes", YamlTextStyle::kQuoted},
      {"No", YamlTextStyle::kQuoted}, {"on", YamlTextStyle::kQuoted}, {"OFF", YamlTextStyle::kQuoted},
      {"off", YamlTextStyle::kQuoted}, {"True", YamlTextStyle::kQuoted}, {"FALSE", YamlTextStyle::kQuoted},
      {"~", YamlTextStyle::kQuoted}, {"null", YamlTextStyle::kQuoted}, {"Null", YamlTextStyle::kQuoted},
      {"NULL", YamlTextStyle::kQuoted}, {"", YamlTextStyle::kQuoted}, {"<<", YamlTextStyle::kQuoted},
      {"=", YamlTextStyle::kQuoted},
      // Numbers in every base and form.
      {"0", YamlTextStyle::kQuoted}, {"-12", YamlTextStyle::kQuoted}, {"1_000", YamlTextStyle::kQuoted},
      {"0x1F", YamlTextStyle::kQuoted}, {"0o17", YamlTextStyle::kQuoted}, {"017", YamlTextStyle::kQuoted},
      {"0b101", YamlTextStyle::kQuoted}, {"1.5", YamlTextStyle::kQuoted}, {"1e5", YamlTextStyle::kQuoted},
      {"+.5E-3", YamlTextStyle::kQuoted}, {"._5", YamlTextStyle::kQuoted}, {".inf", YamlTextStyle::kQuoted},
      {"-.Inf", YamlTextStyle::kQuoted}, {".nan", YamlTextStyle::kQuoted}, {"1:20", YamlTextStyle::kQuoted},
      {"-190:20:30.15", YamlTextStyle::kQuoted},
      // Dates and times.
      {"2026-01-01", YamlTextStyle::kQuoted}, {"2026-1-1", YamlTextStyle::kQuoted},
      {"2026-01-01T10:00:00Z", YamlTextStyle::kQuoted}, {"2026-11-10T14:03:22.5+01:00", YamlTextStyle::kQuoted},
      {"2026-01-01 10:00:00 -5", YamlTextStyle::kQuoted}, {"2026-01-01t10:00:00", YamlTextStyle::kQuoted},
      {"12:30:00", YamlTextStyle::kQuoted},
      // What a plain scalar cannot hold.
      {"a: b", YamlTextStyle::kQuoted}, {"ends:", YamlTextStyle::kQuoted}, {"x #y", YamlTextStyle::kQuoted},
      {"#x", YamlTextStyle::kQuoted}, {"- x", YamlTextStyle::kQuoted}, {"-", YamlTextStyle::kQuoted},
      {"? x", YamlTextStyle::kQuoted}, {" lead", YamlTextStyle::kQuoted}, {"trail ", YamlTextStyle::kQuoted},
      {"tab\there", YamlTextStyle::kQuoted}, {"two\nlines", YamlTextStyle::kQuoted},
      {"&anchor", YamlTextStyle::kQuoted}, {"*alias", YamlTextStyle::kQuoted}, {"'q'", YamlTextStyle::kQuoted},
      {"@at", YamlTextStyle::kQuoted}, {"%p", YamlTextStyle::kQuoted}, {"[x", YamlTextStyle::kQuoted},
      // Characters a stream may not carry as they are, and bytes that are not UTF-8.
      {"bell\x07", YamlTextStyle::kEscaped}, {"del\x7f", YamlTextStyle::kEscaped},
      {"c1\xc2\x9b", YamlTextStyle::kEscaped}, {"line\xe2\x80\xa8sep", YamlTextStyle::kEscaped},
      {"bom\xef\xbb\xbf", YamlTextStyle::kEscaped}, {"cut\xc3", YamlTextStyle::kEscaped},
      {"cr\r", YamlTextStyle::kEscaped},
      // Non-characters, which a reader or writer may replace: escaped, so that they stay apart.
      {"nc\xef\xb7\x90", YamlTextStyle::kEscaped}, {"\xef\xb7\xaf", YamlTextStyle::kEscaped},
      {"\xef\xbf\xbe", YamlTextStyle::kEscaped}, {"\xef\xbf\xbf", YamlTextStyle::kEscaped},
      {"a: \xf0\x9f\xbf\xbe", YamlTextStyle::kEscaped}, {"\xf4\x8f\xbf\xbf", YamlTextStyle::kEscaped},
      // Document markers, which at the start of a line end the document.
      {"--- x", YamlTextStyle::kQuoted}, {"... y", YamlTextStyle::kQuoted}, {"---", YamlTextStyle::kQuoted},
      {"...", YamlTextStyle::kQuoted}, {"---x", YamlTextStyle::kQuoted},
      // Plain, as before.
      {"stage-00001", YamlTextStyle::kPlain}, {"running", YamlTextStyle::kPlain},
      {"https://outpost.example.invalid/7", YamlTextStyle::kPlain}, {"<done> & dusted", YamlTextStyle::kPlain},
      {"yesterday", YamlTextStyle::kPlain}, {"yES", YamlTextStyle::kPlain}, {"1.2.3", YamlTextStyle::kPlain},
      {"0x1G", YamlTextStyle::kPlain}, {"12:60", YamlTextStyle::kPlain}, {"2026-01", YamlTextStyle::kPlain},
      {"2026-01-01x", YamlTextStyle::kPlain}, {"-x", YamlTextStyle::kPlain}, {"a:b", YamlTextStyle::kPlain},
      {"x#y", YamlTextStyle::kPlain}, {"caf\xc3\xa9 \xf0\x9f\x9a\x80", YamlTextStyle::kPlain},
      {"Stage 12", YamlTextStyle::kPlain}, {"--x", YamlTextStyle::kPlain}, {"..x", YamlTextStyle::kPlain},
      {"a---", YamlTextStyle::kPlain}, {"\xef\xb7\x8f\xef\xb7\xb0", YamlTextStyle::kPlain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utils::YamlStyleOf(c.text), c.style) << '"' << c.text << '"';
    if (c.style == YamlTextStyle::kPlain) continue;
    // A quoted text reads back as that text, never as a value that a reader resolves.
    const std::string yaml = utils::WriteYaml(Tree{{"v", c.text}}).value;
    YAML::Node read = YAML::Load(yaml)["v"];
    EXPECT_EQ(read.Tag(), "!") << yaml;
    // Escaped bytes that are not UTF-8 read back as U+FFFD; everything else as it was.
    if (vandrel::IsValidUtf8(c.text)) {
      EXPECT_EQ(read.as<std::string>(), c.text) << yaml;
    }
  }
}

// yaml-cpp's emitter given the writer's style decisions: the writer's bytes before it wrote them
// itself. A text the writer leaves plain goes through the emitter's own check, so that a plain
// text the emitter would have quoted shows as a difference. Where the writer departs from the
// emitter, the emitter is told (a long key) or its output stands corrected (ReplacedAsTheEmitter).
void ReferenceText(YAML::Emitter& out, const std::string& text) {
  switch (utils::YamlStyleOf(text)) {
    case YamlTextStyle::kEscaped: out << YAML::DoubleQuoted << YAML::EscapeNonAscii; break;
    case YamlTextStyle::kQuoted: out << YAML::DoubleQuoted; break;
    case YamlTextStyle::kPlain: break;
  }
  out << text;
}

void ReferenceEmit(YAML::Emitter& out, const Tree& value) {
  if (value.is_object()) {
    if (value.empty()) out << YAML::Flow;
    out << YAML::BeginMap;
    for (const auto& [key, member] : value.items()) {
      out << YAML::Key;
      // The emitter measures the key's own bytes, the writer the key as written (the document of
      // the key alone, less its closing line break). Told what it finds itself, the emitter keeps
      // the setting for the keys after.
      if (key.size() <= 1024 && utils::WriteYaml(Tree(key)).value.size() - 1 > 1024) out << YAML::LongKey;
      ReferenceText(out, key);
      out << YAML::Value;
      ReferenceEmit(out, member);
    }
    out << YAML::EndMap;
  } else if (value.is_array()) {
    if (value.empty()) out << YAML::Flow;
    out << YAML::BeginSeq;
    for (const auto& element : value) ReferenceEmit(out, element);
    out << YAML::EndSeq;
  } else if (value.is_string()) {
    ReferenceText(out, value.get<std::string>());
  } else if (value.is_boolean()) {
    out << (value.get<bool>() ? "true" : "false");
  } else if (value.is_number_float()) {
    out << vandrel::FormatFloat(value.get<double>());
  } else if (value.is_number()) {
    out << value.dump();
  } else {
    out << YAML::Null;
  }
}

// What the emitter writes of the writer's `yaml`: a non-character's escape as that of U+FFFD.
std::string ReplacedAsTheEmitter(std::string yaml) {
  static const re2::RE2 escape(R"(\\u(fd[de][0-9a-f]|fff[ef])|\\U00(0[0-9a-f]|10)fff[ef])");
  re2::RE2::GlobalReplace(&yaml, escape, R"(\\ufffd)");
  return yaml;
}

std::string Reference(const Tree& tree) {
  YAML::Emitter out;
  ReferenceEmit(out, tree);
  return std::string(out.c_str(), out.size()) + "\n";
}

// Pieces of texts: every character class the style rules and the escaping treat apart, including
// bytes that are not UTF-8, non-characters and a sequence past U+10FFFF.
const std::vector<std::string> kPieces = {
    "a", "Z", "0", "1", ".", "-", "?", ":", "#", " ", "\t", "\n", "\r", "\"", "\\", "'", ",", "[", "{", "&", "*",
    "!", "|", ">", "%", "@", "`", "~", "y", "true", "null", "2026-01-01", "0x1F", "\x01", "\x7f", "\xc2\x85",
    "\xc2\xa0", "\xc3\xa9", "\xc3\xbf", "\xe2\x80\xa8", "\xef\xbb\xbf", "\xef\xb7\x90", "\xef\xbf\xbe",
    "\xf0\x9f\x98\x80", "\xf0\x9f\xbf\xbf", "\xf4\x90\x80\x80", "\xed\xa0\x80", "\xc0\x80", "\xc3", "\x80",
    "\xff", "\xe2\x82", "\xf8\x88\x80\x80\x80"};

class RandomTrees {
 public:
  std::string Text() {
    std::string text;
    for (int n = Below(5); n > 0; --n) text += kPieces[Below(static_cast<int>(kPieces.size()))];
    if (Below(40) == 0) text += std::string(1020 + Below(10), 'k');  // around the longest simple key
    return text;
  }

  Tree Value(int depth) {
    switch (Below(depth > 3 ? 5 : 8)) {
      case 0: return Text();
      case 1: return Below(2) == 0;
      case 2: return Below(2) ? Tree(-static_cast<std::int64_t>(Below(1000))) : Tree(Below(1000) / 8.0);
      case 3: return nullptr;
      case 4: return Text();
      case 5:
      case 6: {
        Tree map = Tree::object();
        for (int n = Below(4); n > 0; --n) map[Text()] = Value(depth + 1);
        return map;
      }
      default: {
        Tree list = Tree::array();
        for (int n = Below(4); n > 0; --n) list.push_back(Value(depth + 1));
        return list;
      }
    }
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::mt19937 random_{20261216};
};

TEST(YamlWriterTest, LayoutAndQuotingAsTheEmitterWroteThem) {
  const std::string longKey(1025, 'k');
  const std::string tabs511(511, '\t'), tabs512(512, '\t');
  const Tree cases[] = {
      Tree::parse(R"({"a":1,"b":[1,[2,[3]],{"c":{"d":[]},"e":{}}],"f":{"g":[{"h":null}]},"i":[]})"),
      Tree::parse(R"([[["deep"]],[{"a":[[1]]}],{},[],"x",{"k":{"l":"m"}}])"),
      Tree{{longKey, "v"}, {"next", "w"}},
      Tree{{"first", 1}, {longKey, Tree{{"a", 1}, {longKey, Tree{{"b", 2}}}}}, {"last", Tree::array({1, 2})}},
      Tree{{longKey, Tree::array({Tree::array({1}), 2})}, {std::string(1024, 'k'), Tree::object()}},
      Tree::array({Tree{{longKey, "x"}, {"b", "y"}}, Tree::array({Tree{{longKey, Tree::array()}}})}),
      Tree{{"long value", longKey}, {"after", "z"}},
      // Written, 511 tabs are 1,024 characters with the quotes; 512 are more.
      Tree{{tabs511, "v"}, {tabs512, Tree{{"a", 1}, {"b", 2}}}, {tabs512 + "x", Tree::array({1})}},
      Tree("top"),
      Tree(nullptr),
      Tree::object(),
      Tree::array(),
  };
  for (const Tree& tree : cases) EXPECT_EQ(utils::WriteYaml(tree).value, Reference(tree)) << tree.dump();
  std::string escapedTabs;
  for (int i = 0; i < 512; ++i) escapedTabs += "\\t";
  EXPECT_EQ(utils::WriteYaml(Tree{{tabs512, "v"}}).value, "? \"" + escapedTabs + "\"\n: v\n");

  RandomTrees random;
  for (int i = 0; i < 3000; ++i) {
    const Tree tree = random.Value(0);
    const std::string written = utils::WriteYaml(tree).value;
    ASSERT_EQ(ReplacedAsTheEmitter(written), Reference(tree))
        << i << ": " << tree.dump(-1, ' ', true, Tree::error_handler_t::replace);
  }
}

}  // namespace
