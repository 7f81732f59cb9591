#!/usr/bin/env bash
# Installs what is missing, builds the game, and runs it. Arguments go to the game (--help lists
# them); relative paths among them count from where you are, as with any command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# Up to date, the build has nothing to say: keep its two bookkeeping lines out of the game's console.
"$root/scripts/build.sh" --target blastara |
  { grep -v -e '^ninja: no work to do\.$' -e 'Re-checking globbed directories' || true; }
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
exec "$build/blastara" "$@"
