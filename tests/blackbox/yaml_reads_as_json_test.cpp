// "-o yaml" read back by python3-yaml and both ruamel.yaml loaders (yaml_reads_as_json.py) is the
// value that "-o json" of the same answer prints: for the texts and keys that a YAML writer most
// easily gets wrong, through a map of any JSON value (rest), the configurations and records with
// extra keys, and for a long list of random records.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "change_fixture.hpp"
#include "support/process_runner.hpp"

namespace {

using nlohmann::json;

// Texts a YAML writer may change or a reader misread: non-characters, which some replace by
// U+FFFD; the document markers; keys at and past the 1,024 characters that a reader looks ahead
// for a key's ":" (512 tabs are 1,026 when written); texts that read as another type.
std::vector<std::string> TrickyTexts() {
  return {"\xef\xb7\x90",            // U+FDD0
          "\xef\xb7\xaf",            // U+FDEF
          "\xef\xbf\xbe",            // U+FFFE
          "\xef\xbf\xbf",            // U+FFFF
          "\xf0\x9f\xbf\xbe",        // U+1FFFE
          "\xf4\x8f\xbf\xbf",        // U+10FFFF
          "k\xef\xb7\x90",           // two keys that differ only in a non-character
          "k\xef\xb7\x91",
          "k: \xef\xbf\xbe",         // quoted for the ": ", then the same
          "k: \xef\xbf\xbf",
          "--- x", "... y", "---", "...", "- x", "? y", "#z", "a #b", "c:", ": d",
          std::string(511, '\t'), std::string(512, '\t'), std::string(1100, '\t'), std::string(1030, 'k'),
          "yes", "No", "~", "null", "1e5", "0x1F", "1:20", "2026-01-01", "=", "<<", "",
          "caf\xc3\xa9", "\xc2\x85", "\xe2\x80\xa8", "\xef\xbb\xbf", "\x01\x7f", "\r\n", "\"'\\"};
}

class YamlReadsAsJson : public blackbox::ChangeCommands {
 protected:
  // Runs `args` with -o json and with -o yaml and has the script compare the two outputs
  // ("records": a list of records, their extra keys under "additionalproperties" in the YAML).
  void ExpectSame(std::vector<std::string> args, const std::string& mode) {
    args.insert(args.end(), {"-o", "json"});
    support::RunResult asJson = Run(args);
    args.back() = "yaml";
    support::RunResult asYaml = Run(args);
    ASSERT_EQ(asJson.exitCode, 0) << asJson.out << asJson.err;
    ASSERT_EQ(asYaml.exitCode, 0) << asYaml.out << asYaml.err;
    const std::string jsonPath = home / "out.json", yamlPath = home / "out.yaml";
    support::WriteText(jsonPath, asJson.out);
    support::WriteText(yamlPath, asYaml.out);
    support::RunOptions options;
    options.args = {BLACKBOX_DIR "/yaml_reads_as_json.py", mode, yamlPath, jsonPath};
    options.timeout = std::chrono::seconds(200);
    support::RunResult read = support::RunProcess("/usr/bin/python3", options);
    EXPECT_EQ(read.out, "same\n") << read.err;
    EXPECT_EQ(read.exitCode, 0);
  }
};

TEST_F(YamlReadsAsJson, TrickyTextsAndKeysOfAnyValue) {
  json answer = json::object();
  json nested = json::object();
  for (const std::string& text : TrickyTexts()) {
    answer[text] = text;
    nested[text] = {{"list", {text, 1, 2.5}}, {"map", {{text, nullptr}}}};
  }
  answer["nested"] = nested;
  answer["list"] = json::array({nested, TrickyTexts()});
  Reply("GET", "/tricky", 200, answer.dump());
  ExpectSame({"rest", "--method", "GET", "--uri", "/tricky"}, "plain");
}

TEST_F(YamlReadsAsJson, TrickyConfigurationNames) {
  json configs = json::object();
  for (const std::string& text : TrickyTexts()) configs[text] = {{"endpoint", text}, {"default_project", text}};
  program.WriteConfig({{"active_config", "--- x"}, {"configs", configs}});
  ExpectSame({"list", "cli-config"}, "plain");
}

TEST_F(YamlReadsAsJson, TrickyTextsInRecords) {
  json stages = json::array();
  for (const std::string& text : TrickyTexts()) {
    json extra = {{"type", "qa"}, {"name", text}, {"status", text}, {"display_name", text}};
    for (const std::string& key : TrickyTexts()) extra["x" + key] = key;
    extra[text] = {{text, text}};
    stages.push_back(extra);
  }
  platform.Script("GET", support::PlatformData::StagesPath("p1"), support::Answer::Json(200, stages.dump()));
  ExpectSame({"list", "stage", "-p", "p1"}, "records");
}

// Random texts from pieces that each take the writer down another path.
class RandomRecords {
 public:
  std::string Text() {
    static const std::vector<std::string> pieces = {
        "a", "Z", "0", "7", ".", "-", "?", ":", "#", " ", "\t", "\n", "\r", "\"", "\\", "'", ",", "[", "{", "&", "*",
        "!", "|", ">", "%", "@", "`", "~", "y", "no", "true", "null", "1e5", "0x1F", "2026-01-01", "12:30", "---",
        "...", ": ", " #", "\x01", "\x7f", "\xc2\x85", "\xc2\xa0", "\xc3\xa9", "\xe2\x80\xa8", "\xef\xbb\xbf",
        "\xef\xb7\x90", "\xef\xb7\xaf", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xf0\x9f\x98\x80", "\xf0\x9f\xbf\xbf",
        "\xf4\x8f\xbf\xbe", "\xf4\x8f\xbf\xbf", "\xe4\xb8\xad"};
    std::string text;
    for (int n = Below(5); n > 0; --n) text += pieces[Below(static_cast<int>(pieces.size()))];
    if (Below(300) == 0) text += std::string(505 + Below(15), '\t');  // about the longest simple key
    return text;
  }

  json Value(int depth) {
    switch (Below(depth > 2 ? 5 : 7)) {
      case 0: return Text();
      case 1: return Below(2) == 0;
      case 2:
        if (Below(2) == 0) return static_cast<std::int64_t>(Below(2000000)) - 1000000;
        return Below(100000) / 64.0 - 500;  // with a point and no exponent, as YAML 1.1 readers want
      case 3: return nullptr;
      case 4: return Text();
      case 5: {
        json map = json::object();
        for (int n = Below(3); n > 0; --n) map[Text()] = Value(depth + 1);
        return map;
      }
      default: {
        json list = json::array();
        for (int n = Below(3); n > 0; --n) list.push_back(Value(depth + 1));
        return list;
      }
    }
  }

  json Stage() {
    json stage = {{"type", Text()}, {"name", Text()}, {"status", Text()}};
    if (Below(3) == 0) stage["display_name"] = Text();
    if (Below(5) == 0) stage["deletion_due"] = "2026-01-02T03:04:05.500+01:00";
    for (int n = Below(3); n > 0; --n) stage["x" + Text()] = Value(0);
    return stage;
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::mt19937 random_{20261217};
};

TEST_F(YamlReadsAsJson, TenThousandRandomRecords) {
  RandomRecords random;
  json stages = json::array();
  for (int i = 0; i < 10000; ++i) stages.push_back(random.Stage());
  platform.Script("GET", support::PlatformData::StagesPath("p1"), support::Answer::Json(200, stages.dump()));
  ExpectSame({"list", "stage", "-p", "p1"}, "records");
}

}  // namespace
