#pragma once
// Operations against the fake platform: what a call gave back, what it sent, and one table
// runner for the plain operations (one request, its result, its context text on failure).

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "operations/result.hpp"
#include "support/client_on_fake.hpp"
#include "support/platform_data.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/timestamp.hpp"

namespace ops_test {

// The result as JSON (none when absent) and the error's text.
struct Outcome {
  std::optional<std::string> result;
  std::string error;
};

template <class T>
Outcome Of(const operations::Result<T>& r) {
  return {r.value ? std::optional<std::string>(vandrel::ToJsonText(*r.value).value) : std::nullopt, r.err.Message()};
}

struct Sent {
  std::string method, target, body;  // the body without the writer's final line break
  bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Sent& s) {
  return os << s.method << " " << s.target << " " << s.body;
}

inline std::vector<Sent> SentSince(const support::FakePlatform& fake, std::size_t from) {
  std::vector<Sent> out;
  auto all = fake.Requests();
  for (std::size_t i = from; i < all.size(); ++i) {
    std::string body = all[i].body;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    out.push_back({all[i].method, all[i].target, body});
  }
  return out;
}

inline const std::string kStatus204 = R"({"status":"204 No Content","status_code":204})";

// The project "p" and its stage "s", as paths and as the platform lists the project, and the
// start of the held clock of the waits.
inline const std::string kP = "/v1/pipeline/projects/p";
inline const std::string kS = kP + "/stages/s";
inline const std::string kBackups = kS + "/backups";
inline const std::string kProject = R"({"name":"p","repo_url":"git@r","status":"active"})";
inline const vandrel::Timestamp kStart = vandrel::Timestamp::FromUnix(1767225600);  // 2026-01-01T00:00:00Z

struct PlainRow {
  const char* name;
  std::function<Outcome()> run;
  Sent request;        // the one request it sends
  std::string answer;  // a 200 JSON answer; empty: 204 without a body
  std::string result;  // the result it gives, as JSON
  std::string contextText;
};

class OnFake : public support::ClientOnFake {
 protected:
  // Answers `method` on `target`'s path (the query does not count).
  void Reply(const std::string& method, const std::string& target, support::Answer answer) {
    fake.Script(method, target.substr(0, target.find('?')), std::move(answer));
  }
  void ReplyJson(const std::string& method, const std::string& target, const std::string& json, int status = 200) {
    Reply(method, target, support::Answer::Json(status, json));
  }
  std::size_t Mark() const { return fake.Requests().size(); }
  std::vector<Sent> SentFrom(std::size_t mark) const { return SentSince(fake, mark); }

  // Each row on a good answer, then on an error answer whose envelope says "boom".
  void RunPlain(std::span<const PlainRow> rows) {
    for (const PlainRow& row : rows) {
      if (row.answer.empty()) {
        Reply(row.request.method, row.request.target, support::Answer{204, {}, "", {}, ""});
      } else {
        ReplyJson(row.request.method, row.request.target, row.answer);
      }
      std::size_t mark = Mark();
      Outcome good = row.run();
      EXPECT_EQ(good.error, "") << row.name;
      EXPECT_EQ(good.result, row.result) << row.name;
      EXPECT_EQ(SentFrom(mark), std::vector<Sent>{row.request}) << row.name;

      ReplyJson(row.request.method, row.request.target, R"({"messages":[{"type":"error","message":"boom"}]})", 500);
      Outcome bad = row.run();
      EXPECT_EQ(bad.error, row.contextText + ": boom") << row.name;
      EXPECT_EQ(bad.result, std::nullopt) << row.name;
    }
  }

  support::PlatformData data{fake};
};

}  // namespace ops_test
