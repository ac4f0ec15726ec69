// The sort orders of the list tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands/list_view.hpp"

namespace {

TEST(ListSort, NamesByBytes) {
  std::vector<std::string> names{"b", "B", "a", "A", "_", "ä"};
  commands::SortByName(names, [](const std::string& s) -> const std::string& { return s; });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "_", "a", "b", "ä"}));
}

// The first 16 bytes of a key decide most comparisons by themselves: the order must still be the
// bytes' order where keys share those bytes, end inside them, or hold a zero or a high byte there.
TEST(ListSort, NamesByBytesAroundTheKeysHead) {
  using namespace std::string_literals;
  std::vector<std::string> names{"stage-0123456789-b", "stage-0123456789-a", "stage-0123456789", "stage-012345678",
                                 "stage-012345678\0"s, "stage-012345678\xff", "stage-01234567\x80", "", "\0"s,
                                 "abcdefgh", "abcdefg", "abcdefgh\0"s};
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  commands::SortByName(names, [](const std::string& s) -> const std::string& { return s; });
  EXPECT_EQ(names, expected);
}

// Sorted a byte at a time, the order must be the bytes' order for any mix: texts of every length
// up to past the head, bytes that vary in some places only, zero and high bytes, equal heads
// and equal texts, in lists large and small.
TEST(ListSort, NamesByBytesInRandomLists) {
  std::mt19937 random(7);
  const std::string alphabet("\0\x01az\x7f\x80\xff-", 8);
  for (size_t size : {2, 3, 17, 256, 5000}) {
    std::vector<std::string> names;
    for (size_t i = 0; i < size; ++i) {
      std::string name = i % 3 == 0 ? "stage-" : "";
      const size_t length = random() % 24;
      for (size_t k = 0; k < length; ++k) name += alphabet[random() % alphabet.size()];
      names.push_back(name);
    }
    names.push_back(names.front());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    commands::SortByName(names, [](const std::string& s) -> const std::string& { return s; });
    EXPECT_EQ(names, expected) << size << " names";
  }
}

// A key may be a call through a std::function: it is taken once per item, not per comparison.
TEST(ListSort, TakesEachKeyOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) names.push_back("stage-" + std::to_string((i * 7919) % 1000 + 1000));
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  int calls = 0;
  const std::function<const std::string&(const std::string&)> key = [&calls](const std::string& s) -> const std::string& {
    ++calls;
    return s;
  };
  commands::SortByName(names, key);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(calls, 1000);
}

TEST(ListSort, TimesOldestFirstAbsentAsZero) {
  using vandrel::Timestamp;
  struct Item {
    std::string name;
    std::optional<Timestamp> at;
  };
  std::vector<Item> items{{"late", Timestamp::FromUnix(100, 2)},
                          {"none", std::nullopt},
                          {"early", Timestamp::FromUnix(100, 1)},
                          // The same moment in another offset is the same time.
                          {"earliest", Timestamp::FromUnix(50, 0, 3600)}};
  commands::SortByTime(items, [](const Item& i) { return i.at.value_or(Timestamp()); });
  std::vector<std::string> order;
  for (const Item& i : items) order.push_back(i.name);
  EXPECT_EQ(order, (std::vector<std::string>{"none", "earliest", "early", "late"}));
}

}  // namespace
