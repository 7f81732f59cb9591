#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Arguments go to the game (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh blastara
exec "${BUILD_DIR:-build}/blastara" "$@"
