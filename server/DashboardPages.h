#pragma once
// What the dashboard shows: its views, their tables and charts, turned into
// HTML (charts as inline SVG, hover details as <title>) and CSV. Every text
// from the reports is escaped; a table's CSV holds exactly its cells.
#include <optional>
#include <string>
#include <vector>

#include "DashboardHttp.h"
#include "DashboardQueries.h"

enum class View { Overview, Activity, Retention, Uninstalls, Channels };

struct ViewChoice {
  View view = View::Overview;
  DashboardFilter filter;
  std::string period = "30";  // "7", "30", "90" or "custom"
  std::string sort = "installs";
  bool descending = true;
  std::string query;  // the filter as a query string, for links
};

[[nodiscard]] std::optional<View> ViewOfName(const std::string& name);
[[nodiscard]] const char* ViewName(View view);
// From a request's query; error names the field that was not understood.
[[nodiscard]] std::optional<ViewChoice> ReadChoice(View view, const FormPairs& query,
                                                   std::int64_t today, std::string* error);

struct Cell {
  std::string text;
  bool number = true;
  double shade = -1;  // 0..1: the cell's background, as in a heat map
  std::string hint;   // shown on hover
};
struct Table {
  std::string name;  // in the CSV address
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::string> sortKeys;  // per column, empty: not sortable
  std::vector<std::vector<Cell>> rows;
  bool folded = false;  // long day-by-day numbers: shown on a click (no script needed)
};
struct Section {
  std::string title;
  std::string text;
  std::string svg;
  std::vector<Table> tables;
};

// One figure a day (a chart's bars, a table's column).
struct Series {
  std::string name;
  std::vector<double> values;
};
// A table's rows for per-day figures: the day, each series' count that day
// and, when asked, their sum.
[[nodiscard]] std::vector<std::vector<Cell>> DayRows(const std::vector<std::string>& days,
                                                     const std::vector<Series>& series, bool total);

[[nodiscard]] std::vector<Section> BuildSections(const ViewChoice& choice,
                                                 DashboardQueries& queries,
                                                 const DayCalendar& calendar);
[[nodiscard]] std::string RenderPage(const ViewChoice& choice, const std::vector<Section>& sections,
                                     bool synthetic, const std::string& zone);
[[nodiscard]] std::string RenderCsv(const Table& table);
[[nodiscard]] std::string RenderLogin(const std::string& message, bool noPassword);
[[nodiscard]] std::string RenderMessage(const std::string& title, const std::string& message);
