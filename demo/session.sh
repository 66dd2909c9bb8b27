# Shared by ./run and demo/play.sh: the loopback statistics server, the
# client's folder and the demo script. Source it.

DEMO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
STATS_PID=""
STATS_LOG=""

# $1 = Windows build, $2 = folder for the log, $3 = lifetime in seconds (0: until stopped).
# Listens on the port of the build's statistics address; fails when that
# address is not a loopback one or the port is taken.
start_stats_server() {
  local url port ready i
  url=$(sed -n 's/^VD_STATS_URL:STRING=//p' "$1/CMakeCache.txt")
  if [[ ! "$url" =~ ^http://(127\.0\.0\.1|localhost)(:([0-9]+))?/?$ ]]; then
    echo "the build reports to $url, not to a loopback address: no demo statistics server" >&2
    return 1
  fi
  port=${BASH_REMATCH[3]:-80}
  mkdir -p "$2"
  STATS_LOG="$2/stats.jsonl"
  ready="$2/stats.port"
  rm -f "$STATS_LOG" "$ready"
  python3 "$DEMO_DIR/stats_server.py" --port "$port" --log "$STATS_LOG" --ready-file "$ready" \
    --lifetime "$3" 2>/dev/null &
  STATS_PID=$!
  for i in $(seq 1 100); do
    [[ -f "$ready" ]] && return 0
    kill -0 "$STATS_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "the statistics server could not listen on port $port" >&2
  stop_stats_server
  return 1
}

stop_stats_server() {
  if [[ -n "$STATS_PID" ]]; then
    kill "$STATS_PID" 2>/dev/null || true
    wait "$STATS_PID" 2>/dev/null || true
    STATS_PID=""
  fi
}

# The user name of the first close report in the server's log; fails when
# there is none.
close_report_user() {
  python3 - "$STATS_LOG" <<'PY'
import json, sys
with open(sys.argv[1], encoding="ascii") as log:
    for line in log:
        form = dict(json.loads(line)["form"])
        if form.get("action") == "close":
            print(form.get("user_name", ""))
            sys.exit(0)
sys.exit(1)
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
