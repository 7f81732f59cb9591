#!/usr/bin/env bash
# The whole test suite again under the address and undefined-behaviour sanitizers, then a short
# soak of headless matches across every level. Builds into build-asan/ (override with
# ASAN_BUILD_DIR; see scripts/sanitizer-build.sh), the folder the fuzz targets use too.
# Any report stops the run with a failure.
# Usage: ./scripts/test.sh --sanitize   (or this script directly); SOAK_MATCHES per level (2).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}

# intercept_tls_get_addr=0: clang 14's runtime takes a thread-local block that merely sits 16 bytes
# into a page for an old glibc's block header and reads a size from before it; the leak check at
# exit then dies scanning that garbage range ("Tracer caught signal 11"), now and then, in runs that
# load the GL driver. glibc allocates those blocks with malloc, so the leak check still sees them.
# Leaks inside the GL driver and D-Bus are theirs, not the game's; nothing else is suppressed.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

ASAN_BUILD_DIR=$BUILD_DIR JOBS=$JOBS scripts/sanitizer-build.sh
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" --timeout 900)

soak=$(mktemp -d)
trap 'rm -rf "$soak"' EXIT
levels=$(python3 -c "import json; print(len(json.load(open('assets/data/Levels.json'))['levelInfo']))")
per=${SOAK_MATCHES:-2}
echo "sanitizer soak: $per headless matches at each of $levels levels"
for level in $(seq 1 "$levels"); do
  # Each level in its own data folder, so one level's progress never moves another's start.
  mkdir -p "$soak/$level"
  if ! "$BUILD_DIR/blastara" --headless --autoplay --skip-onboarding --matches "$per" --jobs 1 --level "$level" --seed "$level" \
      --data-dir "$soak/$level" > "$soak/$level.log" 2>&1; then
    echo "sanitizer soak failed at level $level:" >&2
    tail -n 60 "$soak/$level.log" >&2
    exit 1
  fi
done
echo "sanitizer soak: $((per * levels)) matches, no report"
