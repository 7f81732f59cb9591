#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (no display needed).
# --sanitize: the suite and a short match soak under ASan+UBSan instead (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then exec scripts/sanitize.sh; fi
scripts/deps.sh
scripts/build.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 600
