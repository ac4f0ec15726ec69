#pragma once
// The one renderer of list commands. A list command describes its table (the columns with their
// header and cell, the sort key, the empty-list warning, the failure text) and hands the call's
// result to RenderList, which runs the steps every list shares, in this order:
//   1. report the call: the platform's messages or the failure end the run with status 1 (or,
//      for a read where finding nothing is ordinary, the request's debug line and one warning);
//   2. an empty list prints the empty-list warning and nothing else, also with -o json/yaml;
//   3. the raw output (-o json/yaml) of the list as received;
//   4. the sort, in place, by the key's bytes;
//   5. the table.
// list/stage.cpp is the model; list/component.cpp shows several rows per item.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/env.hpp"
#include "commands/resource.hpp"
#include "message/printers.hpp"
#include "message/table.hpp"
#include "utils/raw_printer.hpp"
#include "utils/response.hpp"
#include "vandrel/api_request.hpp"
#include "vandrel/record.hpp"

namespace commands {

using Row = std::vector<std::string>;

template <class T>
struct Column {
  std::string header;
  // The cell of one item; an absent field gives an empty text. Unset where `rows` builds the rows.
  std::function<std::string(const T&)> cell;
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
};

template <class T>
vandrel::Error RenderList(const Env& env, const ListView<T>& view,
                          vandrel::ApiResult<std::optional<vandrel::List<T>>> result) {
  if (!view.warningOnFailure.empty()) {
    if (result.err) {
      if (result.response) utils::PrintResponseDebug(*result.response);
      message::Warning(view.warningOnFailure);
      return {};
    }
  } else if (vandrel::Error err = utils::PrintResponse(result.response, result.err, view.failure)) {
    return err;
  }
  vandrel::List<T> items = std::move(result.value).value_or(vandrel::List<T>{});
  if (items.empty() && !view.emptyWarning.empty()) {
    message::Warning(view.emptyWarning);
    return {};
  }
  if (utils::RawOutput raw = utils::NewRawPrinter().WithContent(items).WithType(env.output).Print(); raw.printed) {
    return raw.err;
  }
  if (view.sortKey) SortByName(items, view.sortKey);
  std::vector<Row> rows;
  for (const T& item : items) {
    if (view.blankRowBetween && !rows.empty()) rows.push_back(Row(view.columns.size()));
    if (view.rows) {
      if (vandrel::Error err = view.rows(item, rows)) return err;
      continue;
    }
    Row row;
    for (const Column<T>& column : view.columns) row.push_back(column.cell(item));
    rows.push_back(std::move(row));
  }
  Row header;
  for (const Column<T>& column : view.columns) header.push_back(column.header);
  message::NewTableBuilder().WithHeader(std::move(header)).WithContent(std::move(rows)).Print();
  return {};
}

}  // namespace commands
