#pragma once
// Scripted answers that change from one request to the next, for operations that poll.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "fake_platform.hpp"

namespace support {

// Answers the requests for `method` on `path` with `answers` in turn; the last one repeats.
inline void AnswerInTurn(FakePlatform& fake, const std::string& method, const std::string& path,
                         std::vector<Answer> answers) {
  auto next = std::make_shared<std::atomic<std::size_t>>(0);
  fake.Handle(method, path, [answers = std::move(answers), next](const RecordedRequest&) {
    std::size_t i = next->fetch_add(1);
    return answers[std::min(i, answers.size() - 1)];
  });
}

}  // namespace support
