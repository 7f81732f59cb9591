#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz; clang with ASan and UBSan) and runs each one.
#   scripts/fuzz.sh                  every target for FUZZ_SECONDS (default 600) each
#   scripts/fuzz.sh --short          every target for a few seconds (CI)
#   scripts/fuzz.sh [--short] NAME.. only the named targets (levels, profile, cmdline, ...)
# FUZZ_JOBS targets run at once (default 3). Inputs the fuzzer finds go to $BUILD_DIR/corpus/<target>
# (the seeds in tests/fuzz/corpus are only read); a crash is kept under $BUILD_DIR/findings/<target>
# and makes the script fail. The build is the sanitizer build (ASAN_BUILD_DIR, default build-asan,
# see scripts/sanitizer-build.sh), shared with ./scripts/test.sh --sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."

short=0
targets=()
for a in "$@"; do
  case "$a" in
    --short) short=1 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    -*) echo "unknown option '$a' (try --help)" >&2; exit 2 ;;
    *) targets+=("$a") ;;
  esac
done
all=(levels brains characters bombs abilities arena inputmap remoteconfig ads profile prefstore cmdline)
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [ -d "tests/fuzz/corpus/$t" ] || { echo "no fuzz target '$t' (targets: ${all[*]})" >&2; exit 2; }
done

BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
ASAN_BUILD_DIR=$BUILD_DIR JOBS=${FUZZ_BUILD_JOBS:-$(nproc)} scripts/sanitizer-build.sh $(printf 'fuzz_%s ' "${targets[@]}")

if [ $short -eq 1 ]; then seconds=${FUZZ_SECONDS:-10}; else seconds=${FUZZ_SECONDS:-600}; fi
jobs=${FUZZ_JOBS:-3}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1 out="$BUILD_DIR/corpus/$1" found="$BUILD_DIR/findings/$1" log="$BUILD_DIR/findings/$1.log"
  mkdir -p "$out" "$found"
  local dict=()
  case "$t" in prefstore|cmdline) ;; *) dict=(-dict=tests/fuzz/json.dict) ;; esac
  if "$BUILD_DIR/tests/fuzz/fuzz_$t" "$out" "tests/fuzz/corpus/$t" "${dict[@]}" -max_total_time="$seconds" \
      -max_len=16384 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$found/" >"$log" 2>&1; then
    echo "$t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs, no finding"
  else
    echo "$t: FINDING, see $log and $found/" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
}

failed=0
running=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
