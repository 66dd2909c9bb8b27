/*
 * Builds the dashboard's pages from query results: ReadChoice turns a request's query into a
 * ViewChoice, BuildSections runs that view's queries into Sections, and RenderPage, RenderTable
 * and RenderCsv turn those into HTML or CSV text. Each view builder turns per-day or per-channel
 * rows into Series for an inline SVG bar chart and into Tables of Cells. A Cell carries its
 * display text, whether it is a number, an optional shade in 0..1 and a hover hint. The canonical
 * query in ViewChoice is reused by every navigation, sort and CSV link, so filters survive moving
 * between views.
 */
#include "DashboardPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Ties each View to the name used in URLs and to the title shown in the navigation and the page
// title.
struct ViewInfo {
  View view;
  const char* name;
  const char* title;
};
// The order here is the order of the navigation links, and ViewOfName and ViewName search it in
// both directions.
const ViewInfo kViews[] = {{View::Overview, "overview", "Installs and logins"},
                           {View::Activity, "activity", "Activity"},
                           {View::Retention, "retention", "Retention"},
                           {View::Uninstalls, "uninstalls", "Uninstalls"},
                           {View::Channels, "channels", "Channels"}};

// Series colours, picked by series index modulo ten, so an eleventh series reuses the first
// colour.
const char* const kColors[] = {"#2f6fb3", "#e07b39", "#3a9e5b", "#b8427d", "#7a5cc2",
                               "#9c8a2e", "#2aa1a8", "#c9453e", "#5d6b7a", "#8fb339"};

std::string Num(std::int64_t v) { return std::to_string(v); }

// Formats with a fixed number of decimals, for example Fixed(37.5, 1) gives "37.5" and Fixed(48,
// 0) gives "48".
std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f", decimals, v);
  return text;
}

// A plain count cell: right-aligned as a number, unshaded and without a hint.
Cell Count(std::int64_t v) { return Cell{Num(v), true, -1, ""}; }
Cell Text(const std::string& v) { return Cell{v, false, -1, ""}; }
// Percentage cell with one decimal and a "part of whole" hint, for example 3 of 8 gives "37.5%".
// With shaded set, the raw share 0.375 becomes the cell's shade. A whole of zero or less gives "-"
// rather than dividing by zero.
Cell Share(std::int64_t part, std::int64_t whole, bool shaded = false) {
  if (whole <= 0) return Cell{"-", true, -1, "no machines"};
  const double share = static_cast<double>(part) / static_cast<double>(whole);
  return Cell{Fixed(share * 100, 1) + "%", true, shaded ? share : -1,
              Num(part) + " of " + Num(whole)};
}

// Integer division rounds down at each step, for example 5,400,000 ms is 90 minutes, shown as "1 h
// 30 min". 3000 minutes is 50 hours, which is past 48 and so becomes "2 days 2 h".
std::string Duration(std::int64_t ms) {
  const std::int64_t minutes = ms / 60000;
  if (minutes < 60) return Num(minutes) + " min";
  const std::int64_t hours = minutes / 60;
  if (hours < 48) return Num(hours) + " h " + Num(minutes % 60) + " min";
  return Num(hours / 24) + " days " + Num(hours % 24) + " h";
}

// Day text plus hours and minutes since the start of that calendar day, for example 3661 seconds
// in gives " 01:01".
std::string LocalTime(const DayCalendar& calendar, std::int64_t ms) {
  const std::int64_t day = calendar.DayOf(ms);
  const std::int64_t seconds = (ms - calendar.StartMs(day)) / 1000;
  char text[16];
  std::snprintf(text, sizeof(text), " %02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60));
  return DayText(day) + text;
}

// Parses an optional whole number. Empty text is "no value" and leaves *ok true, which is how a
// blank filter means "all". A lone minus sign, any non-digit or a value outside int32 sets *ok
// false.
std::optional<std::int32_t> ReadInt32(const std::string& text, bool* ok) {
  *ok = true;
  if (text.empty()) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  // Capping the length at 11 characters, the length of "-2147483648", keeps the digit loop within
  // long long before the range check.
  if (i == text.size() || text.size() > 11) {
    *ok = false;
    return std::nullopt;
  }
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      *ok = false;
      return std::nullopt;
    }
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) {
    *ok = false;
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

// The days a per-day figure covers (the period, up to today), their labels
// and each day's place.
struct DayAxis {
  // One label per shown day, in day order.
  std::vector<std::string> labels;
  // Maps a day number to its position in labels, so rows from queries can be placed on the axis.
  std::map<std::int64_t, std::size_t> index;

  // Runs from the period's first day to its last day, but stops at today, so a custom period
  // reaching into the future has no empty trailing days. A period that starts after today gives an
  // empty axis.
  DayAxis(const ViewChoice& c, std::int64_t today) {
    for (std::int64_t d = c.filter.firstDay; d <= std::min(c.filter.lastDay, today); ++d) {
      index[d] = labels.size();
      labels.push_back(DayText(d));
    }
  }
  [[nodiscard]] std::size_t Size() const { return labels.size(); }
  // One field of the figures, on the days shown; days without a figure are 0.
  [[nodiscard]] std::vector<double> Values(const std::vector<DayFigure>& figures,
                                           std::int64_t DayFigure::*field) const {
    std::vector<double> values(labels.size());
    // Figures for days outside the axis are dropped. If two figures share a day, the later one
    // overwrites the earlier.
    for (const DayFigure& f : figures) {
      const auto at = index.find(f.day);
      if (at != index.end()) values[at->second] = static_cast<double>(f.*field);
    }
    return values;
  }
};

// Bars per label: stacked series, or side by side. Each bar says its number
// on hover; the axis shows the largest.
std::string BarChart(const std::string& label, const std::vector<std::string>& xs,
                     const std::vector<Series>& series, bool stacked, const std::string& unit) {
  // Plot geometry in viewBox units: 48 on the left for the y label, 22 below for day labels and 8
  // on top. That leaves 170 units of bar height.
  const double width = 720, height = 200, left = 48, bottom = 22, top = 8;
  double top_value = 0;
  // The y axis top is the tallest column: the sum of all series when stacked, the largest single
  // value otherwise. Labels beyond a series' length count as 0.
  for (std::size_t i = 0; i < xs.size(); ++i) {
    double sum = 0;
    for (const Series& s : series) {
      const double v = i < s.values.size() ? s.values[i] : 0;
      sum = stacked ? sum + v : std::max(sum, v);
    }
    top_value = std::max(top_value, sum);
  }
  // Maps values onto the 170-unit plot, for example a top value of 340 gives 0.5 units per unit.
  // When all values are zero the scale is 0 and every bar is flat.
  const double scale = top_value > 0 ? (height - bottom - top) / top_value : 0;
  // Each label gets an equal slot across the 672 units right of the y labels.
  const double slot = xs.empty() ? 0 : (width - left) / static_cast<double>(xs.size());
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 720 200\" role=\"img\" aria-label=\"" +
                    HtmlEscape(label) + "\" preserveAspectRatio=\"none\">";
  svg += "<line x1=\"" + Fixed(left, 0) + "\" y1=\"" + Fixed(top, 0) + "\" x2=\"720\" y2=\"" +
         Fixed(top, 0) + "\" class=\"grid\"/>";
  svg += "<line x1=\"" + Fixed(left, 0) + "\" y1=\"" + Fixed(height - bottom, 0) +
         "\" x2=\"720\" y2=\"" + Fixed(height - bottom, 0) + "\" class=\"axis\"/>";
  // An empty unit means whole counts, so the axis and hover texts use no decimals. Any unit
  // switches them to one decimal.
  const bool whole = unit.empty();
  svg += "<text x=\"" + Fixed(left - 4, 0) + "\" y=\"" + Fixed(top + 10, 0) +
         "\" class=\"ylabel\">" + Fixed(top_value, whole ? 0 : 1) + HtmlEscape(unit) + "</text>";
  svg += "<text x=\"" + Fixed(left - 4, 0) + "\" y=\"" + Fixed(height - bottom, 0) +
         "\" class=\"ylabel\">0</text>";
  for (std::size_t i = 0; i < xs.size(); ++i) {
    double base = height - bottom;
    // Bars fill 80% of their slot, starting 10% in, with a floor of one unit so very long axes
    // still draw something.
    const double inner = std::max(1.0, slot * 0.8);
    for (std::size_t k = 0; k < series.size(); ++k) {
      const double v = i < series[k].values.size() ? series[k].values[i] : 0;
      const double h = v * scale;
      double x = left + slot * static_cast<double>(i) + slot * 0.1;
      double w = inner;
      // Side by side, the 80% width is split evenly among the series and series k moves k widths
      // right.
      if (!stacked) {
        w = inner / static_cast<double>(series.size());
        x += w * static_cast<double>(k);
      }
      // Stacked bars start where the previous series ended, tracked by base, so each series sits
      // on top of the one before.
      const double y = stacked ? base - h : height - bottom - h;
      if (stacked) base -= h;
      // The title element gives each bar its hover text. The series name is added only when there
      // are several series to tell apart.
      svg += "<rect class=\"bar\" x=\"" + Fixed(x, 2) + "\" y=\"" + Fixed(y, 2) + "\" width=\"" +
             Fixed(w, 2) + "\" height=\"" + Fixed(h, 2) + "\" fill=\"" + kColors[k % 10] +
             "\"><title>" + HtmlEscape(xs[i]) +
             (series.size() > 1 ? " · " + HtmlEscape(series[k].name) : "") + ": " +
             Fixed(v, whole ? 0 : 1) + HtmlEscape(unit) + "</title></rect>";
    }
  }
  // A few labels under the axis: first, middle and last.
  std::vector<std::size_t> marks;
  if (!xs.empty()) marks = {0, xs.size() / 2, xs.size() - 1};
  // Up to eight labels are all printed. More than that keeps only the first, middle and last so
  // the text does not overlap.
  if (xs.size() <= 8) {
    marks.clear();
    for (std::size_t i = 0; i < xs.size(); ++i) marks.push_back(i);
  }
  // Keeps each index once before drawing, since the first, middle and last could coincide.
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  for (std::size_t i : marks) {
    // With the three-label layout, the first label is pinned to the left edge and the last to the
    // right edge so neither runs off the chart. The others are centred under their slot.
    const char* anchor = xs.size() > 8 && i == 0               ? "start"
                         : xs.size() > 8 && i + 1 == xs.size() ? "end"
                                                               : "middle";
    const double x = xs.size() > 8 && i == 0 ? left
                     : xs.size() > 8 && i + 1 == xs.size()
                         ? width
                         : left + slot * (static_cast<double>(i) + 0.5);
    svg += "<text x=\"" + Fixed(x, 1) + "\" y=\"" + Fixed(height - 6, 0) +
           "\" class=\"xlabel\" text-anchor=\"" + anchor + "\">" + HtmlEscape(xs[i]) + "</text>";
  }
  svg += "</svg>";
  // A legend only makes sense with more than one series. It reuses the same colour order as the
  // bars.
  if (series.size() > 1) {
    svg += "<ul class=\"legend\">";
    for (std::size_t k = 0; k < series.size(); ++k) {
      svg += std::string("<li><span style=\"background:") + kColors[k % 10] + "\"></span>" +
             HtmlEscape(series[k].name) + "</li>";
    }
    svg += "</ul>";
  }
  return svg;
}

std::string ChannelName(std::int32_t agent) { return "UID " + Num(agent); }

// One stacked series per channel for installs, plus a login series and a per-channel conversion
// table ending in an "All" row.
std::vector<Section> Overview(const ViewChoice& c, DashboardQueries& q) {
  const DayAxis days(c, q.Today());
  const std::vector<std::string>& labels = days.labels;
  // A std::map, so channels come out in ascending agent order in the chart, the columns and the
  // legend.
  std::map<std::int32_t, std::vector<double>> perChannel;
  for (const InstallsDay& r : q.InstallsPerDay()) {
    auto& values = perChannel[r.agent];
    // Sizing the vector to the axis on first use gives every channel a value for every shown day.
    // Later resizes keep the existing values.
    values.resize(days.Size());
    const auto at = days.index.find(r.day);
    // Adds rather than assigns, so repeated rows for one channel and day are summed. Days outside
    // the axis are skipped.
    if (at != days.index.end()) values[at->second] += static_cast<double>(r.machines);
  }
  std::vector<Series> series;
  // Empty sort keys mark columns without sort links. The channel columns and the "All" total added
  // below keep that, because sorting only applies to the channels table.
  Table installs{"installs", "Installs per day (machines)", {"Day"}, {""}, {}};
  for (auto& [agent, values] : perChannel) {
    series.push_back({ChannelName(agent), values});
    installs.columns.push_back(ChannelName(agent));
    installs.sortKeys.push_back("");
  }
  // Renders inside a collapsed details element, since this table grows one column per channel.
  installs.folded = true;
  installs.columns.push_back("All");
  installs.sortKeys.push_back("");
  // The final true makes DayRows add the per-day total that fills the "All" column.
  installs.rows = DayRows(labels, series, true);

  const std::vector<double> loginValues = days.Values(q.LoginsPerDay(), &DayFigure::machines);
  Table logins{"logins", "Machines that logged in, per day", {"Day", "Machines"}, {"", ""}, {},
               true};
  logins.rows = DayRows(labels, {{"Machines", loginValues}}, false);
  Table conversion{"conversion",
                   "Install to login, per channel",
                   {"Channel", "Installs", "Logged in", "Conversion"},
                   {"", "", "", ""},
                   {}};
  // Running totals across channels feed the "All" row, whose share is taken over the summed
  // counts, not averaged per channel.
  std::int64_t allInstalls = 0, allLogged = 0;
  for (const ConversionRow& r : q.Conversion()) {
    conversion.rows.push_back({Text(ChannelName(r.agent)), Count(r.installs), Count(r.loggedIn),
                               Share(r.loggedIn, r.installs)});
    allInstalls += r.installs;
    allLogged += r.loggedIn;
  }
  conversion.rows.push_back(
      {Text("All"), Count(allInstalls), Count(allLogged), Share(allLogged, allInstalls)});

  return {
      {"Installs per day",
       "Machines that sent an install report, by the channel (UID) of their installer.",
       BarChart("Installs per day", labels, series, true, ""),
       {installs}},
      {"Players who logged in",
       "Machines with a close report that carries a user name. Conversion: of the machines "
       "installed in the period, "
       "the share that logged in after their install.",
       BarChart("Machines that logged in per day", labels, {{"Logged in", loginValues}}, false, ""),
       {conversion, logins}},
  };
}

std::vector<Section> Activity(const ViewChoice& c, DashboardQueries& q,
                              const DayCalendar& calendar) {
  const DayAxis days(c, q.Today());
  const std::vector<std::string>& labels = days.labels;
  // One query feeds both series: count is the number of sessions and machines is the distinct
  // machines for each day.
  const std::vector<DayFigure> figures = q.Activity();
  const std::vector<double> sessions = days.Values(figures, &DayFigure::count);
  const std::vector<double> machines = days.Values(figures, &DayFigure::machines);
  Table activity{
      "activity", "Sessions ended per day", {"Day", "Sessions", "Machines"}, {"", "", ""}, {},
      true};
  activity.rows = DayRows(labels, {{"Sessions", sessions}, {"Machines", machines}}, false);
  Table recent{
      "logins", "Latest logins", {"Time", "User name", "Channel", "Site"}, {"", "", "", ""}, {}};
  // Rows arrive from RecentLogins in the order it returns them. Each time is shown in the
  // dashboard's calendar day via LocalTime.
  for (const LoginRow& r : q.RecentLogins(20)) {
    recent.rows.push_back({Text(LocalTime(calendar, r.receivedMs)), Text(r.userName),
                           Text(ChannelName(r.agent)), Text("ADV " + Num(r.site))});
  }
  // The second section passes an empty SVG string, so it shows only its table.
  return {
      {"Sessions per day",
       "Close reports (sent when a player ends the client: its close button, or 关闭 in the tray "
       "menu) and the "
       "distinct machines that sent them.",
       BarChart("Sessions and machines per day", labels,
                {{"Sessions", sessions}, {"Machines", machines}}, false, ""),
       {activity}},
      {"Latest logins", "The last 20 close reports with a user name, newest first.", "", {recent}},
  };
}

// Takes no filter from the ViewChoice, so the rows and their day range come entirely from
// q.Retention().
std::vector<Section> Retention(const ViewChoice&, DashboardQueries& q) {
  Table table{"retention",
              "Machines seen again after their install day",
              {"Install day", "Machines", "Day 1", "Day 7", "Day 30"},
              {"", "", "", "", ""},
              {},
              false};
  std::vector<std::string> labels;
  std::vector<double> installed, day1, day7;
  for (const RetentionRow& r : q.Retention()) {
    std::vector<Cell> row = {Text(DayText(r.day)), Count(r.installs)};
    // One cell per entry of r.back. An empty entry means that follow-up day has not ended yet,
    // shown as "not yet" rather than as 0%.
    for (const auto& back : r.back) {
      row.push_back(back ? Share(*back, r.installs, true)
                         : Cell{"not yet", false, -1, "that day has not ended"});
    }
    table.rows.push_back(row);
    labels.push_back(DayText(r.day));
    installed.push_back(static_cast<double>(r.installs));
    // The chart reads only the first two entries, as day 1 and day 7, and draws a day that has not
    // ended as zero.
    day1.push_back(static_cast<double>(r.back[0].value_or(0)));
    day7.push_back(static_cast<double>(r.back[1].value_or(0)));
  }
  return {{"Retention by install day",
           "For the machines installed on each day: the share that sent a close report 1, 7 and 30 "
           "days later "
           "(on exactly that day). Darker cells: more came back.",
           BarChart("Machines installed and back on day 1 and 7, by install day", labels,
                    {{"Installed", installed}, {"Back on day 1", day1}, {"Back on day 7", day7}},
                    false, ""),
           {table}}};
}

std::vector<Section> Uninstalls(const ViewChoice& c, DashboardQueries& q) {
  const DayAxis days(c, q.Today());
  const std::vector<std::string>& labels = days.labels;
  const std::vector<double> perDay = days.Values(q.UninstallsPerDay(), &DayFigure::machines);
  Table uninstalls{"uninstalls", "Uninstalls per day (machines)", {"Day", "Machines"}, {"", ""}, {},
                   true};
  uninstalls.rows = DayRows(labels, {{"Machines", perDay}}, false);
  Table cohorts{"uninstall_rate",
                "Share of each day's installs that uninstalled since",
                {"Install day", "Machines", "Uninstalled", "Rate"},
                {"", "", "", ""},
                {},
                true};
  // Summed over all install days for the "All" row, whose rate is total uninstalled over total
  // installs.
  std::int64_t all = 0, gone = 0;
  for (const UninstallCohort& r : q.UninstallCohorts()) {
    cohorts.rows.push_back({Text(DayText(r.day)), Count(r.installs), Count(r.uninstalled),
                            Share(r.uninstalled, r.installs, true)});
    all += r.installs;
    gone += r.uninstalled;
  }
  cohorts.rows.push_back({Text("All"), Count(all), Count(gone), Share(gone, all)});
  const UninstallTimes times = q.UninstallDelays();
  static const char* const kBuckets[] = {"under 1 hour", "1 hour to 1 day", "1 to 7 days",
                                         "7 to 30 days", "over 30 days"};
  Table delays{
      "uninstall_time", "Time from install to uninstall", {"Time", "Machines"}, {"", ""}, {}};
  std::vector<std::string> bucketLabels;
  std::vector<double> bucketValues;
  // Reads kBuckets at each index, so kUninstallBuckets must not exceed the five labels listed
  // above.
  for (int i = 0; i < kUninstallBuckets; ++i) {
    delays.rows.push_back({Text(kBuckets[i]), Count(times.buckets[static_cast<std::size_t>(i)])});
    bucketLabels.push_back(kBuckets[i]);
    bucketValues.push_back(static_cast<double>(times.buckets[static_cast<std::size_t>(i)]));
  }
  // Without a median, the section text instead says that nothing matched.
  const std::string median =
      times.medianMs ? "Median time from install to uninstall: " + Duration(*times.medianMs) + "."
                     : "No uninstall matched an install of the period.";
  return {
      {"Uninstalls per day",
       "Uninstall reports from the uninstall wizard (Valdris3卸载向导), by machine. The "
       "uninstaller's uuid begins "
       "with the client's adapter text, which matches an uninstall to its machine's install.",
       BarChart("Uninstalls per day", labels, {{"Uninstalls", perDay}}, false, ""),
       {uninstalls, cohorts}},
      {"Time to uninstall",
       median,
       BarChart("Time from install to uninstall", bucketLabels, {{"Machines", bucketValues}}, false,
                ""),
       {delays}},
  };
}

std::vector<Section> Channels(const ViewChoice& c, DashboardQueries& q) {
  std::vector<ChannelRow> rows = q.Channels();
  // A share, or -1 when the denominator is zero. That puts channels with no data after every real
  // share in a descending sort, and before them in an ascending one.
  auto ratio = [](std::int64_t a, std::int64_t b) {
    return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : -1.0;
  };
  // Any sort value not matched here, including an empty one, sorts by installs. ReadChoice only
  // lets through the six keys listed in kKeys.
  auto key = [&](const ChannelRow& r) -> double {
    if (c.sort == "channel") return r.agent;
    if (c.sort == "conversion") return ratio(r.loggedIn, r.installs);
    if (c.sort == "day1") return ratio(r.day1Back, r.day1Eligible);
    if (c.sort == "day7") return ratio(r.day7Back, r.day7Eligible);
    if (c.sort == "uninstalls") return ratio(r.uninstalled, r.installs);
    return static_cast<double>(r.installs);
  };
  // A stable sort keeps the query's own order among channels with equal keys.
  std::stable_sort(rows.begin(), rows.end(), [&](const ChannelRow& a, const ChannelRow& b) {
    return c.descending ? key(a) > key(b) : key(a) < key(b);
  });
  Table table{"channels",
              "Channels",
              {"Channel", "Installs", "Logged in", "Conversion", "Day-1 retention",
               "Day-7 retention", "Uninstall rate"},
              {"channel", "installs", "", "conversion", "day1", "day7", "uninstalls"},
              {}};
  std::vector<std::string> labels;
  std::vector<double> installs;
  for (const ChannelRow& r : rows) {
    table.rows.push_back({Text(ChannelName(r.agent)), Count(r.installs), Count(r.loggedIn),
                          Share(r.loggedIn, r.installs), Share(r.day1Back, r.day1Eligible, true),
                          Share(r.day7Back, r.day7Eligible, true),
                          Share(r.uninstalled, r.installs)});
    labels.push_back(ChannelName(r.agent));
    installs.push_back(static_cast<double>(r.installs));
  }
  return {{"Channels",
           "One row per channel (the installer's UID) for the machines installed in the period. "
           "Retention counts only "
           "install days whose day 1 or day 7 has ended. Click a column's title to sort by it.",
           BarChart("Installs per channel", labels, {{"Installs", installs}}, false, ""),
           {table}}};
}

const char kStyle[] = R"(
*{box-sizing:border-box}body{margin:0;font:15px/1.45 system-ui,"Noto Sans CJK SC",sans-serif;color:#1d2733;background:#f4f6f8}
header{display:flex;flex-wrap:wrap;align-items:center;gap:8px 16px;padding:10px 16px;background:#1d3550;color:#fff}
header h1{font-size:18px;margin:0}header nav{display:flex;flex-wrap:wrap;gap:4px}
header nav a{color:#dbe7f3;text-decoration:none;padding:4px 8px;border-radius:4px}header nav a.on{background:#fff;color:#1d3550}
header form{margin-left:auto}button{font:inherit;padding:4px 12px;border:1px solid #8aa;border-radius:4px;background:#fff;cursor:pointer}
.synthetic{background:#fff3c4;border-bottom:1px solid #e0c050;padding:6px 16px}
form.filters{display:flex;flex-wrap:wrap;gap:8px 14px;align-items:end;padding:10px 16px;background:#fff;border-bottom:1px solid #dde}
form.filters label{display:flex;flex-direction:column;font-size:13px;color:#456}
form.filters input,form.filters select{font:inherit;padding:3px 6px;max-width:10em}
main{padding:8px 16px 32px;max-width:1100px}section{background:#fff;border:1px solid #dde3ea;border-radius:6px;padding:12px 14px;margin:14px 0}
h2{font-size:17px;margin:0 0 4px}h3{font-size:15px;margin:14px 0 4px}p{margin:4px 0 8px;color:#456}
svg.chart{width:100%;height:auto;aspect-ratio:720/200;display:block}svg .grid{stroke:#e3e8ee}svg .axis{stroke:#8a97a6}
svg text{font-size:11px;fill:#556}svg .ylabel{text-anchor:end}svg rect.bar:hover{opacity:.75}
ul.legend{list-style:none;padding:0;margin:4px 0;display:flex;flex-wrap:wrap;gap:4px 14px;font-size:13px}
ul.legend span{display:inline-block;width:10px;height:10px;margin-right:4px;border-radius:2px}
.scroll{overflow-x:auto}table{border-collapse:collapse;font-size:14px;min-width:50%}th,td{padding:3px 10px;border-bottom:1px solid #e6eaef;text-align:right;white-space:nowrap}
th:first-child,td:first-child{text-align:left}td.text{text-align:left}th a{color:inherit}.csv{font-size:13px;margin-left:8px}
details{margin:10px 0}summary{cursor:pointer;font-weight:600}
.login{max-width:360px;margin:12vh auto;background:#fff;padding:20px;border:1px solid #dde;border-radius:6px}
.login input{font:inherit;width:100%;padding:6px;margin:6px 0 12px}.error{color:#b00020}
@media (max-width:600px){main{padding:4px 6px}section{padding:8px}th,td{padding:3px 5px}}
)";

// Starts every page with the same document head and the inline stylesheet, escaping only the
// title.
std::string Head(const std::string& title) {
  return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width, initial-scale=1\"><title>" +
         HtmlEscape(title) + "</title><style>" + kStyle + "</style></head><body>";
}

// Appends extra parameters to the canonical query with "&" when both are present, for example
// "period=30" and "sort=day1&dir=desc" give "period=30&sort=day1&dir=desc".
std::string Join(const std::string& query, const std::string& extra) {
  if (query.empty()) return extra;
  return extra.empty() ? query : query + "&" + extra;
}

std::string RenderTable(const Table& t, const ViewChoice& c) {
  // The CSV link points to /csv/<view>/<table name> with the same canonical query, so the download
  // covers the same period and filters as the page.
  const std::string csv = "<a class=\"csv\" href=\"/csv/" + std::string(ViewName(c.view)) + "/" +
                          t.name + (c.query.empty() ? "" : "?" + HtmlEscape(c.query)) +
                          "\">CSV</a>";
  std::string html = t.folded ? "<details><summary>" + HtmlEscape(t.title) + "</summary>" + csv
                              : "<h3>" + HtmlEscape(t.title) + csv + "</h3>";
  html += "<div class=\"scroll\"><table data-table=\"" + t.name + "\"><thead><tr>";
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    // A missing or empty key leaves a plain header with no sort link.
    const std::string& key = i < t.sortKeys.size() ? t.sortKeys[i] : "";
    if (key.empty()) {
      html += "<th>" + HtmlEscape(t.columns[i]) + "</th>";
      continue;
    }
    const bool on = c.sort == key;
    // Clicking the active column flips its direction. Any other column starts descending, except
    // "channel", which starts ascending.
    const bool nextDescending = on ? !c.descending : key != "channel";
    // A relative "?query" link stays on the current view and carries the filters along with the
    // new sort.
    html += "<th><a href=\"?" +
            HtmlEscape(Join(c.query, "sort=" + key + "&dir=" + (nextDescending ? "desc" : "asc"))) +
            "\">" + HtmlEscape(t.columns[i]) + (on ? (c.descending ? " ▼" : " ▲") : "") +
            "</a></th>";
  }
  html += "</tr></thead><tbody>";
  for (const auto& row : t.rows) {
    html += "<tr>";
    for (const Cell& cell : row) {
      html += "<td";
      if (!cell.number) html += " class=\"text\"";
      if (cell.shade >= 0) {
        // Opacity grows from 0.08 to 0.88 with the shade, for example a shade of 0.375 gives 0.38.
        // Above 0.5, white text keeps the number readable, which needs a shade above 0.525.
        const double a = 0.08 + 0.8 * std::min(1.0, cell.shade);
        html += " style=\"background:rgba(47,111,179," + Fixed(a, 2) + ")" +
                (a > 0.5 ? ";color:#fff" : "") + "\"";
      }
      if (!cell.hint.empty()) html += " title=\"" + HtmlEscape(cell.hint) + "\"";
      html += ">" + HtmlEscape(cell.text) + "</td>";
    }
    html += "</tr>";
  }
  // An empty table still shows one full-width row saying there is nothing, instead of a bare
  // header.
  if (t.rows.empty()) {
    html += "<tr><td class=\"text\" colspan=\"" + Num(static_cast<std::int64_t>(t.columns.size())) +
            "\">No reports in this period.</td></tr>";
  }
  return html + "</tbody></table></div>" + (t.folded ? "</details>" : "");
}

}  // namespace

// Unknown names give nullopt, so the caller can reject the path.
std::optional<View> ViewOfName(const std::string& name) {
  for (const ViewInfo& v : kViews) {
    if (name == v.name) return v.view;
  }
  return std::nullopt;
}

// Falls back to "overview" for a value not in kViews, so links always get a usable path.
const char* ViewName(View view) {
  for (const ViewInfo& v : kViews) {
    if (v.view == view) return v.name;
  }
  return "overview";
}

// Validates the query into a ViewChoice, or writes a message to *error and returns nullopt on the
// first bad field. c.query is rebuilt from the parsed values in a fixed order, not copied from the
// request, so links only carry normalized filters. Sort and dir stay out of it and are added by
// the sort links.
std::optional<ViewChoice> ReadChoice(View view, const FormPairs& query, std::int64_t today,
                                     std::string* error) {
  ViewChoice c;
  c.view = view;
  const std::string period = PairValue(query, "period");
  // A missing period means the last 30 days.
  c.period = period.empty() ? "30" : period;
  std::string canonical = "period=" + c.period;
  if (c.period == "7" || c.period == "30" || c.period == "90") {
    c.filter.lastDay = today;
    // The period includes today, for example period 7 with today as day 100 covers days 94 to 100.
    c.filter.firstDay = today - std::stoi(c.period) + 1;
  } else if (c.period == "custom") {
    const auto from = ParseDayText(PairValue(query, "from"));
    const auto to = ParseDayText(PairValue(query, "to"));
    // Both dates must parse and be in order. A span of at most 366 days, for example 367 days
    // inclusive, keeps a custom range to about a year.
    if (!from || !to || *to < *from || *to - *from > 366) {
      *error = "from and to: two dates (YYYY-MM-DD), from not after to, at most a year apart";
      return std::nullopt;
    }
    c.filter.firstDay = *from;
    c.filter.lastDay = *to;
    // Dates are written back through DayText, so the canonical query uses one date format whatever
    // the input looked like.
    canonical += "&from=" + DayText(*from) + "&to=" + DayText(*to);
  } else {
    *error = "period: 7, 30, 90 or custom";
    return std::nullopt;
  }
  bool ok = true;
  c.filter.agent = ReadInt32(PairValue(query, "channel"), &ok);
  if (!ok) {
    *error = "channel: a whole number (the installer's UID)";
    return std::nullopt;
  }
  c.filter.site = ReadInt32(PairValue(query, "site"), &ok);
  if (!ok) {
    *error = "site: a whole number (ADV)";
    return std::nullopt;
  }
  if (c.filter.agent) canonical += "&channel=" + Num(*c.filter.agent);
  if (c.filter.site) canonical += "&site=" + Num(*c.filter.site);
  c.query = canonical;
  const std::string sort = PairValue(query, "sort");
  if (!sort.empty()) {
    static const char* const kKeys[] = {"channel", "installs", "conversion",
                                        "day1",    "day7",     "uninstalls"};
    if (std::find(std::begin(kKeys), std::end(kKeys), sort) == std::end(kKeys)) {
      *error = "sort: one of the channels table's columns";
      return std::nullopt;
    }
    c.sort = sort;
  }
  // Only "asc" gives ascending order. A missing or other dir value means descending, which matches
  // the default installs sort showing the largest channels first.
  c.descending = PairValue(query, "dir") != "asc";
  return c;
}

std::vector<Section> BuildSections(const ViewChoice& choice, DashboardQueries& queries,
                                   const DayCalendar& calendar) {
  switch (choice.view) {
    case View::Overview:
      return Overview(choice, queries);
    case View::Activity:
      return Activity(choice, queries, calendar);
    case View::Retention:
      return Retention(choice, queries);
    case View::Uninstalls:
      return Uninstalls(choice, queries);
    case View::Channels:
      return Channels(choice, queries);
  }
  // Reached only for a value outside the enumerators, giving a page with no sections.
  return {};
}

std::string RenderPage(const ViewChoice& c, const std::vector<Section>& sections, bool synthetic,
                       const std::string& zone) {
  std::string title;
  // Looks up the title for the page and the head. A view missing from kViews would leave it empty.
  for (const ViewInfo& v : kViews) {
    if (v.view == c.view) title = v.title;
  }
  std::string html = Head(title + " - vd statistics");
  html += "<header><h1>vd statistics</h1><nav>";
  for (const ViewInfo& v : kViews) {
    // Navigation links keep the filter query but drop the sort, since the sort only applies to the
    // channels table.
    html += std::string("<a href=\"/") + v.name + "?" + HtmlEscape(c.query) + "\"" +
            (v.view == c.view ? " class=\"on\"" : "") + ">" + v.title + "</a>";
  }
  html +=
      "</nav><form method=\"post\" action=\"/logout\"><button type=\"submit\">Log "
      "out</button></form></header>";
  // A banner marks a database filled with made-up data, so its numbers are not read as real.
  if (synthetic) {
    html +=
        "<div class=\"synthetic\" id=\"synthetic\"><strong>Synthetic demo data.</strong> This "
        "database holds "
        "made-up machines from <code>vd-stats demo-data</code>, not real players.</div>";
  }
  // The filter form submits with GET to the current view, so its fields arrive as the query that
  // ReadChoice parses next time.
  html +=
      "<form class=\"filters\" method=\"get\" action=\"/" + std::string(ViewName(c.view)) + "\">";
  html += "<label>Period<select name=\"period\">";
  for (const auto& [value, text] : {std::pair<const char*, const char*>{"7", "Last 7 days"},
                                    {"30", "Last 30 days"},
                                    {"90", "Last 90 days"},
                                    {"custom", "From - to"}}) {
    html += std::string("<option value=\"") + value + "\"" +
            (c.period == value ? " selected" : "") + ">" + text + "</option>";
  }
  html += "</select></label>";
  // From and To are prefilled only for a custom period. Otherwise they start empty.
  html += "<label>From<input type=\"date\" name=\"from\" value=\"" +
          (c.period == "custom" ? DayText(c.filter.firstDay) : "") + "\"></label>";
  html += "<label>To<input type=\"date\" name=\"to\" value=\"" +
          (c.period == "custom" ? DayText(c.filter.lastDay) : "") + "\"></label>";
  html +=
      "<label>Channel (UID)<input name=\"channel\" inputmode=\"numeric\" placeholder=\"all\" "
      "value=\"" +
      (c.filter.agent ? Num(*c.filter.agent) : "") + "\"></label>";
  html +=
      "<label>Site (ADV)<input name=\"site\" inputmode=\"numeric\" placeholder=\"all\" value=\"" +
      (c.filter.site ? Num(*c.filter.site) : "") + "\"></label>";
  html += "<button type=\"submit\">Show</button></form><main>";
  // States the exact day range and the time zone that day boundaries use. The zone text is
  // escaped.
  html += "<p>" + DayText(c.filter.firstDay) + " to " + DayText(c.filter.lastDay) +
          ", days from midnight in " + HtmlEscape(zone) + ".</p>";
  for (const Section& s : sections) {
    // Titles and texts are escaped here. The SVG goes in as is, because BarChart already escaped
    // its own text.
    html +=
        "<section><h2>" + HtmlEscape(s.title) + "</h2><p>" + HtmlEscape(s.text) + "</p>" + s.svg;
    for (const Table& t : s.tables) html += RenderTable(t, c);
    html += "</section>";
  }
  return html + "</main></body></html>";
}

// The header row and each data row end with CRLF. Each cell's number flag goes to CsvField, so
// numbers and text can be written differently.
std::string RenderCsv(const Table& t) {
  std::string csv;
  for (std::size_t i = 0; i < t.columns.size(); ++i)
    csv += (i ? "," : "") + CsvField(t.columns[i], false);
  csv += "\r\n";
  for (const auto& row : t.rows) {
    for (std::size_t i = 0; i < row.size(); ++i)
      csv += (i ? "," : "") + CsvField(row[i].text, row[i].number);
    csv += "\r\n";
  }
  return csv;
}

std::string RenderLogin(const std::string& message, bool noPassword) {
  std::string html = Head("Log in - vd statistics");
  html += "<div class=\"login\"><h2>vd statistics</h2>";
  // A missing password takes precedence over any other message and explains how to set one.
  if (noPassword) {
    html +=
        "<p class=\"error\" id=\"message\">No password has been set. On the server, run "
        "<code>vd-stats set-password --data DATA_FOLDER</code> and type it, then log in here.</p>";
  } else if (!message.empty()) {
    html += "<p class=\"error\" id=\"message\">" + HtmlEscape(message) + "</p>";
  }
  html +=
      "<form method=\"post\" action=\"/login\"><label>Password<input type=\"password\" "
      "name=\"password\" "
      "autocomplete=\"current-password\" autofocus required></label><button type=\"submit\">Log "
      "in</button>"
      "</form></div></body></html>";
  return html;
}

std::string RenderMessage(const std::string& title, const std::string& message) {
  return Head(title) + "<div class=\"login\"><h2>" + HtmlEscape(title) + "</h2><p id=\"message\">" +
         HtmlEscape(message) +
         "</p><p><a href=\"/overview\">Back to the dashboard</a></p></div></body></html>";
}

// Builds one table row per day label: the label, one count per series and, with total set, their
// sum. Values are cast to whole numbers. A series shorter than the labels counts as 0, for example
// channels with 3 and 5 give a row of 3, 5 and a total of 8.
std::vector<std::vector<Cell>> DayRows(const std::vector<std::string>& days,
                                       const std::vector<Series>& series, bool total) {
  std::vector<std::vector<Cell>> rows;
  for (std::size_t i = 0; i < days.size(); ++i) {
    std::vector<Cell> row = {Text(days[i])};
    std::int64_t all = 0;
    for (const Series& s : series) {
      const auto v = i < s.values.size() ? static_cast<std::int64_t>(s.values[i]) : 0;
      all += v;
      row.push_back(Count(v));
    }
    if (total) row.push_back(Count(all));
    rows.push_back(std::move(row));
  }
  return rows;
}
