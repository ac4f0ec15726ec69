// The sort orders of the list tables.

#include <gtest/gtest.h>

#include "commands/list_view.hpp"

namespace {

TEST(ListSort, NamesByBytes) {
  std::vector<std::string> names{"b", "B", "a", "A", "_", "ä"};
  commands::SortByName(names, [](const std::string& s) -> const std::string& { return s; });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "_", "a", "b", "ä"}));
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
