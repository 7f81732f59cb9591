#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. apt's own output
# goes to a log in the build folder (BUILD_DIR, default build), shown if the installation fails.
# Extra package names given as arguments are installed as well (the sanitizer and fuzz builds add
# clang this way); after --only, just the packages named (the browser build and its tests).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--only" ]; then
  shift
  PACKAGES=("$@")
else
  PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libsdl2-mixer-dev libbullet-dev librecast-dev libimgui-dev nlohmann-json3-dev
    libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev libglm-dev libstb-dev
    fonts-dejavu-core libfmt-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 xvfb xauth
    "$@"
  )
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
build="${BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$PWD/$build"
mkdir -p "$build"
log="$build/deps-apt.log"
echo "installing ${missing[*]} (apt's output: $log)"
export DEBIAN_FRONTEND=noninteractive
if ! { $SUDO apt-get update -q && $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "installing the packages failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
