#include "commands/list_view.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "vandrel/json_reader.hpp"

namespace commands {

namespace {

// A text as it is sorted: its first 16 bytes as two numbers in byte order, zeros past its end (as
// zero bytes would be, so that equal heads leave the order to the texts), and its position.
struct Head {
  std::uint64_t high;
  std::uint64_t low;
  size_t at;
};

std::uint64_t WordAt(std::string_view text, size_t from) {
  unsigned char bytes[8] = {};
  if (from < text.size()) std::memcpy(bytes, text.data() + from, std::min<size_t>(8, text.size() - from));
  std::uint64_t word = 0;
  for (unsigned char byte : bytes) word = word << 8 | byte;
  return word;
}

// Byte `place` (0 the first) of a head.
unsigned ByteOf(const Head& head, int place) {
  const std::uint64_t word = place < 8 ? head.high : head.low;
  return static_cast<unsigned>(word >> (56 - 8 * (place % 8))) & 0xff;
}

constexpr int kHeadBytes = 16;

}  // namespace

// Sorted by their heads a byte at a time, last byte first, each pass keeping the order of the one
// before: no comparison, whose outcome a large shuffled list leaves to chance, and a pass only
// for the bytes in which the heads differ (names of one pattern share most). Texts whose heads
// are equal are then sorted by their whole bytes.
std::vector<size_t> TextOrder(const std::vector<std::string_view>& texts) {
  if (std::is_sorted(texts.begin(), texts.end())) return {};
  const size_t n = texts.size();
  std::vector<Head> heads;
  heads.reserve(n);
  for (size_t i = 0; i < n; ++i) heads.push_back({WordAt(texts[i], 0), WordAt(texts[i], 8), i});
  std::vector<std::array<size_t, 256>> counts(kHeadBytes);
  for (const Head& head : heads) {
    for (int place = 0; place < kHeadBytes; ++place) ++counts[place][ByteOf(head, place)];
  }
  std::vector<Head> spare(n);
  for (int place = kHeadBytes - 1; place >= 0; --place) {
    std::array<size_t, 256>& count = counts[place];
    if (count[ByteOf(heads[0], place)] == n) continue;
    size_t start = 0;
    for (size_t& c : count) start += std::exchange(c, start);
    for (const Head& head : heads) spare[count[ByteOf(head, place)]++] = head;
    heads.swap(spare);
  }
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && heads[j].high == heads[i].high && heads[j].low == heads[i].low) ++j;
    if (j - i > 1) {
      std::sort(heads.begin() + i, heads.begin() + j,
                [&texts](const Head& a, const Head& b) { return texts[a.at] < texts[b.at]; });
    }
    i = j;
  }
  std::vector<size_t> order;
  order.reserve(n);
  for (const Head& head : heads) order.push_back(head.at);
  return order;
}

bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b) {
  if (a.UnixSeconds() != b.UnixSeconds()) return a.UnixSeconds() < b.UnixSeconds();
  return a.Nanos() < b.Nanos();
}

utils::Printable ReceivedJson(const std::optional<vandrel::HttpResponse>& response) {
  if (!response) return {};
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(response->body);
  return utils::Printable(std::move(parsed.value));
}

void PrintTable(Row header, std::vector<Row> rows, TableLayout layout) {
  message::tableBuilder table = message::NewTableBuilder();
  table.WithHeader(std::move(header)).WithContent(std::move(rows));
  if (layout.rowSeparator) table.WithRowSeperator();
  if (layout.rightAlignment) table.WithRightAlignment();
  table.Print();
}

}  // namespace commands
