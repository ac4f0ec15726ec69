/*
 * Checks and orders version strings. Both public functions rely on Parse, which yields either
 * normalized parts or nothing. Numbers stay digit strings throughout, so their length is not bound
 * by an integer type and cannot overflow.
 */
#include "utils/semver.hpp"

#include <optional>
#include <string>
#include <vector>

namespace utils {

namespace {

struct Parsed {
  std::string major, minor, patch;  // digits without leading zeros
  std::vector<std::string> prerelease;
};

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Accepts "0" but not "01"; CompareNumbers depends on the absence of leading zeros.
bool IsNumber(std::string_view s) { return IsDigits(s) && (s.size() == 1 || s[0] != '0'); }

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and empty input gives one empty part. The
// callers' checks on each part thereby refuse stray separators. The views point into the text
// behind `s`.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<Parsed> Parse(std::string_view v) {
  if (v.empty() || v[0] != 'v') return std::nullopt;
  v.remove_prefix(1);
  std::string_view build;
  // Build metadata is cut off first because it may contain a hyphen: "v1.0.0+a-b" has no
  // prerelease. It is checked, then dropped.
  if (size_t plus = v.find('+'); plus != std::string_view::npos) {
    build = v.substr(plus + 1);
    v = v.substr(0, plus);
    for (std::string_view id : Split(build, '.')) {
      if (!IsIdentifier(id)) return std::nullopt;
    }
  }
  std::string_view pre;
  bool hasPre = false;
  if (size_t dash = v.find('-'); dash != std::string_view::npos) {
    pre = v.substr(dash + 1);
    v = v.substr(0, dash);
    // Kept apart from `pre` so that "v1.0.0-", whose prerelease is empty, is refused below.
    hasPre = true;
  }
  std::vector<std::string_view> core = Split(v, '.');
  if (core.size() > 3) return std::nullopt;
  // The shorthands take neither a prerelease nor build metadata.
  if (core.size() < 3 && (hasPre || !build.empty())) return std::nullopt;
  for (std::string_view n : core) {
    if (!IsNumber(n)) return std::nullopt;
  }
  Parsed p{std::string(core[0]), core.size() > 1 ? std::string(core[1]) : "0", core.size() > 2 ? std::string(core[2]) : "0", {}};
  if (hasPre) {
    for (std::string_view id : Split(pre, '.')) {
      // "rc.01" is refused for its leading zero, while "01a" passes because it is not purely
      // digits.
      if (!IsIdentifier(id) || (IsDigits(id) && !IsNumber(id))) return std::nullopt;
      p.prerelease.emplace_back(id);
    }
  }
  return p;
}

// Without leading zeros the longer number is the larger, so "10" beats "9"; at equal length text
// order is numeric order.
int CompareNumbers(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a == b ? 0 : (a < b ? -1 : 1);
}

int ComparePrerelease(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // A release ranks above each of its prereleases.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool an = IsDigits(a[i]), bn = IsDigits(b[i]);
    // Two numeric identifiers compare by value, so "rc.2" is below "rc.10". A numeric one ranks
    // below one with letters or hyphens, and two of the latter compare as text.
    int c = an && bn ? CompareNumbers(a[i], b[i]) : an != bn ? (an ? -1 : 1) : (a[i] == b[i] ? 0 : (a[i] < b[i] ? -1 : 1));
    if (c != 0) return c;
  }
  // With all shared identifiers equal, the longer list ranks higher: "rc" is below "rc.1".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool IsValidSemver(std::string_view v) { return Parse(v).has_value(); }

int CompareSemver(std::string_view a, std::string_view b) {
  std::optional<Parsed> pa = Parse(a), pb = Parse(b);
  if (!pa || !pb) return pa.has_value() == pb.has_value() ? 0 : (pa ? 1 : -1);
  for (int c : {CompareNumbers(pa->major, pb->major), CompareNumbers(pa->minor, pb->minor),
                CompareNumbers(pa->patch, pb->patch)}) {
    if (c != 0) return c;
  }
  return ComparePrerelease(pa->prerelease, pb->prerelease);
}

}  // namespace utils
