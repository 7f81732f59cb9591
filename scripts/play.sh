#!/usr/bin/env bash
# Installs what is missing, builds the game, and runs it. Arguments go to the game (--help lists
# them); relative paths among them count from where you are, as with any command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" --target blastara
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
exec "$build/blastara" "$@"
