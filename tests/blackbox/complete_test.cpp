// Shell completion from outside: the completion request's answers, and the scripts in real
// shells, on a terminal or through PowerShell's own completion call.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using testing::HasSubstr;

class Complete : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  support::RunResult Run(std::vector<std::string> args) { return support::Vandrel::Against(platform, home).Run(std::move(args)); }

  // A configuration named after each of `names` beside the active one, which has the platform's
  // endpoint.
  void WriteConfigsNamed(const std::vector<std::string>& names) {
    nlohmann::json configs{{"default", {{"endpoint", platform.Address() + "/v1"}}}};
    for (const std::string& name : names) configs[name] = nlohmann::json::object();
    support::Vandrel(home).WriteConfig({{"active_config", "default"}, {"configs", configs}});
  }

  support::FakePlatform platform;
  support::TempDir home;
};

TEST_F(Complete, OutputFormatsWithoutTable) {
  auto result = Run({"__complete", "info", "-o", ""});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Complete, DebugLinesStayOffTheAnswer) {
  auto result = Run({"__complete", "--debug", "info", "--output", ""});
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_THAT(result.err, HasSubstr("AutoCompleteRun: true\n"));
  EXPECT_THAT(result.err, HasSubstr("ActiveHelpEnabled: false\n"));
}

// The project and stage flags and the component argument, each answered from the platform in the
// answer's order, with the context read from the flags already typed.
TEST_F(Complete, TargetFlagsAndComponentsComeFromThePlatform) {
  platform.Script("GET", "/v1/pipeline/projects",
                  Answer::Json(200, R"([{"name":"zeta","repo_url":"r","status":"active"},{"name":"alpha","repo_url":"r","status":"active"}])"));
  platform.Script("GET", "/v1/pipeline/projects/p/stages",
                  Answer::Json(200, R"([{"name":"qa","type":"qa","status":"running"},{"name":"dev","type":"dev","status":"running"}])"));
  platform.Script("GET", "/v1/pipeline/projects/p/stages/s/components",
                  Answer::Json(200, R"([{"name":"web","status":"running"},{"name":"db","status":"running"}])"));
  struct Case {
    std::vector<std::string> line;
    std::string out, target;
  } cases[] = {
      {{"list", "stage", "-p", ""}, "zeta\nalpha\n:0\n", "/v1/pipeline/projects?all=true&archived=false"},
      {{"list", "component", "-p", "p", "-s", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"exec", "-p", ""}, "zeta\nalpha\n:0\n", "/v1/pipeline/projects?all=true&archived=false"},
      {{"exec", "-p", "p", "--stage", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"exec", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
      // Every position offers the components.
      {{"exec", "web", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
      {{"local-connect", "-p", "p", "-s", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"local-connect", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"__complete"};
    args.insert(args.end(), c.line.begin(), c.line.end());
    // A lookup has half a second, which a program started on a loaded machine can miss: up to
    // three tries, each of which must send exactly the one request.
    std::size_t before = 0;
    support::RunResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
      before = platform.Requests().size();
      result = Run(args);
      if (result.out == c.out) break;
    }
    EXPECT_EQ(result.exitCode, 0) << c.target;
    EXPECT_EQ(result.out, c.out) << c.target;
    auto requests = platform.Requests();
    ASSERT_EQ(requests.size(), before + 1) << c.target;
    EXPECT_EQ(requests.back().target, c.target);
  }
}

TEST_F(Complete, ASlowPlatformGivesNoCandidates) {
  platform.Script("GET", "/v1/pipeline/projects/p/stages/slow/components",
                  Answer{200, {{"Content-Type", "application/json"}}, R"([{"name":"web","status":"running"}])", 2s, ""});
  auto result = Run({"__complete", "exec", "-p", "p", "-s", "slow", ""});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, ":0\n");
}

// The script as a user loads it, and the function it registers called the way bash calls it.
TEST_F(Complete, BashScriptCompletesALine) {
  std::string dir = std::filesystem::path(support::ProgramUnderTest()).parent_path().string();
  auto complete = [&](const std::string& line) {
    support::Vandrel shell = support::Vandrel::Against(platform, home).Env("PATH", dir + ":/usr/bin:/bin");
    return shell.RunOther("/bin/bash", {"--norc", "--noprofile", "-c",
                    "source <(vandrel completion bash) && complete -p vandrel && "
                    "COMP_LINE='" + line + "' && COMP_POINT=${#COMP_LINE} && "
                    "read -r -a COMP_WORDS <<< \"$COMP_LINE\" && "
                    "if [[ $COMP_LINE == *' ' ]]; then COMP_WORDS+=(''); fi && "
                    "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )) && "
                    "__vandrel_complete vandrel \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"; "
                    "printf '%s\\n' \"${COMPREPLY[@]}\""});
  };
  auto all = complete("vandrel info -o ");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out, "complete -o default -F __vandrel_complete vandrel\njson\nyaml\n");
  EXPECT_EQ(complete("vandrel info -o y").out, "complete -o default -F __vandrel_complete vandrel\nyaml\n");
}

// Names that the shell would read as something else: a blank, quotes, a variable, a command
// separator, a backslash, a backtick (in lower case, as configuration names are kept).
struct AwkwardName {
  std::string typed, name;
} const kAwkwardNames[] = {
    {"my", "my project"},   {"it", "it's"},           {"dq", "dq\"x"},          {"cost", "cost$home"},
    {"semi", "semi;colon"}, {"back", "back\\slash"},  {"'my p", "my project"},  {"\"my p", "my project"},
    {"'it", "it's"},        {"\"dq", "dq\"x"},        {"\"cost", "cost$home"},  {"\"back", "back\\slash"},
    {"tick", "tick`x"},     {"\"tick", "tick`x"},
};

// An interactive shell as a user starts it, with the script loaded and "READY> " as its prompt.
struct InteractiveShell {
  std::string program;
  std::vector<std::string> args;
  // Start-up files, below the home.
  std::vector<std::pair<std::string, std::string>> files;
  // What the shell needs besides its program; missing, the test is skipped.
  std::string needs;
};

InteractiveShell ShellNamed(const std::string& name, const support::TempDir& home) {
  const std::string bashrc = "PS1='READY> '\nsource <(vandrel completion bash)\n";
  const std::vector<std::string> bashArgs = {"--noprofile", "--rcfile", home / "bashrc", "-i"};
  if (name == "Bash") return {"/bin/bash", bashArgs, {{"bashrc", bashrc}}, "/bin/bash"};
  if (name == "BashWithBashCompletion") {
    const std::string package = "/usr/share/bash-completion/bash_completion";
    return {"/bin/bash", bashArgs, {{"bashrc", "source " + package + "\n" + bashrc}}, package};
  }
  if (name == "Zsh") {
    const std::string zshrc =
        "PS1='READY> '\nbindkey -e\nautoload -U compinit && compinit -u -D\nsource <(vandrel completion zsh)\n";
    return {"/bin/zsh", {"-d", "-i"}, {{"zsh/.zshrc", zshrc}}, "/bin/zsh"};
  }
  return {"/usr/bin/fish",
          {"--no-config", "-i", "-C", "vandrel completion fish | source; function fish_prompt; echo -n 'READY> '; end"},
          {},
          "/usr/bin/fish"};
}

class ShellCompletion : public Complete, public testing::WithParamInterface<std::string> {};

// Each name completed from its first letters, bare and inside either quote: the completed line,
// with printf put in front of it, must hand the program that exact name.
TEST_P(ShellCompletion, InsertsEachNameAsOneWord) {
  InteractiveShell shell = ShellNamed(GetParam(), home);
  if (!std::filesystem::exists(shell.needs)) GTEST_SKIP() << shell.needs << " is not installed";
  for (const auto& [file, text] : shell.files) support::WriteText(home / file, text);
  std::vector<std::string> names;
  for (const AwkwardName& c : kAwkwardNames) names.push_back(c.name);
  WriteConfigsNamed(names);

  const std::string dir = std::filesystem::path(support::ProgramUnderTest()).parent_path().string();
  support::ChildProcess session = support::Vandrel(home)
                                      .Env("PATH", dir + ":/usr/bin:/bin")
                                      .Env("TERM", "xterm")
                                      .Env("ZDOTDIR", home / "zsh")
                                      .StartOtherOnTerminal(shell.program, shell.args, 200, 50);
  ASSERT_TRUE(session.WaitForOutput("READY> ")) << session.Out();
  int n = 0;
  for (const AwkwardName& c : kAwkwardNames) {
    // Typed ahead: the shell reads the keys after the tab once the completion has been inserted.
    const std::string number = std::to_string(++n);
    ASSERT_TRUE(session.Write("vandrel use cli-config " + c.typed + "\t\x01printf '<%s>\\n' " + number + " \r"));
    const std::string words = "<" + number + ">\r\n<vandrel>\r\n<use>\r\n<cli-config>\r\n<" + c.name + ">\r\n";
    if (session.WaitForOutput(words, 10s)) continue;
    std::string shown = session.Out();
    ADD_FAILURE() << "typed " << c.typed << ", the terminal shows:\n"
                  << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 400));
    // A line left open (in a quote) is given up before the next one.
    ASSERT_TRUE(session.Write("\x03"));
  }
  session.Signal(SIGKILL);
  session.Wait();
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellCompletion, testing::Values("Bash", "BashWithBashCompletion", "Zsh", "Fish"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// pwsh on the path, or where "dotnet tool install --global" puts it; empty when neither has it.
std::string PowerShellProgram() {
  const char* path = std::getenv("PATH");
  std::istringstream pathFolders(path != nullptr ? path : "");
  std::vector<std::string> folders;
  for (std::string folder; std::getline(pathFolders, folder, ':');) folders.push_back(folder);
  if (const char* userHome = std::getenv("HOME"); userHome != nullptr) folders.push_back(std::string(userHome) + "/.dotnet/tools");
  for (const std::string& folder : folders) {
    const std::filesystem::path program = std::filesystem::path(folder) / "pwsh";
    if (!folder.empty() && std::filesystem::exists(program)) return program.string();
  }
  return "";
}

// Loads the script as a user does, completes each line (the arguments after the first) as Tab
// does with PowerShell's argument passing set to the first argument, and runs every completed
// line with printf in front, under the argument passing that hands a program its words as they
// are: one row per line, the line, "=>" and each completion's words.
const char* const kPowerShellDriver = R"ps(
Set-Location -LiteralPath (New-Item -ItemType Directory -Force -Path (Join-Path $HOME 'empty')).FullName
vandrel completion powershell | Out-String | Invoke-Expression
foreach ($line in $args[1..($args.Count - 1)]) {
    $global:PSNativeCommandArgumentPassing = $args[0]
    $r = TabExpansion2 -inputScript $line -cursorColumn $line.Length
    $global:PSNativeCommandArgumentPassing = 'Standard'
    $runs = foreach ($m in $r.CompletionMatches) {
        $completed = $line.Remove($r.ReplacementIndex, $r.ReplacementLength).Insert($r.ReplacementIndex, $m.CompletionText)
        ' ' + ((Invoke-Expression "/usr/bin/printf '<%s>' $completed") -join '')
    }
    "$line =>$(-join $runs)"
}
)ps";

// PowerShell's argument passing: that of 7.3 and later, and the one of 5.1, which later versions
// keep as "Legacy".
class PowerShellCompletion : public Complete, public testing::WithParamInterface<std::string> {};

TEST_P(PowerShellCompletion, CompletesEachWordAsOneArgument) {
  const std::string pwsh = PowerShellProgram();
  if (pwsh.empty()) GTEST_SKIP() << "pwsh is not installed (on the path or in ~/.dotnet/tools)";
  std::vector<std::string> names{"bxy"};
  for (const AwkwardName& c : kAwkwardNames) names.push_back(c.name);
  names.push_back("b[x]y");
  WriteConfigsNamed(names);
  platform.Script("GET", "/v1/pipeline/projects",
                  Answer::Json(200, R"([{"name":"zeta","repo_url":"r","status":"active"},{"name":"alpha","repo_url":"r","status":"active"}])"));
  platform.Script("GET", "/v1/pipeline/projects/say%20%22hi%22/stages",
                  Answer::Json(200, R"([{"name":"qa","type":"qa","status":"running"}])"));
  support::WriteText(home / "complete.ps1", kPowerShellDriver);

  // Each line, and the words of each completed line as a program gets them.
  std::map<std::string, std::vector<std::string>> cases;
  const std::string use = "vandrel use cli-config ";
  for (const AwkwardName& c : kAwkwardNames) cases[use + c.typed] = {"<vandrel><use><cli-config><" + c.name + ">"};
  // The prefix is no wildcard pattern.
  cases[use + "b[x]"] = {"<vandrel><use><cli-config><b[x]y>"};
  // An empty word reaches the program as one, which offers every subcommand and every project for it;
  // a word before it reaches it with its quotes taken off.
  cases["vandrel completion "] = {"<vandrel><completion><bash>", "<vandrel><completion><fish>",
                                  "<vandrel><completion><powershell>", "<vandrel><completion><zsh>"};
  cases["vandrel list stage -p "] = {"<vandrel><list><stage><-p><zeta>", "<vandrel><list><stage><-p><alpha>"};
  cases["vandrel list component -p 'say \"hi\"' -s "] = {"<vandrel><list><component><-p><say \"hi\"><-s><qa>"};
  // The value of a flag given with "=" is completed after it.
  cases["vandrel info --output=j"] = {"<vandrel><info><--output=json>"};
  // No candidate is no candidate, not the answer's last line.
  cases["vandrel list component -p nowhere -s "] = {};

  auto row = [](const std::string& line, const std::vector<std::string>& runs) {
    std::string text = line + " =>";
    for (const std::string& run : runs) text += " " + run;
    return text;
  };
  const std::string dir = std::filesystem::path(support::ProgramUnderTest()).parent_path().string();
  support::Vandrel shell = support::Vandrel(home)
                               .Env("PATH", dir + ":/usr/bin:/bin")
                               .Env("POWERSHELL_TELEMETRY_OPTOUT", "1")
                               .Env("POWERSHELL_UPDATECHECK", "Off")
                               .Timeout(120s);
  // A lookup has half a second, which a program started on a loaded machine can miss: a line
  // whose row is not the one expected gets up to two more tries.
  std::vector<std::string> pending;
  for (const auto& [line, runs] : cases) pending.push_back(line);
  std::map<std::string, std::string> rows;
  for (int attempt = 0; attempt < 3 && !pending.empty(); ++attempt) {
    std::vector<std::string> args{"-NoProfile", "-NonInteractive", "-File", home / "complete.ps1", GetParam()};
    args.insert(args.end(), pending.begin(), pending.end());
    support::RunResult result = shell.RunOther(pwsh, args);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<std::string> output;
    for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1) {
      output.push_back(result.out.substr(at, end - at));
    }
    ASSERT_EQ(output.size(), pending.size()) << result.out << result.err;
    std::vector<std::string> again;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      rows[pending[i]] = output[i];
      if (output[i] != row(pending[i], cases[pending[i]])) again.push_back(pending[i]);
    }
    pending = again;
  }
  for (const auto& [line, runs] : cases) EXPECT_EQ(rows[line], row(line, runs));
}

INSTANTIATE_TEST_SUITE_P(ArgumentPassing, PowerShellCompletion, testing::Values("Standard", "Legacy"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
