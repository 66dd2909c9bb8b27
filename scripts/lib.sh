# Shared by ./run and ./test: building, Wine, the prefix and the X display.
# Source it; it expects ROOT to be the repository root.

# Each build is a preset of CMakePresets.json (server/ and tests/fuzz/ are
# projects of their own, with their own presets).
BUILD_NATIVE="$ROOT/build/native"
BUILD_WIN="$ROOT/build/win"              # the 32-bit programs and installer, as shipped
BUILD_WIN_TESTS="$ROOT/build/win-tests"  # the same with the Windows tests
BUILD_WIN64="$ROOT/build/win64"          # 64-bit twins with the tests, where Wine cannot run 32-bit code
BUILD_WIN64_RUN="$ROOT/build/win64-run"  # 64-bit twins without the tests, for the demo there
JOBS=$(nproc 2>/dev/null || echo 2)

# Some kernels run 64-bit user code only, and Debian's Wine then cannot start
# a 32-bit program. The same sources are then built for x86_64 and the tests
# and the demo run those; the shipped programs stay 32-bit either way.
choose_wine() {
  local arch=${VD_TEST_ARCH:-}
  if [[ -z "$arch" ]]; then
    if /usr/lib/wine/wine --version >/dev/null 2>&1; then arch=i686; else arch=x86_64; fi
  fi
  TEST_ARCH=$arch
  if [[ $arch == i686 ]]; then
    WINE_BIN=/usr/lib/wine/wine
    export WINEARCH=win32
    TEST_PRESET=win-tests TEST_BUILD="$BUILD_WIN_TESTS"
    RUN_PRESET=win RUN_BUILD="$BUILD_WIN"
  else
    WINE_BIN=/usr/lib/wine/wine64
    export WINEARCH=win64
    TEST_PRESET=win64-tests TEST_BUILD="$BUILD_WIN64"
    RUN_PRESET=win64 RUN_BUILD="$BUILD_WIN64_RUN"
  fi
  export WINELOADER=$WINE_BIN
  export VD_WINE=$WINE_BIN
}

# configure_preset <source folder> <preset> [cmake arguments...]
configure_preset() {
  cmake -S "$1" --preset "$2" "${@:3}" >/dev/null
}

# build_preset <source folder> <preset> [cmake --build arguments...]
# (cmake reads build presets from the working folder only.)
build_preset() {
  configure_preset "$1" "$2" && (cd "$1" && cmake --build --preset "$2" -j "$JOBS" "${@:3}")
}

# The shipped 32-bit programs and the build the tests here run.
build_windows() {
  build_preset "$ROOT" win && build_preset "$ROOT" "$TEST_PRESET"
}

# The programs the demo runs: never the test build.
build_run() {
  build_preset "$ROOT" win && if [[ $RUN_PRESET != win ]]; then build_preset "$ROOT" "$RUN_PRESET"; fi
}

build_native() {
  build_preset "$ROOT" native
}

BUILD_SERVER="$ROOT/build/server"
# The statistics service as it is run (release, no sanitizers): the demo and
# the Windows end-to-end tests start it from here.
export VD_STATS_SERVICE="$BUILD_SERVER/vd-stats"
build_server() {
  build_preset "$ROOT/server" server
}

BUILD_FUZZ="$ROOT/build/fuzz"
# The fuzz targets of the platform-free rules: clang's libFuzzer, natively.
build_fuzz() {
  build_preset "$ROOT/tests/fuzz" fuzz
}

# A prefix made once: no Gecko/Mono prompts, no crash dialog.
use_wine_prefix() {
  export WINEPREFIX="$1"
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f "$WINEPREFIX/.vd-ready" ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    "$WINE_BIN" wineboot -i >/dev/null 2>&1
    "$WINE_BIN" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.vd-ready"
  fi
  # One server for the whole run: every process start is then cheap. The
  # prefix's own services start now, away from the output pipes of the test
  # runner, which would otherwise wait for them to close.
  wineserver -p
  "$WINE_BIN" cmd /c exit </dev/null >/dev/null 2>&1
}

XVFB_PID=""
# Uses $DISPLAY when given, else starts a private virtual display.
ensure_display() {
  if [[ -n "${DISPLAY:-}" ]]; then return 0; fi
  local n i
  for n in $(seq 90 140); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for i in $(seq 1 50); do
      if [[ -e "/tmp/.X11-unix/X$n" ]]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  done
  echo "could not start a virtual X display" >&2
  return 1
}

stop_session() {
  if [[ -n "${WINEPREFIX:-}" ]]; then wineserver -k 2>/dev/null || true; fi
  if [[ -n "$XVFB_PID" ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
