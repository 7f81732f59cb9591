#!/usr/bin/env bash
# Installs what is missing, builds the game, and runs it. Arguments go to the game (--help lists
# them); relative paths among them count from where you are, as with any command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
export BUILD_DIR="$build"
"$root/scripts/deps.sh"

# Up to date, the build has nothing to say. Otherwise one line says what is happening; on a
# terminal ninja keeps its progress on one line, elsewhere the compiler's lines go to a log that
# is shown only if the build fails.
if [ ! -f "$build/build.ninja" ] || ! ninja -C "$build" -n blastara 2>/dev/null | grep -q '^ninja: no work to do'; then
  log="$build/build.log"
  mkdir -p "$build"
  if [ -t 1 ]; then
    echo "building the game in $build (the first build takes about 4 minutes on 2 cores)"
    "$root/scripts/build.sh" --target blastara
  else
    echo "building the game in $build (the first build takes about 4 minutes on 2 cores; output in $log)"
    if ! "$root/scripts/build.sh" --target blastara >"$log" 2>&1; then
      echo "the build failed; the end of $log:" >&2
      tail -n 40 "$log" >&2
      exit 1
    fi
  fi
fi
exec "$build/blastara" "$@"
