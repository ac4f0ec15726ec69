#include "cli/completion_scripts.hpp"

namespace cli {

namespace {

// Fills in the program's name (@PROG@) and a form of it usable as a shell identifier (@FUNC@).
std::string Fill(std::string text, const std::string& program) {
  std::string func = program;
  for (char& c : func) {
    if (c == '-') c = '_';
  }
  for (auto [key, value] : {std::pair<std::string, std::string>{"@PROG@", program}, {"@FUNC@", func}}) {
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

const char* const kBash = R"(# bash completion for @PROG@
__@FUNC@_complete() {
    local cur=${COMP_WORDS[COMP_CWORD]} line out directive
    local -a words
    # Split the line ourselves: COMP_WORDS breaks "--flag=value" apart at "=".
    read -r -a words <<< "${COMP_LINE:0:COMP_POINT}"
    [[ ${COMP_LINE:COMP_POINT-1:1} == " " ]] && words+=("")
    out=$("${words[0]}" __complete "${words[@]:1}" 2>/dev/null) || return
    directive=${out##*:}
    COMPREPLY=()
    while IFS= read -r line; do
        [[ $line == :* || $line == _activeHelp_* ]] && continue
        line=${line%%$'\t'*}
        [[ $line == "$cur"* ]] && COMPREPLY+=("$line")
    done <<< "$out"
    (( directive & 1 )) && return
    (( directive & 2 )) && compopt -o nospace
    (( directive & 4 )) && compopt +o default
}
complete -o default -F __@FUNC@_complete @PROG@
)";

const char* const kZsh = R"(#compdef @PROG@
_@FUNC@() {
    local out line directive value
    local -a candidates
    out=$("${words[1]}" __complete "${(@)words[2,CURRENT]}" 2>/dev/null) || return 1
    directive=${${(f)out}[-1]#:}
    [[ ${words[CURRENT]} == -*=* ]] && compset -P '*='
    for line in "${(@f)out}"; do
        [[ $line == :* || $line == _activeHelp_* ]] && continue
        value=${line%%$'\t'*}
        if [[ $line == *$'\t'* ]]; then
            candidates+=("${value//:/\\:}:${line#*$'\t'}")
        else
            candidates+=("${value//:/\\:}")
        fi
    done
    (( directive & 1 )) && return 1
    if (( ${#candidates} )); then
        if (( directive & 2 )); then _describe 'values' candidates -S ''; else _describe 'values' candidates; fi
    elif ! (( directive & 4 )); then
        _files
    fi
}
compdef _@FUNC@ @PROG@
)";

const char* const kFish = R"(# fish completion for @PROG@
function __@FUNC@_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l out (command $words[1] __complete $words[2..-1] $cur 2>/dev/null)
    or return
    set -l directive (string replace -r '^:' '' -- $out[-1])
    test (math "$directive % 2") -eq 1; and return
    set -l prefix ''
    string match -q -r -- '^-.*=' $cur; and set prefix (string replace -r '=.*' '=' -- $cur)
    set -l found 0
    for line in $out[1..-2]
        string match -q -- '_activeHelp_*' $line; and continue
        printf '%s%s\n' $prefix $line
        set found 1
    end
    if test $found -eq 0; and test (math "floor($directive / 4) % 2") -eq 0
        __fish_complete_path $cur
    end
end
complete -c @PROG@ -f -a '(__@FUNC@_complete)'
)";

const char* const kPowerShell = R"(# powershell completion for @PROG@
Register-ArgumentCompleter -Native -CommandName '@PROG@' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -le $cursorPosition } |
        Select-Object -Skip 1 | ForEach-Object { $_.Extent.Text })
    if ($wordToComplete -eq '') { $words += '""' }
    $out = @(& '@PROG@' __complete @words 2>$null)
    if ($out.Count -eq 0) { return }
    $directive = [int]($out[-1].TrimStart(':'))
    if ($directive -band 1) { return }
    foreach ($line in $out[0..($out.Count - 2)]) {
        if ($line -like '_activeHelp_*') { continue }
        $parts = $line -split "`t", 2
        $value = $parts[0]
        $description = if ($parts.Count -gt 1) { $parts[1] } else { $value }
        if ($value -like "$wordToComplete*") {
            [System.Management.Automation.CompletionResult]::new($value, $value, 'ParameterValue', $description)
        }
    }
}
)";

}  // namespace

std::string ShellScript::HowToLoad(const std::string& program) const {
  return Fill("Generate the autocompletion script for " + shell + ".\n\nTo load completions in your current shell " +
                  "session:\n\n\t" + loadNow + "\n\n" + loadAlways,
              program);
}

std::string ShellScript::Script(const std::string& program) const { return Fill(script, program); }

const std::vector<ShellScript>& ShellScripts() {
  static const std::vector<ShellScript> scripts{
      {"bash", "source <(@PROG@ completion bash)", "To load completions for every new session, add that line to ~/.bashrc.",
       kBash},
      {"zsh", "source <(@PROG@ completion zsh)",
       "To load completions for every new session, add that line to ~/.zshrc after compinit.", kZsh},
      {"fish", "@PROG@ completion fish | source",
       "To load completions for every new session, execute once:\n\n"
       "\t@PROG@ completion fish > ~/.config/fish/completions/@PROG@.fish",
       kFish},
      {"powershell", "@PROG@ completion powershell | Out-String | Invoke-Expression",
       "To load completions for every new session, add the output of the above command\nto your powershell profile.",
       kPowerShell},
  };
  return scripts;
}

}  // namespace cli
