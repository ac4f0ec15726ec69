#pragma once
// The one renderer of list commands. A list command describes its table (the columns with their
// header and cell, the sort key, the empty-list warning, the failure text) and hands the call's
// result to RenderList, which runs the steps every list shares, in this order:
//   1. report the call: the platform's messages or the failure end the run with status 1 (or,
//      for a read where finding nothing is ordinary, the request's debug line and one warning);
//   2. an empty list prints the empty-list warning and nothing else, also with -o json/yaml;
//   3. the raw output (-o json/yaml) of the list as received;
//   4. the sort by the key's bytes (or the time key, oldest first);
//   5. the table.
// list/stage.cpp is the model; list/component.cpp shows several rows per item. The sort orders
// below serve the lists that print their entries themselves as well (logs, notifications).

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "commands/handler.hpp"
#include "message/printers.hpp"
#include "message/table.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/record.hpp"
#include "vandrel/timestamp.hpp"

namespace commands {

// Puts `list` in `order` (positions in `list`); an empty order leaves it as it is.
template <class T>
void ApplyOrder(std::vector<T>& list, const std::vector<size_t>& order) {
  if (order.empty()) return;
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (size_t at : order) sorted.push_back(std::move(list[at]));
  list = std::move(sorted);
}

// Sorts `list` by `less` of the items' keys, each taken once: a key may be a call through a
// std::function, which costs more than the comparison. A list that is already in order, as most
// answers are, stays as it is.
template <class T, class Key, class Less>
void SortByKeys(std::vector<T>& list, Key key, Less less) {
  std::vector<std::pair<std::remove_cvref_t<std::invoke_result_t<Key&, const T&>>, size_t>> keyed;
  keyed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) keyed.emplace_back(key(list[i]), i);
  auto byKey = [&less](const auto& a, const auto& b) { return less(a.first, b.first); };
  if (std::is_sorted(keyed.begin(), keyed.end(), byKey)) return;
  std::sort(keyed.begin(), keyed.end(), byKey);
  std::vector<size_t> order;
  order.reserve(keyed.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  ApplyOrder(list, order);
}

// The positions of `texts` in the order of their bytes, ascending (equal texts in no particular
// order); empty when they are in that order already.
std::vector<size_t> TextOrder(const std::vector<std::string_view>& texts);

// Sorts in place by the key's bytes, ascending; equal keys in no particular order. Each key is
// taken once, and read where it lives.
template <class T, class Key>
void SortByName(std::vector<T>& list, Key key) {
  std::vector<std::string_view> texts;
  texts.reserve(list.size());
  for (const T& item : list) texts.push_back(key(item));
  ApplyOrder(list, TextOrder(texts));
}

// Earlier first, to the nanosecond; an absent time is the zero time, so it comes first.
bool EarlierThan(const vandrel::Timestamp& a, const vandrel::Timestamp& b);

// Sorts in place by a time, oldest first; `key` gives the time (the zero time when absent).
template <class T, class Key>
void SortByTime(std::vector<T>& list, Key key) {
  SortByKeys(list, key, EarlierThan);
}

// A row's cells: texts, each with the colours of its parts (never colour codes in the text).
using Row = std::vector<message::Cell>;

template <class T>
struct Column {
  std::string header;
  // The cell of one item; an absent field gives an empty text. Unset where `rows` builds the rows.
  std::function<message::Cell(const T&)> cell;
};

template <class T>
struct ListView {
  std::vector<Column<T>> columns;
  // Unset: the list stays in received order.
  std::function<const std::string&(const T&)> sortKey;
  // Printed, as a warning, for an empty list; unset: an empty list prints an empty table.
  std::string emptyWarning;
  // The failure text of the report ("Failed to get stages").
  std::string failure;
  // Set for a read where finding nothing is ordinary: a failed call prints the request's debug
  // line and this warning, and the run ends with status 0.
  std::string warningOnFailure;
  // Appends an item's rows, in header order, where one item takes several rows or further calls;
  // its failure ends the list before the table. Unset: one row of the columns' cells.
  std::function<vandrel::Error(const T& item, std::vector<Row>& rows)> rows;
  // A blank row between the rows of two items.
  bool blankRowBetween = false;
  // A line between rows; columns aligned right.
  bool rowSeparator = false;
  bool rightAlignment = false;
  // Set: the list is sorted by this time, oldest first, in place of `sortKey`.
  std::function<vandrel::Timestamp(const T&)> timeKey;
  // An answer 404 means nothing is configured there: it prints the empty-list warning, status 0.
  bool notFoundIsEmpty = false;
  // -o json prints the answer's own JSON, byte for byte in value (times as written, whole numbers
  // of any size), rather than the decoded records.
  bool jsonAsReceived = false;
};

// How the table of a list is drawn.
struct TableLayout {
  bool rowSeparator = false;
  bool rightAlignment = false;
};

// The table: the header and the rows in header order.
void PrintTable(Row header, std::vector<Row> rows, TableLayout layout = {});

struct AnswerTexts {
  const std::string& emptyWarning;
  const std::string& failure;
  const std::string& warningOnFailure;
  bool notFoundIsEmpty;
  bool jsonAsReceived = false;
};

// The answer's body as a JSON value, for -o json of a read that prints what it received.
utils::Printable ReceivedJson(const std::optional<vandrel::HttpResponse>& response);

// The steps a list and a single record share up to the table: report the call (step 1), the
// empty-result warning (2) and the raw output (3). Gives the content to tabulate, or nothing when
// the run ends here, with `err` its failure.
template <class V, class Empty>
vandrel::Result<std::optional<V>> ReadForTable(const Env& env, const AnswerTexts& texts, vandrel::ApiResult<std::optional<V>> result,
                         Empty isEmpty) {
  bool notFound = texts.notFoundIsEmpty && result.err && result.response && result.response->statusCode == 404;
  if (notFound) {
    result.value.reset();
  } else if (!texts.warningOnFailure.empty()) {
    if (result.err) {
      if (result.response) utils::PrintResponseDebug(*result.response);
      message::Warning(texts.warningOnFailure);
      return {};
    }
  } else if (vandrel::Error err = utils::PrintResponse(result.response, result.err, texts.failure)) {
    return {std::nullopt, err};
  }
  if ((!result.value || isEmpty(*result.value)) && !texts.emptyWarning.empty()) {
    message::Warning(texts.emptyWarning);
    return {};
  }
  V content = std::move(result.value).value_or(V{});
  utils::Printable raw =
      texts.jsonAsReceived && env.output == "json" ? ReceivedJson(result.response) : utils::Printable(content);
  if (utils::RawOutput printed = utils::NewRawPrinter().WithContent(raw).WithType(env.output).Print();
      printed.printed) {
    return {std::nullopt, printed.err};
  }
  return {std::move(content), {}};
}

// Steps 1 to 3 for a list: the items to sort and tabulate, or nothing when the run ends there.
template <class T>
vandrel::Result<std::optional<vandrel::List<T>>> ListItems(const Env& env, const ListView<T>& view,
                                     vandrel::ApiResult<std::optional<vandrel::List<T>>> result) {
  return ReadForTable(
      env, {view.emptyWarning, view.failure, view.warningOnFailure, view.notFoundIsEmpty, view.jsonAsReceived},
      std::move(result), [](const vandrel::List<T>& items) { return items.empty(); });
}

template <class T>
Row HeaderOf(const std::vector<Column<T>>& columns) {
  Row header;
  for (const Column<T>& column : columns) header.push_back(column.header);
  return header;
}

template <class T>
Row CellsOf(const std::vector<Column<T>>& columns, const T& item) {
  Row row;
  row.reserve(columns.size());
  for (const Column<T>& column : columns) row.push_back(column.cell(item));
  return row;
}

// Sorted, the items of a large list lie far apart in memory, and the cells of each wait for it to
// arrive: asked for this many items ahead, the fetches overlap.
inline constexpr size_t kFetchAhead = 8;

template <class T>
void FetchAhead(const T* item) {
  for (size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(reinterpret_cast<const char*>(item) + at);
}

template <class T>
vandrel::Error RenderList(const Env& env, const ListView<T>& view,
                          vandrel::ApiResult<std::optional<vandrel::List<T>>> result) {
  auto [listed, err] = ListItems(env, view, std::move(result));
  if (!listed) return err;
  // The items stay where they are and are sorted as pointers: moving large records about costs
  // more than comparing their keys.
  std::vector<const T*> order;
  order.reserve(listed->size());
  for (const T& item : *listed) order.push_back(&item);
  if (view.timeKey) {
    SortByTime(order, [&](const T* item) { return view.timeKey(*item); });
  } else if (view.sortKey) {
    SortByName(order, [&](const T* item) -> const std::string& { return view.sortKey(*item); });
  }
  std::vector<Row> rows;
  rows.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + kFetchAhead < order.size()) FetchAhead(order[i + kFetchAhead]);
    const T& item = *order[i];
    if (view.blankRowBetween && !rows.empty()) rows.push_back(Row(view.columns.size()));
    if (view.rows) {
      if (vandrel::Error failed = view.rows(item, rows)) return failed;
      continue;
    }
    rows.push_back(CellsOf(view.columns, item));
  }
  PrintTable(HeaderOf(view.columns), std::move(rows), {view.rowSeparator, view.rightAlignment});
  return {};
}

// A read of one record (a key, a webhook): the same steps, one row with row separators.
template <class T>
struct RecordView {
  std::vector<Column<T>> columns;
  // Printed, as a warning, when no record came.
  std::string emptyWarning;
  std::string failure;
  bool notFoundIsEmpty = false;
};

template <class T>
vandrel::Error RenderRecord(const Env& env, const RecordView<T>& view, vandrel::ApiResult<std::optional<T>> result) {
  static const std::string kNone;
  auto [record, err] = ReadForTable(env, {view.emptyWarning, view.failure, kNone, view.notFoundIsEmpty},
                                    std::move(result), [](const T&) { return false; });
  if (!record) return err;
  PrintTable(HeaderOf(view.columns), {CellsOf(view.columns, *record)}, {.rowSeparator = true});
  return {};
}

}  // namespace commands
