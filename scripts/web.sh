#!/usr/bin/env bash
# Builds the browser version into build-web/ (blastara.js, .wasm, .data) with Debian's emscripten.
# The libraries come from Debian's source packages, fetched through a private apt configuration (the
# system's own is never changed) and built once into a cache outside the clone, one folder per
# library and version, so a second build reuses them. With --tests the test binary is built for the
# web as well (build-web/blastara_tests.js, run it with node). The page itself lives in web/ and is
# copied next to the build's output.
#   BLASTARA_WEB_CACHE  where the built libraries and their sources go (and emscripten's cache where
#                       Debian's prebuilt one is missing)
#                       (default ${XDG_CACHE_HOME:-$HOME/.cache}/blastara-web)
#   BUILD_TYPE          Release (default), RelWithDebInfo, Debug
#   WEB_NAMES=1         keep function names in the .wasm (readable stacks in the browser's debugger)
#   WEB_JOBS            compile jobs (default CMAKE_BUILD_PARALLEL_LEVEL, else one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TESTS=OFF
for a in "$@"; do
  case "$a" in
    --tests) TESTS=ON ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$a' (known: --tests, --help)" >&2; exit 2 ;;
  esac
done
BUILD="$ROOT/build-web"
CACHE="${BLASTARA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/blastara-web}"
JOBS=${WEB_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
# The game catches exceptions. emscripten's JavaScript-based ones, not WebAssembly's: those run C++
# cleanups for the JavaScript exception that hands main over to the browser's frames.
EH=-fexceptions
mkdir -p "$BUILD" "$CACHE"

T0=$(date +%s)
step_start=$T0
step() { step_name=$1; step_start=$(date +%s); }
step_done() { echo "  $step_name: $(( $(date +%s) - step_start )) s"; }

# --- packages -----------------------------------------------------------------------------------
step "packages"
PACKAGES=(emscripten nodejs node-acorn cmake ninja-build make dpkg-dev xz-utils gzip tcl
  build-essential ca-certificates
  nlohmann-json3-dev libglm-dev libtweeny-dev libstb-dev fonts-dejavu-core googletest)
BUILD_DIR="$BUILD" scripts/deps.sh --only "${PACKAGES[@]}"
step_done

export NODE_PATH=/usr/share/nodejs  # Debian's emcc finds node-acorn there
export EMCC_CORES=$JOBS
# Debian ships emscripten's system libraries prebuilt in a frozen cache; only where that is missing
# does a cache of our own (built on first use, slow) take its place.
if [ ! -f /usr/share/emscripten/cache/sysroot_install.stamp ]; then
  export EM_CACHE="$CACHE/emcache-$(emcc -dumpversion 2>/dev/null || echo unknown)"
  export EM_FROZEN_CACHE=0
fi

# --- sources: a private apt configuration with deb-src for the machine's own mirror --------------
APT="$CACHE/apt"
mkdir -p "$APT/lists/partial" "$APT/parts" "$APT/cache/archives/partial" "$CACHE/src"
mirror=$(grep -hsE '^(deb|URIs:)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources |
  grep -oE 'https?://[^ ]+/debian/?' | grep -v security | head -n1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
mirror=${mirror%/}
cat >"$APT/sources.list.new" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror sid main
EOF
cmp -s "$APT/sources.list.new" "$APT/sources.list" || { mv "$APT/sources.list.new" "$APT/sources.list"; rm -f "$APT/updated"; }
rm -f "$APT/sources.list.new"
APT_OPTS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/parts"
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "Dir::State::status=/var/lib/dpkg/status")
[ "$(id -u)" -eq 0 ] && APT_OPTS+=(-o APT::Sandbox::User=root)

apt_src_update() {
  [ -f "$APT/updated" ] && return 0
  step "source lists ($mirror)"
  local log="$BUILD/web-apt-source.log"
  if ! apt-get "${APT_OPTS[@]}" update -q >"$log" 2>&1; then
    echo "reading the source lists failed; the end of $log:" >&2; tail -n 30 "$log" >&2; exit 1
  fi
  touch "$APT/updated"
  step_done
}

# src_version PACKAGE SUITE: the version of the source package that suite has, remembered once read
src_version() {
  local memo="$APT/version-$1-$2" v
  if [ ! -s "$memo" ]; then
    apt_src_update >&2
    v=$(apt-get "${APT_OPTS[@]}" source --print-uris -q "$1/$2" 2>/dev/null |
      awk -v p="$1_" '$2 ~ /\.dsc$/ && index($2, p) == 1 { sub(p, "", $2); sub(/\.dsc$/, "", $2); print $2; exit }')
    [ -n "$v" ] || { echo "the source lists of $2 have no package $1" >&2; exit 1; }
    echo "$v" >"$memo"
  fi
  cat "$memo"
}

# fetch_source PACKAGE VERSION [SUITE]: unpacks Debian's source (with its patches) into $CACHE/src.
# Where the mirror lacks the .dsc while the tarballs are there (apt checked them against the signed
# index as they came), they are unpacked and the patch series applied by hand.
fetch_source() {
  local pkg=$1 ver=$2 dir="$CACHE/src/$1-$2" dl="$CACHE/src/dl-$1"
  if [ ! -f "$dir/.unpacked" ]; then
    apt_src_update >&2
    rm -rf "$dir" "$dl"; mkdir -p "$dl"
    local log="$BUILD/web-source-$pkg.log"
    : >"$log"
    if ! (cd "$dl" && apt-get "${APT_OPTS[@]}" source -q --download-only "$pkg=$ver") >>"$log" 2>&1; then
      if ! ls "$dl"/*.orig.tar.* >/dev/null 2>&1 || ls "$dl"/*.dsc >/dev/null 2>&1; then
        echo "fetching the source of $pkg $ver failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
      fi
      echo "no .dsc on the mirror: unpacking the tarballs and applying the patch series" >>"$log"
    fi
    if ls "$dl"/*.dsc >/dev/null 2>&1; then
      (cd "$dl" && dpkg-source --no-check -x ./*.dsc "$dir") >>"$log" 2>&1 ||
        { echo "unpacking $pkg failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1; }
    else
      mkdir -p "$dir"
      if ! { tar -xf "$(ls "$dl"/*.orig.tar.* | grep -v -- '-www' | head -n1)" -C "$dir" --strip-components=1 &&
             { ! ls "$dl"/*.debian.tar.* >/dev/null 2>&1 || tar -xf "$dl"/*.debian.tar.* -C "$dir"; } &&
             if [ -f "$dir/debian/patches/series" ]; then
               (cd "$dir" && grep -vE '^[[:space:]]*(#|$)' debian/patches/series | while read -r p _; do
                  echo "applying $p"; patch -p1 -s --no-backup-if-mismatch <"debian/patches/$p" || exit 1; done)
             fi; } >>"$log" 2>&1; then
        echo "unpacking $pkg failed; the end of $log:" >&2; tail -n 20 "$log" >&2; exit 1
      fi
    fi
    rm -rf "$dl" "$CACHE"/src/*.orig.tar.* "$CACHE"/src/*.debian.tar.* "$CACHE"/src/*.orig-*.tar.* "$CACHE"/src/*.dsc
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

# lib NAME VERSION: sets $prefix; returns 0 when that prefix is already built
# The stamp, written last, names the compiler and flags the library was built with: a prefix made
# with others is built again.
LIB_ABI="emcc $(emcc -dumpversion 2>/dev/null) $EH"
lib() {
  prefix="$CACHE/$1-$2"
  [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$LIB_ABI" ] && return 0
  rm -rf "$prefix"
  return 1
}
stamp() { echo "$LIB_ABI" >"$prefix/.built"; }
# run_logged NAME CMD...: runs a build step with its output in a log shown on failure
run_logged() {
  local name=$1; shift
  local log="$BUILD/web-build-$name.log"
  if ! "$@" >>"$log" 2>&1; then
    echo "building $name failed; the end of $log:" >&2; tail -n 40 "$log" >&2; exit 1
  fi
}
em_cmake_lib() {  # NAME SRC PREFIX cmake-args...
  local name=$1 src=$2 pre=$3; shift 3
  rm -rf "$CACHE/build/$name"; mkdir -p "$CACHE/build/$name"
  : >"$BUILD/web-build-$name.log"
  run_logged "$name" emcmake cmake -S "$src" -B "$CACHE/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$pre" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CXX_FLAGS="$EH" "$@"
  run_logged "$name" cmake --build "$CACHE/build/$name" -j"$JOBS"
  run_logged "$name" cmake --install "$CACHE/build/$name"
  rm -rf "$CACHE/build/$name"
}

# Versions are those of Debian bookworm (SQLite: its current point release; Recast/Detour: 1.6.0 from
# unstable, as the mirror has no bookworm tarball of it).
V_SDL=2.26.5+dfsg-1
V_MIXER=2.6.2+dfsg-2
V_BULLET=3.24+dfsg-2
V_FMT=9.1.0+ds1-2
V_IMGUI=1.86+ds-1
V_GTEST=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo none)


# --- emscripten's system libraries (only where Debian's prebuilt cache is missing) -----------------
if [ -n "${EM_CACHE:-}" ] && [ ! -f "$EM_CACHE/.blastara-ready" ]; then
  step "emscripten system libraries into $EM_CACHE (first use only)"
  tmp=$(mktemp -d)
  printf '#include <cstdio>\n#include <string>\nint main(){std::string s="x";std::printf("%%s\\n",s.c_str());}\n' >"$tmp/t.cpp"
  : >"$BUILD/web-build-emcache.log"
  run_logged emcache em++ -O2 "$tmp/t.cpp" -o "$tmp/t.js" -lidbfs.js -sMAX_WEBGL_VERSION=2
  rm -rf "$tmp"
  touch "$EM_CACHE/.blastara-ready"
  step_done
fi

# --- SDL2 ---------------------------------------------------------------------------------------
if ! lib sdl2 "$V_SDL"; then
  step "SDL2 $V_SDL"
  src=$(fetch_source libsdl2 "$V_SDL")
  em_cmake_lib sdl2 "$src" "$prefix" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  stamp; step_done
fi
SDL_PREFIX=$prefix

# --- SDL2_mixer (WAVE only) -----------------------------------------------------------------------
if ! lib sdl2_mixer "$V_MIXER"; then
  step "SDL2_mixer $V_MIXER"
  src=$(fetch_source libsdl2-mixer "$V_MIXER")
  em_cmake_lib sdl2_mixer "$src" "$prefix" -DSDL2_DIR="$SDL_PREFIX/lib/cmake/SDL2" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_INSTALL=ON -DSDL2MIXER_DEPS_SHARED=OFF
  stamp; step_done
fi
MIXER_PREFIX=$prefix

# --- Bullet (single precision) --------------------------------------------------------------------
if ! lib bullet "$V_BULLET"; then
  step "Bullet $V_BULLET"
  src=$(fetch_source bullet "$V_BULLET")
  em_cmake_lib bullet "$src" "$prefix" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
    -DBULLET2_MULTITHREADING=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  stamp; step_done
fi
BULLET_PREFIX=$prefix

# --- fmt ------------------------------------------------------------------------------------------
if ! lib fmt "$V_FMT"; then
  step "fmt $V_FMT"
  src=$(fetch_source fmtlib "$V_FMT")
  em_cmake_lib fmt "$src" "$prefix" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
  stamp; step_done
fi
FMT_PREFIX=$prefix

# --- SQLite (the amalgamation, no threads) ------------------------------------------------------------
V_SQLITE=$(src_version sqlite3 bookworm)
if ! lib sqlite "$V_SQLITE"; then
  step "SQLite $V_SQLITE"
  src=$(fetch_source sqlite3 "$V_SQLITE")
  : >"$BUILD/web-build-sqlite.log"
  b="$CACHE/build/sqlite"; rm -rf "$b"; mkdir -p "$b"
  # The amalgamation is generated by the source tree's own native tools (tclsh, cc).
  run_logged sqlite sh -c "cd '$b' && '$src/configure' --disable-tcl >/dev/null && make sqlite3.c"
  mkdir -p "$prefix/include" "$prefix/lib"
  run_logged sqlite emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  run_logged sqlite emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  rm -rf "$b"
  stamp; step_done
fi
SQLITE_PREFIX=$prefix

# --- Dear ImGui with its OpenGL 3 backend -------------------------------------------------------------
if ! lib imgui "$V_IMGUI"; then
  step "Dear ImGui $V_IMGUI"
  src=$(fetch_source imgui "$V_IMGUI")
  : >"$BUILD/web-build-imgui.log"
  b="$CACHE/build/imgui"; rm -rf "$b"; mkdir -p "$b" "$prefix/include/imgui/backends" "$prefix/lib"
  objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
           misc/cpp/imgui_stdlib.cpp backends/imgui_impl_opengl3.cpp backends/imgui_impl_sdl.cpp; do
    o="$b/$(basename "${f%.cpp}").o"
    run_logged imgui em++ -O2 $EH -std=c++17 -I"$src" -I"$src/backends" -I"$SDL_PREFIX/include/SDL2" \
      -DIMGUI_IMPL_OPENGL_ES3 -c "$src/$f" -o "$o"
    objs+=("$o")
  done
  run_logged imgui emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  cp "$src"/*.h "$prefix/include/imgui/"
  cp "$src/misc/cpp/imgui_stdlib.h" "$prefix/include/imgui/"
  cp "$src"/backends/imgui_impl_opengl3*.h "$src/backends/imgui_impl_sdl.h" "$prefix/include/imgui/backends/"
  rm -rf "$b"
  stamp; step_done
fi
IMGUI_PREFIX=$prefix

# --- Recast/Detour ------------------------------------------------------------------------------------
V_RECAST=$(src_version recastnavigation sid)
case "$V_RECAST" in 1.6.0*) ;; *) echo "unstable's Recast/Detour is $V_RECAST now, not 1.6.0: check it builds, then update web.sh" >&2; exit 1 ;; esac
if ! lib recastnavigation "$V_RECAST"; then
  step "Recast/Detour $V_RECAST"
  src=$(fetch_source recastnavigation "$V_RECAST")
  em_cmake_lib recastnavigation "$src" "$prefix" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
  stamp; step_done
fi
RECAST_PREFIX=$prefix

# --- GoogleTest (Debian's source in /usr/src/googletest) ----------------------------------------------
if [ "$TESTS" = ON ] && ! lib googletest "$V_GTEST"; then
  step "GoogleTest $V_GTEST"
  em_cmake_lib googletest /usr/src/googletest "$prefix" -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON \
    -DBUILD_GMOCK=ON
  stamp; step_done
fi
GTEST_PREFIX="$CACHE/googletest-$V_GTEST"

echo "libraries ready in $CACHE ($(( $(date +%s) - T0 )) s so far)"

# --- the game -------------------------------------------------------------------------------------
step "configure"
: >"$BUILD/web-cmake.log"
run_logged cmake emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  -DBLASTARA_TESTS="$TESTS" -DBLASTARA_BENCH=OFF -DBLASTARA_WEB_NAMES="${WEB_NAMES:-0}" \
  -DBLASTARA_WEB_PREFIXES="$SDL_PREFIX;$MIXER_PREFIX;$BULLET_PREFIX;$FMT_PREFIX;$SQLITE_PREFIX;$IMGUI_PREFIX;$RECAST_PREFIX;$GTEST_PREFIX"
step_done
step "build"
targets=(blastara); [ "$TESTS" = ON ] && targets+=(blastara_tests)
if ! cmake --build "$BUILD" -j"$JOBS" --target "${targets[@]}"; then
  echo "building the web version failed" >&2; exit 1
fi
step_done
if [ -d "$ROOT/web" ]; then cp -r "$ROOT"/web/* "$BUILD/"; fi
for f in blastara.js blastara.wasm blastara.data; do
  [ -f "$BUILD/$f" ] || { echo "the build wrote no $BUILD/$f" >&2; exit 1; }
  printf '  %-16s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$BUILD/$f")" "$(gzip -9c "$BUILD/$f" | wc -c)"
done
echo "web build in $BUILD ($(( $(date +%s) - T0 )) s); serve it with: python3 -m http.server -d build-web 8000"
