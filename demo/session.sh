# Shared by ./run and demo/play.sh: the statistics service on loopback, the
# client's folder and the demo script. Source it.

DEMO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
STATS_PID=""
STATS_LOG=""
STATS_DATA=""

# $1 = Windows build, $2 = folder for its database and log, $3 = lifetime in
# seconds (0: until stopped). Starts the statistics service (vd-stats, SQLite
# in $2/stats/) on the port of the build's statistics address; fails when
# that address is not a loopback one or the port is taken.
start_stats_server() {
  local url port ready i service
  url=$(sed -n 's/^VD_STATS_URL:STRING=//p' "$1/CMakeCache.txt")
  if [[ ! "$url" =~ ^http://(127\.0\.0\.1|localhost)(:([0-9]+))?/?$ ]]; then
    echo "the build reports to $url, not to a loopback address: no demo statistics service" >&2
    return 1
  fi
  port=${BASH_REMATCH[3]:-80}
  service=${VD_STATS_SERVICE:-$DEMO_DIR/../build/server/vd-stats}
  mkdir -p "$2"
  STATS_DATA="$2/stats"
  STATS_LOG="$2/stats.log"
  ready="$2/stats.ready"
  rm -f "$ready"
  # A new database starts with a synthetic population, so that the dashboard
  # has something to show before the demo's own reports arrive.
  if [[ ! -f "$STATS_DATA/reports.db" ]]; then
    "$service" demo-data --data "$STATS_DATA" --days 90 --machines 20000 >/dev/null || return 1
  fi
  STATS_PASSWORD=$("$service" set-password --data "$STATS_DATA" --random 2>/dev/null) || return 1
  local lifetime=()
  [[ $3 -gt 0 ]] && lifetime=(timeout "$3")
  "${lifetime[@]}" "$service" serve --listen "127.0.0.1:$port" --data "$STATS_DATA" --ready-file "$ready" \
    >"$STATS_LOG" 2>&1 &
  STATS_PID=$!
  for i in $(seq 1 100); do
    if [[ -f "$ready" ]]; then
      STATS_DASHBOARD="http://127.0.0.1:$(awk '{print $3}' "$ready")/"
      echo "Dashboard: $STATS_DASHBOARD (synthetic data plus this demo's reports); password for this run: $STATS_PASSWORD"
      return 0
    fi
    kill -0 "$STATS_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the statistics service could not listen on port $port (${STATS_LOG})" >&2
  stop_stats_server
  return 1
}

# $1 = picture: the dashboard's overview, logged in with this run's password.
dashboard_shot() {
  python3 "$DEMO_DIR/../scripts/headless.py" shot "$STATS_DASHBOARD" "$STATS_PASSWORD" "$1"
}

# SIGTERM: the service finishes what is in flight and exits.
stop_stats_server() {
  if [[ -n "$STATS_PID" ]]; then
    kill -TERM "$STATS_PID" 2>/dev/null || true
    wait "$STATS_PID" 2>/dev/null || true
    STATS_PID=""
  fi
}

# The user name of the last close report stored by the service; fails when
# there is none.
close_report_user() {
  python3 - "$STATS_DATA/reports.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
row = db.execute("SELECT user_name FROM reports WHERE action = 'close' ORDER BY id DESC LIMIT 1").fetchone()
if row is None:
    sys.exit(1)
print(row[0] or "")
PY
}

# $1 = Windows build, $2 = folder: the client copied there (its Config.ini,
# which it keeps beside itself, stays from run to run).
prepare_client() {
  mkdir -p "$2"
  cp "$1/client/vd.exe" "$2/vd.exe"
}

# The demo script with its waits and loads multiplied by $1, on standard output.
scaled_script() {
  awk -v f="$1" '$1 == "wait" || $1 == "load" { sub(/[0-9]+$/, int($2 * f)) } { print }' \
    "$DEMO_DIR/login.script"
}

# Without a window manager Wine waits for one whenever a managed window is
# maximized, hidden or destroyed, and the maximized frame keeps its old size
# on screen. The client's windows need no manager on a bare virtual display;
# the setting is Wine's own, per program, in the prefix. $1 = Wine.
unmanage_client_windows() {
  "$1" reg add 'HKCU\Software\Wine\AppDefaults\vd.exe\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
}
manage_client_windows() {
  "$1" reg delete 'HKCU\Software\Wine\AppDefaults\vd.exe\X11 Driver' /v Managed /f >/dev/null 2>&1 ||
    true
}

# Lines of the stand-in's log ($1) about script lines it could not read.
skipped_script_lines() {
  grep '^script line [0-9]* skipped' "$1" || true
}
