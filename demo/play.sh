#!/usr/bin/env bash
# usage: demo/play.sh <Windows build> <output folder>
# Plays the demo without a person: the statistics service, the client in a
# fresh folder and the driver, which saves a picture of each stage and ends
# the client through its close button and the confirmation's yes. Then checks
# in the service's database that the close report was stored. Expects WINEPREFIX with the browser stand-in
# registered and DISPLAY; VD_WINE names the Wine to use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/../standin/registry.sh"
if [[ $# -ne 2 ]]; then
  echo "usage: $0 <Windows build> <output folder>" >&2
  exit 2
fi
build=$(realpath "$1")
out=$(realpath -m "$2")
wine=${VD_WINE:-wine}
root=$(realpath "$here/..")

rm -rf "$out/shots" "$out/client" "$out/stats"
mkdir -p "$out/shots"
start_stats_server "$build" "$out" 300
trap 'stop_stats_server; manage_client_windows "$wine"' EXIT
unmanage_client_windows "$wine"
prepare_client "$build" "$out/client"
# A person is not reading: the pages follow each other faster.
scaled_script 0.4 >"$out/login-headless.script"
export VD_STANDIN_SCRIPT="$out/login-headless.script" VD_STANDIN_LOG="$out/standin.log"
rm -f "$VD_STANDIN_LOG"

status=0
timeout 110 "$wine" "$build/demo/demo_driver.exe" "$(windows_path "$out/shots")" \
  "$(windows_path "$out/client/vd.exe")" </dev/null || status=$?
skipped=$(skipped_script_lines "$VD_STANDIN_LOG")
if [[ -n "$skipped" ]]; then
  echo "the stand-in skipped lines of the demo script:" >&2
  echo "$skipped" >&2
  status=1
fi
if [[ $status -ne 0 ]]; then
  echo "the headless demo failed (driver status $status); logs in ${out#"$root"/}" >&2
  exit 1
fi
if ! user=$(close_report_user); then
  echo "no close report stored by the statistics service (${STATS_DATA#"$root"/}, log ${STATS_LOG#"$root"/})" >&2
  exit 1
fi
echo "close report stored (user_name=$user)"
if ! dashboard_shot "$out/shots/dashboard.png"; then
  echo "no picture of the dashboard at $STATS_DASHBOARD" >&2
  exit 1
fi
echo "pictures:"
for shot in "$out"/shots/*.png; do echo "  ${shot#"$root"/}"; done
echo "The dashboard stopped with the demo; to look again: build/server/vd-stats serve --data ${STATS_DATA#"$root"/}" \
  "(its address is in the log; the password above stays until the next run)"
