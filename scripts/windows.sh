# Shared by scripts/windows-deps, scripts/test-windows and scripts/package --windows:
# the MinGW cross compiler, and the libraries for Windows built from Debian's own source
# packages (the versions this machine has for Linux) into a cache outside the checkout,
# ~/.cache/quaverly/mingw-<versions>/, which is reused while the versions match.
#
# The sources come through `apt-get source` with a deb-src list of our own, written
# under the cache from the Debian mirrors this machine already uses; the system's apt
# configuration is left alone.

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

windows_triplet=x86_64-w64-mingw32
windows_toolchain="$quaverly_root/cmake/MinGW-w64-x86_64.cmake"
windows_cache="${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/quaverly"
# Raised by hand when a build option below changes, so that old caches are not reused.
windows_recipe=1

windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64 nsis zip
                  xvfb xauth fonts-dejavu-core "${build_packages[@]}" libgtest-dev)

stage() { echo "== $*"; }

now() { date +%s; }

# The Debian version of an installed package, without epoch.
installed_version() {
  dpkg-query -W -f='${Version}' "$1" | sed 's/^[0-9]*://'
}

upstream_version() { installed_version "$1" | sed 's/+dfsg.*//; s/-[^-]*$//'; }

# One deb-src line for each Debian mirror the machine's own lists name (both the
# one-line and the deb822 form), so the sources come from where its packages come from.
write_deb_src_list() {
  local out="$1" file
  : >"$out"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" | grep -E '/debian(-security)?/? ' >>"$out" || true
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris ~ /\/debian(-security)?\/?( |$)/) {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            printf "deb-src %s%s %s %s\n", (key != "" ? "[signed-by=" key "] " : ""), u[i], s[j], comps
        }
        types = uris = suites = comps = key = ""
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      { v = $0; sub(/^[^:]*:[[:space:]]*/, "", v) }
      /^Types:/ { types = v } /^URIs:/ { uris = v } /^Suites:/ { suites = v }
      /^Components:/ { comps = v } /^Signed-By:/ { key = v }
      END { flush() }' "$file" >>"$out"
  done
  if ! [ -s "$out" ]; then
    echo "No Debian mirror found in /etc/apt to fetch source packages from." >&2
    return 1
  fi
}

# apt-get with only our own lists and state, so the system's configuration stays as it is.
own_apt() {
  local apt="$windows_cache/apt"
  apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" \
    -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1 "$@"
}

# Unpacks Debian's source package NAME at VERSION into DIR (patched as Debian builds it).
fetch_source() {
  local name="$1" version="$2" dir="$3"
  local apt="$windows_cache/apt"
  if ! [ -f "$apt/updated" ]; then
    mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
    write_deb_src_list "$apt/sources.list"
    own_apt update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; return 1; }
    touch "$apt/updated"
  fi
  mkdir -p "$dir"
  if ! (cd "$dir" && own_apt source "$name=$version") >"$dir/fetch.log" 2>&1; then
    # Lists from an earlier day may name files the mirror no longer has: once more, anew.
    own_apt update >"$apt/update.log" 2>&1 || { cat "$apt/update.log" >&2; return 1; }
    (cd "$dir" && own_apt source "$name=$version") >"$dir/fetch.log" 2>&1 ||
      { cat "$dir/fetch.log" >&2; return 1; }
  fi
}

# Runs a dependency's build, its output in a log that is shown when it fails.
logged() {
  local log="$1"; shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "Failed: $* (whole log: $log)" >&2
    return 1
  fi
}

cross_cmake() {
  local source="$1" build="$2"; shift 2
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_PREFIX_PATH="$windows_prefix" \
    -DCMAKE_INSTALL_PREFIX="$windows_prefix" "$@" &&
    cmake --build "$build" && cmake --install "$build"
}

build_taglib() {
  local work="$1/taglib"
  fetch_source taglib "$(installed_version libtag1-dev)" "$work" || return 1
  # Debian's patch includes utf8-cpp as a system package names it; the headers that
  # come bundled in the source serve under that name.
  local source
  source="$(echo "$work"/taglib-*/)"
  mkdir -p "$work/include" && ln -sfn "$source/3rdparty/utf8-cpp" "$work/include/utf8" &&
  cross_cmake "$source" "$work/build" -DCMAKE_CXX_FLAGS="-I$work/include" -DBUILD_SHARED_LIBS=ON \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF -DWITH_ZLIB=ON
}

build_utf8proc() {
  local work="$1/utf8proc"
  fetch_source utf8proc "$(installed_version libutf8proc-dev)" "$work" &&
  cross_cmake "$(echo "$work"/utf8proc-*/)" "$work/build" -DBUILD_SHARED_LIBS=ON \
    -DUTF8PROC_ENABLE_TESTING=OFF
}

build_xxhash() {
  local work="$1/xxhash"
  fetch_source xxhash "$(installed_version libxxhash-dev)" "$work" &&
  cross_cmake "$(echo "$work"/xxhash-*/)cmake_unofficial" "$work/build" \
    -DBUILD_SHARED_LIBS=OFF -DXXHASH_BUILD_XXHSUM=OFF
}

# libdeflate builds with its own Makefile; the static library and a pkg-config file of
# the same form as Debian's are put in place by hand.
build_libdeflate() {
  local work="$1/libdeflate" source
  fetch_source libdeflate "$(installed_version libdeflate-dev)" "$work" || return 1
  source="$(echo "$work"/libdeflate-*/)"
  make -C "$source" -j "$(nproc)" CC="$windows_triplet-gcc-posix" AR="$windows_triplet-ar" \
    libdeflatestatic.lib || return 1
  mkdir -p "$windows_prefix/include" "$windows_prefix/lib/pkgconfig" &&
    cp "$source/libdeflate.h" "$windows_prefix/include/" &&
    cp "$source/libdeflatestatic.lib" "$windows_prefix/lib/libdeflate.a" &&
    sed -e "s|@PREFIX@|$windows_prefix|; s|@INCDIR@|\${prefix}/include|" \
      -e "s|@LIBDIR@|\${prefix}/lib|; s|@VERSION@|$(upstream_version libdeflate-dev)|" \
      "$source/libdeflate.pc.in" >"$windows_prefix/lib/pkgconfig/libdeflate.pc"
}

build_googletest() {
  cross_cmake /usr/src/googletest "$1/googletest/build" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_force_shared_crt=ON
}

# Core, Gui, Widgets and Test with the windows platform plugin, and nothing else; the
# host's own moc, rcc and uic (of the same version) do the code generation.
build_qtbase() {
  local work="$1/qtbase"
  fetch_source qt6-base "$(installed_version qt6-base-dev)" "$work" &&
  cross_cmake "$(echo "$work"/qt6-base-*/)" "$work/build" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_WITH_PCH=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_direct2d=ON \
    -DFEATURE_testlib=ON -DFEATURE_widgets=ON
}

# Sets windows_prefix to the cache folder for these versions, building what it lacks.
# Each library has its own stamp, so an interrupted build goes on where it stopped.
windows_deps() {
  ensure_packages "${windows_packages[@]}"
  local versions
  versions="gcc$(upstream_version g++-mingw-w64-x86-64-posix)-qt$(upstream_version qt6-base-dev)"
  versions+="-taglib$(upstream_version libtag1-dev)-utf8proc$(upstream_version libutf8proc-dev)"
  versions+="-xxhash$(upstream_version libxxhash-dev)-deflate$(upstream_version libdeflate-dev)"
  versions+="-gtest$(upstream_version libgtest-dev)"
  versions+="-r$windows_recipe"
  windows_prefix="$windows_cache/mingw-$versions"
  local work="$windows_cache/work" name started
  mkdir -p "$windows_prefix/stamps"
  for name in taglib utf8proc xxhash libdeflate googletest qtbase; do
    if [ -f "$windows_prefix/stamps/$name" ]; then
      continue
    fi
    stage "Building $name for Windows into $windows_prefix (log: $work/$name.log)"
    started=$(now)
    rm -rf "$work/$name"
    mkdir -p "$work"
    logged "$work/$name.log" "build_$name" "$work"
    touch "$windows_prefix/stamps/$name"
    echo "   $name built in $(($(now) - started)) s"
  done
  rm -rf "$work"
  # Libraries of other versions are of no further use.
  find "$windows_cache" -mindepth 1 -maxdepth 1 -name 'mingw-*' ! -path "$windows_prefix" \
    -exec rm -rf {} +
  stage "Windows libraries: $windows_prefix"
}

# Configures BUILD for Windows against windows_prefix; further arguments go to cmake.
# Programs for Windows are run under wine64 (through scripts/wine-run): by ctest, and by
# the tests' discovery.
windows_configure() {
  local build="$1"; shift
  # A build made against the libraries of other versions starts afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qF "$windows_prefix" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  mkdir -p "$build"
  PKG_CONFIG_LIBDIR="$windows_prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
    cmake -S "$quaverly_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_PREFIX_PATH="$windows_prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$quaverly_root/scripts/wine-run;$(windows_wine)" "$@" \
    >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; return 1; }
}

# Debian's wine64 package puts its loader outside PATH.
windows_wine() {
  command -v wine64 || echo /usr/lib/wine/wine64
}

# Starts wine in a new, temporary WINEPREFIX (removed by windows_wine_stop), quietly,
# with the DLLs of windows_prefix and of the compiler on its path.
windows_wine_start() {
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/quaverly-wine.XXXXXX")"
  export WINEPREFIX WINEDEBUG=-all WINEARCH=win64
  # No Mono and no Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPATH="$(windows_dll_path)"
  export WINEPATH
  "$(windows_wine)" wineboot --init >"$WINEPREFIX.boot.log" 2>&1 ||
    { cat "$WINEPREFIX.boot.log" >&2; return 1; }
  # wineboot returns before the prefix is whole; the server's end says it is.
  "$(dirname "$(windows_wine)")/wineserver" -w
}

windows_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  "$(dirname "$(windows_wine)")/wineserver" -k 2>/dev/null || true
  if mountpoint -q "$WINEPREFIX.small-volume" 2>/dev/null; then
    umount "$WINEPREFIX.small-volume" || return 1  # never remove what lies beneath
  fi
  rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log" "$WINEPREFIX.small-volume"
}

# A small volume for the tests of a full disk: a tmpfs of 4 MiB as wine's drive Q:,
# named to the tests by QUAVERLY_SMALL_VOLUME. Mounting needs root; without it those
# tests are skipped and say so.
windows_small_volume() {
  local mount="$WINEPREFIX.small-volume"
  mkdir -p "$mount"
  if mount -t tmpfs -o size=4m,mode=0700 quaverly-small-volume "$mount" 2>/dev/null; then
    ln -sfn "$mount" "$WINEPREFIX/dosdevices/q:"
    export QUAVERLY_SMALL_VOLUME='Q:\'
    echo "   a small volume of 4 MiB is drive Q: (a tmpfs at $mount)"
  else
    echo "   no small volume (mounting one needs root): the tests of a full disk are skipped"
  fi
}

# Every DLL that the given programs and DLLs load, found in the folders of
# windows_dll_path (those of Windows itself are not there, and stay out), one a line.
windows_runtime_dlls() {
  local IFS=';' folders=() folder
  read -r -a folders <<<"$(windows_dll_path)"
  local -A seen=()
  local queue=("$@") file name found
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r name; do
      [ -n "$name" ] && [ -z "${seen[${name,,}]:-}" ] || continue
      seen[${name,,}]=1
      for folder in "${folders[@]}"; do
        found="$folder/$name"
        if [ -f "$found" ]; then
          echo "$found"
          queue+=("$found")
          break
        fi
      done
    done < <("$windows_triplet-objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  done
}

# The folders whose DLLs a program built against windows_prefix needs, as WINEPATH takes them.
windows_dll_path() {
  local gcc_dir
  gcc_dir="$(dirname "$("$windows_triplet-g++-posix" -print-libgcc-file-name)")"
  echo "$windows_prefix/bin;$gcc_dir;/usr/$windows_triplet/lib"
}
