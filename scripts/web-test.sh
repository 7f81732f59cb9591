#!/usr/bin/env bash
# Tests the browser version. Builds it with scripts/web.sh (--tests; a no-op when nothing changed),
# runs the test binary under node, then serves build-web/ on 127.0.0.1 and drives headless
# Chromium through the DevTools protocol (scripts/web-test.py): the main menu, a touch on PLAY,
# the query's options, an autoplayed match to its result with a screenshot of the arena, and the
# saved level and balances after a reload. One PASS/FAIL line per check; non-zero on any failure.
#   --no-build       use build-web/ as it is
#   --no-unit        skip the test binary under node
#   --viewport WxH   the emulated phone's CSS size (default 844x390), --scale R its pixel ratio (3)
#   WEB_TEST_KEEP=DIR  keep the match's screenshot in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD="$ROOT/build-web"
BUILD_IT=1 UNIT=1 DRIVER_ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) BUILD_IT=0 ;;
    --no-unit) UNIT=0 ;;
    --viewport|--scale) DRIVER_ARGS+=("$1" "${2:?$1 needs a value}"); shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web-test.sh: unknown option '$1' (known: --no-build, --no-unit, --viewport WxH, --scale R, --help)" >&2; exit 2 ;;
  esac
  shift
done

# --- packages: the browser, the DevTools client, node ---------------------------------------------
BUILD_DIR="$BUILD" scripts/deps.sh --only chromium python3 python3-websocket nodejs
# Debian's interpreter, where python3-websocket lives (a python3 earlier on PATH may lack it).
PY=/usr/bin/python3

if [ "$BUILD_IT" = 1 ]; then
  ./scripts/web.sh --tests
fi
for f in blastara.js blastara.wasm blastara.data index.html; do
  [ -f "$BUILD/$f" ] || { echo "web-test.sh: $BUILD/$f is missing (run ./scripts/web.sh)" >&2; exit 1; }
done

status=0
T0=$(date +%s)

# --- the test binary under node -------------------------------------------------------------------
# Left out, by group:
#  - tests that start the game or another process (node's build has no fork or exec):
#    CommandLine, MatchRunner, CaptureScreens, BrokenDataStart, StoredTuningMatch, NewPlayer,
#    HeadlessRunTest, the kill tests (PurchaseKill, DailyGiftKillTest, PrefStoreKillTest),
#    DamagedStoreTest, and the read-only-folder case of PrefStoreTest (it forks);
#  - tests that need a window with OpenGL (every *Screenshot* test and MatchLooks: they render
#    the game on a GPU through a child process);
#  - tests that feed SDL's own event queue (SdlInputEvents, a UI tap through SDL): SDL's web
#    backend reads the browser's navigator, which node has not (the Chromium checks cover touch);
#  - the memory soak (SoakLeak): it reads the process's resident memory, which a WebAssembly
#    module cannot see.
SKIP_PROCESSES="CommandLine.*:MatchRunner.*:CaptureScreens.*:BrokenDataStart.*:StoredTuningMatch.*:NewPlayer.*"
SKIP_PROCESSES+=":HeadlessRunTest.*:PurchaseKill.*:DailyGiftKillTest.*:PrefStoreKillTest.*:DamagedStoreTest.*"
SKIP_PROCESSES+=":PrefStoreTest.AReadOnlyFolderGivesAnInMemoryStoreThatStillShowsTheSavedValues"
SKIP_GPU="*Screenshot*:MatchLooks.*"
SKIP_BROWSER="SdlInputEvents.*:UiFixture.ATapWithinOneFrameStillClicks"
SKIP_MEMORY="SoakLeak.*"
WEB_TEST_FILTER="-$SKIP_PROCESSES:$SKIP_GPU:$SKIP_BROWSER:$SKIP_MEMORY"
if [ "$UNIT" = 1 ]; then
  if [ ! -f "$BUILD/blastara_tests.js" ]; then
    echo "FAIL node tests: $BUILD/blastara_tests.js is missing (./scripts/web.sh --tests builds it)"
    status=1
  else
    unit_log="$BUILD/web-test-node.log"
    t=$(date +%s)
    if (cd "$BUILD" && timeout 1800 node blastara_tests.js --gtest_filter="$WEB_TEST_FILTER" --gtest_brief=1) >"$unit_log" 2>&1; then
      echo "PASS node tests: $(grep -E '^\[  PASSED  \]' "$unit_log" | tail -n1 | sed 's/^\[  PASSED  \] //') in $(( $(date +%s) - t )) s (log: $unit_log)"
    else
      echo "FAIL node tests: the end of $unit_log:"
      tail -n 60 "$unit_log" | sed 's/^/  /'
      status=1
    fi
  fi
fi

# --- the page in headless Chromium ----------------------------------------------------------------
serve_log=$(mktemp)
port=$($PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$PY -m http.server --bind 127.0.0.1 --directory "$BUILD" "$port" >"$serve_log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$serve_log"' EXIT
for _ in $(seq 50); do
  $PY -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { echo "FAIL server: it did not start:"; cat "$serve_log"; exit 1; }
  sleep 0.2
done
keep=()
if [ -n "${WEB_TEST_KEEP:-}" ]; then mkdir -p "$WEB_TEST_KEEP"; keep=(--screenshot "$WEB_TEST_KEEP/match.png"); fi
if ! $PY scripts/web-test.py --url "http://127.0.0.1:$port/" "${keep[@]}" "${DRIVER_ARGS[@]}"; then
  status=1
fi
echo "web tests: $([ $status = 0 ] && echo passed || echo FAILED) in $(( $(date +%s) - T0 )) s"
exit $status
