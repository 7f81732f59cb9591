#!/usr/bin/env bash
# Configures and builds the sanitizer build: clang with ASan and UBSan, and libFuzzer's hooks, so
# that one folder serves both the sanitized test suite (scripts/sanitize.sh) and the fuzz targets
# (scripts/fuzz.sh). Folder: ASAN_BUILD_DIR (default build-asan). Arguments: targets to build
# (all of them when none are given).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
# libFuzzer and the sanitizer runtimes come with Debian's clang.
BUILD_DIR=$BUILD_DIR scripts/deps.sh clang libclang-rt-14-dev
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBLASTARA_SANITIZE=ON -DBLASTARA_FUZZ=ON -DBLASTARA_BENCH=OFF >/dev/null
fi
if ! grep -q '^BLASTARA_FUZZ:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  echo "$BUILD_DIR was configured another way; remove it (or set ASAN_BUILD_DIR) and run again" >&2
  exit 2
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}" "${targets[@]}"
