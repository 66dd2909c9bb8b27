/*
 * Turns a config file's text and the command-line words into a ServiceConfig. Every setting, from
 * either source, passes through ApplySetting, which checks one key's value and writes it into the
 * config, or leaves that field alone and returns an error text. ParseCommandLine applies the file
 * first, then the options over it, so an option always wins over the file. The helpers in the
 * unnamed namespace parse the numbers, addresses and zone names that ApplySetting accepts.
 * DashboardPortOf works out the dashboard's port from the settings, and HelpText prints them.
 */
#include "ServiceConfig.h"

#include <cctype>
#include <climits>

namespace {

// Strips blanks, tabs and carriage returns from both ends, so lines from a CRLF file and padding
// around "=" both drop out.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Accepts only plain decimal digits, with no sign or blanks, and from 1 to 12 of them. Twelve
// digits stay below 10^12, so the sum cannot overflow a long long before the range check. Example:
// "0810" gives 810, and "-5" or "" give nullopt.
std::optional<long long> ReadCount(std::string_view s, long long lo, long long hi) {
  if (s.empty() || s.size() > 12) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

bool ReadAddress(std::string_view value, std::string* address, int* portOut) {
  const std::size_t colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::optional<long long> port = ReadCount(value.substr(colon + 1), 0, 65535);
  if (!port) return false;
  const std::string_view host = value.substr(0, colon);
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    const std::string_view part =
        host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    // An empty part, such as the one in "1..2.3", fails ReadCount. The size check also refuses
    // parts like "0001" that are in range but longer than three digits.
    if (!ReadCount(part, 0, 255) || part.size() > 3) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Exactly four dotted parts: "1.2.3" and "1.2.3.4.5" are refused.
  if (parts != 4) return false;
  *address = std::string(host);
  *portOut = static_cast<int>(*port);
  return true;
}

// Checks only the name's shape, not whether such a zone exists. A leading '/' or a ".." is
// refused, so the name cannot start at the root or step up a folder.
bool KnownZoneName(std::string_view zone) {
  if (zone.empty() || zone.size() > 64 || zone.front() == '/' ||
      zone.find("..") != std::string_view::npos) {
    return false;
  }
  for (char c : zone) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' &&
        c != '+')
      return false;
  }
  return true;
}

}  // namespace

// Each branch checks its value before it writes the field, so a refused value leaves that field as
// it was. The one exception is "dashboard", which is switched on before its address is read.
std::string ApplySetting(ServiceConfig& config, std::string_view key, std::string_view value) {
  // Shared by the numeric keys: it writes the field only when the value is within [lo, hi], and
  // otherwise returns an error naming both bounds.
  auto count = [&](std::size_t& field, long long lo, long long hi) -> std::string {
    const std::optional<long long> v = ReadCount(value, lo, hi);
    if (!v)
      return std::string(key) + ": expected a number from " + std::to_string(lo) + " to " +
             std::to_string(hi);
    field = static_cast<std::size_t>(*v);
    return "";
  };
  if (key == "listen") {
    return ReadAddress(value, &config.listenAddress, &config.listenPort)
               ? ""
               : "listen: expected IPv4ADDRESS:PORT";
  }
  if (key == "dashboard") {
    // The literal "off" turns the dashboard off and keeps its address and port unchanged.
    if (value == "off") {
      config.dashboard = false;
      return "";
    }
    config.dashboard = true;
    return ReadAddress(value, &config.dashboardAddress, &config.dashboardPort)
               ? ""
               : "dashboard: expected IPv4ADDRESS:PORT or off";
  }
  if (key == "time_zone") {
    if (!KnownZoneName(value)) return "time_zone: expected a zone name such as Asia/Shanghai";
    config.timeZone = std::string(value);
    return "";
  }
  // Read into a size_t, then narrowed to int. The upper bound 24 * 30 = 720 hours (30 days) keeps
  // the narrowing exact.
  if (key == "session_hours") {
    std::size_t hours = 0;
    std::string e = count(hours, 1, 24 * 30);
    if (e.empty()) config.sessionHours = static_cast<int>(hours);
    return e;
  }
  if (key == "data") {
    // An empty value is refused here, unlike database and ready_file.
    if (value.empty()) return "data: expected a folder";
    config.dataDir = std::string(value);
    return "";
  }
  if (key == "database") {
    // The two prefixes are checked by rfind from position 0, which is a starts-with test. An empty
    // value is accepted and clears the URL.
    if (!value.empty() && value.rfind("postgresql://", 0) != 0 &&
        value.rfind("postgres://", 0) != 0) {
      return "database: expected a postgresql:// URL";
    }
    config.database = std::string(value);
    return "";
  }
  if (key == "collector_id") {
    if (value.empty() || value.size() > 64) return "collector_id: expected 1 to 64 characters";
    for (char c : value) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
        return "collector_id: letters, digits, '-', '_' and '.' only";
      }
    }
    config.collectorId = std::string(value);
    return "";
  }
  if (key == "code_page") {
    std::size_t cp = 0;
    std::string e = count(cp, 1, 65535);
    if (e.empty()) config.codePage = static_cast<int>(cp);
    return e;
  }
  if (key == "read_timeout_ms") {
    std::size_t ms = 0;
    std::string e = count(ms, 10, 3600000);
    if (e.empty()) config.readTimeoutMs = static_cast<int>(ms);
    return e;
  }
  if (key == "max_connections") return count(config.maxConnections, 1, 1000000);
  if (key == "max_per_address") return count(config.maxPerAddress, 1, 1000000);
  // The body and head limits run up to 1 << 20, which is 1048576 bytes.
  if (key == "max_body") return count(config.maxBody, 64, 1 << 20);
  if (key == "max_header") return count(config.maxHeader, 256, 1 << 20);
  if (key == "commit_batch") return count(config.commitBatch, 1, 100000);
  if (key == "forward_batch") return count(config.forwardBatch, 1, 100000);
  if (key == "ready_file") {
    config.readyFile = std::string(value);
    return "";
  }
  // A key that matches no branch is an error, so a misspelt setting is never silently ignored.
  return "unknown setting: " + std::string(key);
}

// Stops at the first bad line. Settings from the lines before it stay applied to config.
std::string ApplyConfigText(ServiceConfig& config, std::string_view text) {
  int number = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++number;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    // Split at the first '=', so a value may itself contain '=', as a database URL can.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      return "line " + std::to_string(number) + ": expected key = value";
    std::string error = ApplySetting(config, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    if (!error.empty()) return "line " + std::to_string(number) + ": " + error;
  }
  return "";
}

// Returns as soon as it meets an error, with cl.error set and cl.config partly applied.
CommandLine ParseCommandLine(const std::vector<std::string>& args, ServiceConfig defaults,
                             std::optional<std::string> (*readFile)(const std::string&)) {
  CommandLine cl;
  cl.config = std::move(defaults);
  // An empty argument list also gives Help, but with an error, so the caller can tell it apart
  // from an asked-for --help.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    cl.command = Command::Help;
    if (args.empty()) cl.error = "no command given";
    return cl;
  }
  if (args[0] == "serve") {
    cl.command = Command::Serve;
  } else if (args[0] == "dump") {
    cl.command = Command::Dump;
  } else if (args[0] == "set-password") {
    cl.command = Command::SetPassword;
  } else if (args[0] == "demo-data") {
    cl.command = Command::DemoData;
  } else {
    cl.error = "unknown command: " + args[0];
    return cl;
  }
  // The config file first, wherever --config stands, so that options override it.
  for (std::size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] != "--config") continue;
    std::optional<std::string> text = readFile(args[i + 1]);
    if (!text) {
      cl.error = "cannot read " + args[i + 1];
      return cl;
    }
    std::string error = ApplyConfigText(cl.config, *text);
    if (!error.empty()) {
      cl.error = args[i + 1] + ": " + error;
      return cl;
    }
  }
  static const struct {
    const char* option;
    const char* key;
  } kOptions[] = {{"--listen", "listen"},
                  {"--data", "data"},
                  {"--database", "database"},
                  {"--ready-file", "ready_file"},
                  {"--collector-id", "collector_id"},
                  {"--dashboard", "dashboard"},
                  {"--time-zone", "time_zone"}};
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // --help anywhere after the command turns the whole line into Help.
    if (a == "--help" || a == "-h") {
      cl.command = Command::Help;
      return cl;
    }
    // --random takes no value, but only for set-password. For any other command it falls through
    // and is read as an option that needs a value.
    if (a == "--random" && cl.command == Command::SetPassword) {
      cl.randomPassword = true;
      continue;
    }
    // Every other option needs the word that follows it, so a trailing option with nothing after
    // it is refused.
    if (i + 1 >= args.size()) {
      cl.error = "unknown or incomplete option: " + a;
      return cl;
    }
    const std::string& value = args[++i];
    // The file was applied in the first pass. Here only its path is skipped.
    if (a == "--config") continue;
    if ((a == "--days" || a == "--machines") && cl.command == Command::DemoData) {
      const std::optional<long long> n =
          a == "--days" ? ReadCount(value, 1, 3650) : ReadCount(value, 1, 10000000);
      if (!n) {
        cl.error = a + ": expected a number (days 1 to 3650, machines 1 to 10000000)";
        return cl;
      }
      (a == "--days" ? cl.demoDays : cl.demoMachines) = static_cast<int>(*n);
      continue;
    }
    if (a == "--out" && cl.command == Command::Dump) {
      cl.dumpOut = value;
      continue;
    }
    // The last match wins, but the option names in kOptions are all different, so at most one
    // matches.
    const char* key = nullptr;
    for (const auto& o : kOptions) {
      if (a == o.option) key = o.key;
    }
    if (!key) {
      cl.error = "unknown option: " + a;
      return cl;
    }
    std::string error = ApplySetting(cl.config, key, value);
    if (!error.empty()) {
      cl.error = error;
      return cl;
    }
  }
  return cl;
}

// A configured port, anything 0 or above, is used as given. With -1 it is the report port + 1: for
// example 8080 gives 8081. Report port 0 gives 0, and so does 65535, which has no port after it.
int DashboardPortOf(const ServiceConfig& config) {
  if (config.dashboardPort >= 0) return config.dashboardPort;
  return config.listenPort == 0 || config.listenPort == 65535 ? 0 : config.listenPort + 1;
}

std::string HelpText() {
  return R"(vd-stats: the statistics service of the game client and its uninstaller.

Usage:
  vd-stats serve [--config FILE] [--listen ADDR:PORT] [--data DIR]
                 [--database postgresql://...] [--collector-id ID] [--ready-file FILE]
                 [--dashboard ADDR:PORT|off] [--time-zone ZONE]
  vd-stats dump  [--config FILE] [--data DIR] [--out FILE]
  vd-stats set-password [--config FILE] [--data DIR] [--random]
  vd-stats demo-data [--config FILE] [--data DIR] [--days N] [--machines N]
  vd-stats --help

serve   receives the reports (POST / with a form body), stores each in
        DIR/reports.db (SQLite, WAL) before it answers 200, and with
        --database forwards them to PostgreSQL in batches. GET /healthz and
        GET /metrics (Prometheus text) are for operators. Logs go to stdout,
        one line per event. SIGTERM or SIGINT: stop accepting, finish what is
        in flight, exit 0.
        The operator's dashboard (log-in needed) listens on a port of its
        own, by default the report port + 1.
dump    writes every stored report as one JSON line.
set-password
        sets the dashboard's password: read from the first line of the
        standard input, or with --random made and printed. Stored as an
        Argon2id hash in DIR/reports.db; a running service uses it at once.
demo-data
        adds a synthetic population (marked as such) to DIR/reports.db:
        N machines installed over the last N days, through several channels.

Settings (config file lines "key = value", "#" starts a comment; the
options above override the file):
  listen           IPv4 address and port             (127.0.0.1 and the build's port)
  data             data folder                       (data)
  database         postgresql:// URL to forward to   (none)
  collector_id     this collector's name in the shared database (made once)
  code_page        code page of user_name's bytes    (936)
  max_connections  open connections at most          (2048)
  max_per_address  open connections per sender       (128)
  max_body         body bytes at most, else 413      (4096)
  max_header       head bytes at most, else 431      (8192)
  read_timeout_ms  time for a whole request, else 408 (10000)
  commit_batch     reports in one transaction at most (1024)
  forward_batch    rows in one PostgreSQL transaction (500)
  ready_file       written with "PORT PID DASHBOARD_PORT" once listening
  dashboard        the dashboard's IPv4 address and port, or off
                                                     (127.0.0.1, the report port + 1)
  time_zone        the operator's days begin at midnight here (Asia/Shanghai)
  session_hours    how long a dashboard log-in lasts (12)
)";
}
