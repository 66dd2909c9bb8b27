/*
 * Generates a made-up population of machines and writes their install, close and uninstall reports
 * into the SQLite store. WriteDemoData draws each machine's channel, site, install moment,
 * optional uninstall moment and sessions from one fixed-seed generator, so the order of draws
 * decides the whole output: adding, removing or moving any unit() or random() call changes every
 * later machine. Writer collects the rows and hands them to InsertBatch in groups of kBatch,
 * counting each report in the shared DemoDataResult. A final Flush must follow the last Add, and
 * only then is the database tagged with the synthetic meta key.
 */
#include "DemoData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr std::int64_t kMinuteMs = 60000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::size_t kBatch = 20000;

struct Channel {
  std::int32_t agent;
  double share;      // of the installs
  double logIn;      // chance a machine's player ever logs in
  double comeBack;   // chance to play on the day after the install; it fades with time
  double uninstall;  // chance the machine is uninstalled
  std::int32_t sites[3];
};

// Four kinds of channel: a steady one, a big cheap one, a small loyal one and
// one that brings installs but few players.
const Channel kChannels[] = {
    {1001, 0.35, 0.62, 0.42, 0.18, {11, 12, 13}},
    {1002, 0.30, 0.38, 0.22, 0.35, {21, 22, 22}},
    {2001, 0.15, 0.84, 0.58, 0.07, {31, 31, 32}},
    {3005, 0.20, 0.17, 0.10, 0.55, {41, 42, 43}},
};

// Formats the low 32 bits of n as four hex octets after a fixed prefix, so machine numbers up to
// 2^32-1 give distinct texts; for example, n = 258 gives "D0:5E:00:00:01:02".
std::string AdapterText(std::uint64_t n) {
  char text[32];
  std::snprintf(text, sizeof(text), "D0:5E:%02X:%02X:%02X:%02X",
                static_cast<unsigned>((n >> 24) & 255), static_cast<unsigned>((n >> 16) & 255),
                static_cast<unsigned>((n >> 8) & 255), static_cast<unsigned>(n & 255));
  return text;
}

class Writer {
 public:
  Writer(SqliteStore& store, DemoDataResult* result) : store_(store), result_(result) {}

  // receivedMs and eventTime come from the same moment, with eventTime in whole seconds (at = 1500
  // gives 1). A non-null user fills both name fields, while nullptr leaves them unset. It returns
  // false only when a full batch fails to flush.
  bool Add(const char* action, const std::string& machine, const std::string& uuid,
           const Channel& c, std::int32_t site, std::int64_t at, const std::string* user,
           std::string* error) {
    StoredRow r;
    r.receivedMs = at;
    r.peer = "synthetic";
    r.action = action;
    r.gameId = 1;
    r.eventTime = at / 1000;
    r.uuid = uuid;
    r.adapterText = machine;
    r.agentId = c.agent;
    r.siteId = site;
    r.body = "action=" + r.action + "&game_id=1&uuid=" + uuid +
             "&agent_id=" + std::to_string(c.agent) + "&site_id=" + std::to_string(site) +
             "&synthetic=1";
    if (user) {
      r.userName = *user;
      r.userNameRaw = *user;
    }
    rows_.push_back(std::move(r));
    ++result_->reports;
    // A batch is flushed as soon as it reaches kBatch rows, so no more than kBatch rows are held
    // at once.
    return rows_.size() < kBatch || Flush(error);
  }

  // The batch points into rows_, so rows_ must stay untouched until InsertBatch returns. The rows
  // are dropped even when the insert fails, and that failure's result is returned.
  bool Flush(std::string* error) {
    if (rows_.empty()) return true;
    std::vector<StoredRow*> batch;
    for (StoredRow& r : rows_) batch.push_back(&r);
    const bool ok = store_.InsertBatch(batch, error);
    rows_.clear();
    return ok;
  }

 private:
  SqliteStore& store_;
  DemoDataResult* result_;
  std::vector<StoredRow> rows_;
};

}  // namespace

bool WriteDemoData(SqliteStore& store, int days, int machines, std::int64_t nowMs,
                   DemoDataResult* result, std::string* error) {
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  store.RelaxSync();
  Writer out(store, result);
  // Installs fall between start and one minute before nowMs.
  const std::int64_t start = nowMs - static_cast<std::int64_t>(days) * kDayMs;
  const std::string none;
  // Machine numbers continue after an earlier run's, so runs add machines.
  const std::uint64_t firstMachine = static_cast<std::uint64_t>(store.LastRowId()) + 1;
  for (int m = 0; m < machines; ++m) {
    // Walks the cumulative shares. For example, pick 0.5 passes channel 1001 (0.35), leaving 0.15,
    // which is below 0.30, so 1002 is chosen. If pick exceeds every share, the loop ends on the
    // last channel.
    double pick = unit(random);
    const Channel* c = &kChannels[0];
    for (const Channel& candidate : kChannels) {
      c = &candidate;
      if (pick < candidate.share) break;
      pick -= candidate.share;
    }
    const std::int32_t site = c->sites[random() % 3];
    const std::string machine = AdapterText(firstMachine + static_cast<std::uint64_t>(m));
    // More installs in the later days: the game is growing.
    const double when = std::sqrt(unit(random));
    const std::int64_t installed =
        start + static_cast<std::int64_t>(when * static_cast<double>(nowMs - start - kMinuteMs));
    if (!out.Add("install", machine, machine, *c, site, installed, nullptr, error)) return false;
    ++result->machines;

    // INT64_MAX stands for never uninstalled, so min(gone, nowMs) falls back to nowMs.
    std::int64_t gone = INT64_MAX;
    if (unit(random) < c->uninstall) {
      // A third leave within the hour, the rest over the following weeks.
      const double u = unit(random);
      // The later leavers follow an exponential spread with a mean of six days, shifted by one
      // hour. For example, a draw of 0.5 gives about 4.16 days plus an hour.
      gone = installed +
             (u < 0.33
                  ? static_cast<std::int64_t>(unit(random) * kHourMs)
                  : static_cast<std::int64_t>(-std::log(1 - unit(random)) * 6 * kDayMs) + kHourMs);
    }
    const bool player = unit(random) < c->logIn;
    const std::string user =
        "player" + std::to_string(firstMachine + static_cast<std::uint64_t>(m));
    // The first session comes 5 minutes to 3 hours 5 minutes after the install. It is reported
    // only if it falls before both the uninstall and now. Machines without a player still report
    // it, with the empty name.
    const std::int64_t firstSession =
        installed + 5 * kMinuteMs + static_cast<std::int64_t>(unit(random) * 3 * kHourMs);
    if (firstSession < std::min(gone, nowMs)) {
      if (!out.Add("close", machine, machine, *c, site, firstSession, player ? &user : &none,
                   error))
        return false;
    }
    if (player) {
      for (std::int64_t day = 1;; ++day) {
        const std::int64_t dayStart = installed + day * kDayMs;
        if (dayStart >= std::min(gone, nowMs)) break;
        // The chance of playing on day d is comeBack divided by the square root of d; for channel
        // 1001 that is 0.42 on day 1 and 0.21 on day 4.
        if (unit(random) >= c->comeBack / std::sqrt(static_cast<double>(day))) continue;
        // One to three sessions, each at a random point in the first 23 hours of that day, counted
        // from the install moment.
        const int sessions = 1 + static_cast<int>(random() % 3);
        for (int s = 0; s < sessions; ++s) {
          const std::int64_t at =
              dayStart + static_cast<std::int64_t>(unit(random) * (kDayMs - kHourMs));
          if (at >= std::min(gone, nowMs)) continue;
          if (!out.Add("close", machine, machine, *c, site, at, &user, error)) return false;
        }
      }
    }
    // The uninstall is reported only if it lies before now. Its uuid gets a random suffix of 32
    // hex digits, so it differs from the install's uuid.
    if (gone < nowMs) {
      char cpu[40];
      std::snprintf(cpu, sizeof(cpu), "%016llX%016llX", static_cast<unsigned long long>(random()),
                    static_cast<unsigned long long>(random()));
      if (!out.Add("uninstall", machine, machine + "-" + cpu, *c, site, gone, &none, error))
        return false;
    }
  }
  // Writes the last, partial batch before the database is tagged.
  if (!out.Flush(error)) return false;
  if (!store.SetMeta(kSyntheticMetaKey, std::to_string(result->machines) + " machines, " +
                                            std::to_string(result->reports) + " reports")) {
    *error = "cannot mark the database as synthetic";
    return false;
  }
  return true;
}
