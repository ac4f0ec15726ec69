/*
 * Keeps the bash, zsh, fish and PowerShell scripts as templates and fills them in for one program.
 * ShellScripts hands out the table, and an entry's Script and HowToLoad both pass their text
 * through Fill. In its own language, each template gathers the typed words, calls the program with
 * __complete, reads the directive from the end of the answer and turns the other lines into
 * candidates. A change to the answer's format therefore has to be made in all four.
 */
#include "cli/completion_scripts.hpp"

namespace cli {

namespace {

// Fills in the program's name (@PROG@) and a form of it usable as a shell identifier (@FUNC@).
std::string Fill(std::string text, const std::string& program) {
  // Only hyphens are replaced: my-tool becomes my_tool, so "_@FUNC@" turns into "_my_tool" while
  // @PROG@ keeps the hyphen.
  std::string func = program;
  for (char& c : func) {
    if (c == '-') c = '_';
  }
  for (auto [key, value] : {std::pair<std::string, std::string>{"@PROG@", program}, {"@FUNC@", func}}) {
    // The search resumes behind the inserted value, so a program name that itself contained the
    // placeholder could not make this loop run forever.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

// The split function writes into the caller's local variables, so the words and the quote are
// copied before it runs a second time to find the kept part. With "--output=js" and Readline
// replacing only "js", flag and kept are both "--output="; the answer "json" becomes
// "--output=json", passes both prefix tests and is cut back to "json". Bit 1 of the directive ends
// with no candidates, bit 2 drops the blank, and bit 4 turns off the file name fallback that the
// complete line registers.
const char* const kBash = R"(# bash completion for @PROG@

# Splits a command line as the shell does, without expanding anything: __@FUNC@_words gets its
# words with the quotes taken off, the last one the word under the cursor (empty after a blank),
# __@FUNC@_raw that word as typed and __@FUNC@_quote the quote it leaves open (' or ", or none).
__@FUNC@_split() {
    local line=$1 c quote= word= start=-1 i
    __@FUNC@_words=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else word+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == '\' && ${line:i+1:1} == [\"\\\$\`] ]]; then
                word+=${line:i+1:1}; ((i++))
            else
                word+=$c
            fi
        elif [[ $c == [[:space:]] ]]; then
            ((start >= 0)) && __@FUNC@_words+=("$word")
            word= start=-1
        else
            ((start < 0)) && start=$i
            if [[ $c == '\' ]]; then
                word+=${line:i+1:1}; ((i++))
            elif [[ $c == [\'\"] ]]; then
                quote=$c
            else
                word+=$c
            fi
        fi
    done
    __@FUNC@_words+=("$word")
    __@FUNC@_raw=
    ((start >= 0)) && __@FUNC@_raw=${line:start}
    __@FUNC@_quote=$quote
}

# Quotes $1 to stand as typed inside the quote $2 (' or ", or none), into REPLY.
__@FUNC@_quote() {
    local bs='\' sq="'" dq='"' dollar='$' tick='`'
    case $2 in
    "'") REPLY=${1//"$sq"/"$sq$bs$sq$sq"} ;;
    '"') REPLY=${1//"$bs"/"$bs$bs"}
         REPLY=${REPLY//"$dq"/"$bs$dq"}
         REPLY=${REPLY//"$dollar"/"$bs$dollar"}
         REPLY=${REPLY//"$tick"/"$bs$tick"} ;;
    *) printf -v REPLY '%q' "$1" ;;
    esac
}

__@FUNC@_complete() {
    local -a __@FUNC@_words words
    local __@FUNC@_raw __@FUNC@_quote quote cur flag= kept= out directive line full REPLY
    __@FUNC@_split "${COMP_LINE:0:COMP_POINT}"
    words=("${__@FUNC@_words[@]}") quote=$__@FUNC@_quote cur=${words[-1]}
    # Readline replaces only the end of the word, $2 as typed (from an open quote or a word break
    # such as "=" on): what comes before it stays, so the candidates leave it out.
    if [[ $__@FUNC@_raw == *"$2" ]]; then
        __@FUNC@_split "${__@FUNC@_raw:0:${#__@FUNC@_raw}-${#2}}"
        kept=${__@FUNC@_words[-1]}
    fi
    out=$("${words[0]}" __complete "${words[@]:1}" 2>/dev/null) || return
    directive=${out##*:}
    # The value of "--flag=value" is completed on its own.
    [[ $cur == -*=* ]] && flag=${cur%%=*}=
    COMPREPLY=()
    while IFS= read -r line; do
        [[ $line == :* || $line == _activeHelp_* ]] && continue
        full=$flag${line%%$'\t'*}
        [[ $full == "$cur"* && $full == "$kept"* ]] || continue
        __@FUNC@_quote "${full:${#kept}}" "$quote"
        COMPREPLY+=("$REPLY")
    done <<< "$out"
    (( directive & 1 )) && return
    (( directive & 2 )) && compopt -o nospace
    (( directive & 4 )) && compopt +o default
}
complete -o default -F __@FUNC@_complete @PROG@
)";

// An open quote is closed around PREFIX before (Q) strips the quotes, because the word alone would
// be unbalanced. For "--output=js", compset moves everything up to "=" out of the match, so the
// bare value "json" fits. Backslashes are doubled before colons are escaped; the other way round
// would double the backslashes just added. _files runs only when no candidate was collected and
// bits 1 and 4 are both clear.
const char* const kZsh = R"(#compdef @PROG@
_@FUNC@() {
    local out line directive value cur
    local -a candidates
    # The words as the program gets them: quotes taken off, the word under the cursor up to it.
    if [[ -n $compstate[quote] ]]; then
        cur=${(Q)${:-$compstate[quote]$PREFIX$compstate[quote]}}
    else
        cur=${(Q)PREFIX}
    fi
    out=$("${(Q)words[1]}" __complete "${(@Q)words[2,CURRENT-1]}" "$cur" 2>/dev/null) || return 1
    directive=${${(f)out}[-1]#:}
    [[ $cur == -*=* ]] && compset -P '*='
    for line in "${(@f)out}"; do
        [[ $line == :* || $line == _activeHelp_* ]] && continue
        # A backslash and a colon in the value are _describe's own characters.
        value=${${line%%$'\t'*}//\\/\\\\}
        value=${value//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            candidates+=("$value:${line#*$'\t'}")
        else
            candidates+=("$value")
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

// The complete line uses -f to switch off fish's own file completion, so the function adds paths
// itself when nothing was found and bit 4 is clear. The bits are tested by arithmetic: for
// directive 6, 6 % 2 is 0, so it goes on, and floor(6 / 4) % 2 is 1, so no paths are added. Fish
// replaces the whole token, hence the "--flag=" prefix on each line; skipped hints do not count as
// found.
const char* const kFish = R"(# fish completion for @PROG@
function __@FUNC@_complete
    set -l words (commandline -opc)
    # The word under the cursor as the program gets it, quotes taken off.
    set -l cur (commandline -ct | string unescape)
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

// The ps delimiter is needed because the text contains a closing parenthesis followed by a double
// quote, which would end a plain raw string. The script takes $cur before it escapes the words for
// the call, so candidates are compared with the word as typed. That escaping doubles the
// backslashes before a quote and adds one more: a\"b is passed as a\\\"b. An answer whose last
// line is not a colon and digits yields nothing.
const char* const kPowerShell = R"ps(# powershell completion for @PROG@
Register-ArgumentCompleter -Native -CommandName '@PROG@' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    # The words as the program gets them: a string's quotes and escapes taken off, the last one the
    # word under the cursor (empty after a blank).
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.EndOffset -le $cursorPosition } |
        Select-Object -Skip 1 | ForEach-Object {
            if ($_ -is [System.Management.Automation.Language.StringConstantExpressionAst] -or
                $_ -is [System.Management.Automation.Language.ExpandableStringExpressionAst]) { $_.Value } else { $_.Extent.Text }
        })
    if ($wordToComplete -eq '') { $words += '' }
    if ($words.Count -eq 0) { return }
    $cur = $words[-1]
    # Before 7.3, and under 'Legacy' since, PowerShell leaves an empty argument out and puts a
    # double quote onto the command line as it is, where the program reads it as a quote.
    if ((Get-Variable PSNativeCommandArgumentPassing -ValueOnly -ErrorAction Ignore) -in @($null, 'Legacy')) {
        $words = @($words | ForEach-Object { if ($_ -eq '') { '""' } else { $_ -replace '(\\*)"', '$1$1\"' } })
    }
    $out = @(& '@PROG@' __complete @words 2>$null)
    if ($out.Count -eq 0 -or $out[-1] -notmatch '^:(\d+)$') { return }
    if ([int]$Matches[1] -band 1) { return }
    # The value of "--flag=value" is completed on its own.
    $flag = if ($cur -match '^-[^=]*=') { $Matches[0] } else { '' }
    foreach ($line in ($out | Select-Object -SkipLast 1)) {
        if ($line.StartsWith('_activeHelp_')) { continue }
        $value, $description = $line -split "`t", 2
        $full = $flag + $value
        if (-not $full.StartsWith($cur, [System.StringComparison]::OrdinalIgnoreCase)) { continue }
        # Bare where PowerShell reads the word as it is, else in single quotes, inside which only a
        # single quote (any of PowerShell's four) is special, written twice.
        $text = if ($full -match '^[\w./\\:=+-]+$') { $full } else { "'" + ($full -replace "['\u2018\u2019\u201A\u201B]", '$0$0') + "'" }
        $tip = if ($description) { $description } else { $text }
        [System.Management.Automation.CompletionResult]::new($text, $text, 'ParameterValue', $tip)
    }
}
)ps";

}  // namespace

// The text is joined first and filled once, so placeholders in both loading texts are replaced.
// Only loadNow gets a tab in front; loadAlways brings its own layout.
std::string ShellScript::HowToLoad(const std::string& program) const {
  return Fill("Generate the autocompletion script for " + shell + ".\n\nTo load completions in your current shell " +
                  "session:\n\n\t" + loadNow + "\n\n" + loadAlways,
              program);
}

std::string ShellScript::Script(const std::string& program) const { return Fill(script, program); }

// The table is built on the first call and lives until the program ends. Callers may keep
// references to its entries, as the completion commands do.
const std::vector<ShellScript>& ShellScripts() {
  // The values follow the order of the fields: shell, loadNow, loadAlways, script. The last three
  // share one type, so swapping them would still compile.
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
