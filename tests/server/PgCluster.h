/*
 * Each PgCluster owns one folder. Create picks the initdb with the greatest path, makes the
 * folder, picks a port, initialises a database with trust log-ins for user vd and starts the
 * server. Start and Stop may then be repeated, and the destructor stops the server and deletes the
 * folder. Every command goes through Run, which appends its output to initdb.log. Value opens a
 * fresh libpq connection on each call, so it keeps working across a Stop and a Start.
 */
#pragma once
// A throwaway PostgreSQL cluster in a temporary folder, listening on a free
// loopback port: initdb, pg_ctl start and stop, then the folder is removed.
// initdb refuses to run as root, so under root the cluster belongs to nobody.
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ServiceHarness.h"

namespace stats_test {

// Binding port 0 lets the kernel pick a free loopback port. getsockname reads that port back, and
// the socket is closed before the number is returned.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class PgCluster {
 public:
  ~PgCluster() {
    // An empty folder name means Create never got as far as making one, so there is nothing to
    // stop or delete.
    if (!dir_.empty()) {
      Stop();
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  // An empty text when the cluster runs; else what went wrong.
  std::string Create() {
    bin_ = FindBin();
    if (bin_.empty()) return "no PostgreSQL server programs under /usr/lib/postgresql";
    dir_ = TempFolder("pg");
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (!nobody || chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        return "cannot give the folder to nobody";
    }
    port_ = FreePort();
    // trust lets the vd user in without a password, which Url relies on. --no-sync here and
    // fsync=off in Start trade durability for speed.
    if (Run(bin_ + "/initdb -D " + dir_ + "/db -U vd --auth=trust --no-sync -E UTF8 --locale=C") !=
        0) {
      return "initdb failed; see " + dir_ + "/initdb.log";
    }
    return Start() ? "" : "the cluster did not start";
  }

  bool Start() {
    // -w waits up to 30 s for the server to accept connections. -k puts its Unix socket in the
    // folder, and listen_addresses keeps TCP on loopback.
    return Run(bin_ + "/pg_ctl -D " + dir_ + "/db -w -t 30 -l " + dir_ + "/server.log -o \"-p " +
               std::to_string(port_) + " -k " + dir_ +
               " -c listen_addresses=127.0.0.1 -c fsync=off\" start") == 0;
  }
  // Fast mode ends open sessions instead of waiting for them.
  bool Stop() { return Run(bin_ + "/pg_ctl -D " + dir_ + "/db -w -t 30 -m fast stop") == 0; }

  [[nodiscard]] std::string Url() const {
    return "postgresql://vd@127.0.0.1:" + std::to_string(port_) + "/postgres";
  }

  // The first value of a query's first row, or "<error: ...>".
  [[nodiscard]] std::string Value(const std::string& sql) const {
    PGconn* c = PQconnectdb(Url().c_str());
    std::string out;
    if (PQstatus(c) != CONNECTION_OK) {
      out = std::string("<error: ") + PQerrorMessage(c) + ">";
    } else {
      PGresult* r = PQexec(c, sql.c_str());
      if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        out = std::string("<error: ") + PQerrorMessage(c) + ">";
      } else if (PQntuples(r) > 0) {
        // A query with no rows leaves an empty text, and a SQL null gives "<null>".
        out = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
      }
      PQclear(r);
    }
    PQfinish(c);
    return out;
  }

 private:
  static std::string FindBin() {
    std::string best;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
      const std::string bin = entry.path().string() + "/bin";
      // Among the version folders holding initdb, the greatest path by string comparison wins.
      if (std::filesystem::exists(bin + "/initdb") && bin > best) best = bin;
    }
    return best;
  }
  int Run(const std::string& command) const {
    const std::string logged = command + " >>" + dir_ + "/initdb.log 2>&1";
    if (geteuid() != 0) return std::system(logged.c_str());
    std::string quoted;
    // Each single quote becomes '\'' so that the whole command survives inside the single quotes
    // handed to su.
    for (char c : logged) {
      if (c == '\'') {
        quoted += "'\\''";
      } else {
        quoted += c;
      }
    }
    return std::system(("su -s /bin/sh nobody -c '" + quoted + "'").c_str());
  }

  std::string bin_;
  std::string dir_;
  int port_ = 0;
};

}  // namespace stats_test
