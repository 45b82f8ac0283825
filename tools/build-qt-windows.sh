#!/usr/bin/env bash
# Cross-builds the parts of Qt 6.4.2 that Quibora uses (Core, Gui, Widgets, Network, Multimedia's
# audio, the Windows platform and schannel TLS plug-ins) for 64-bit Windows with mingw-w64's posix
# compilers, from Debian's source packages (Debian's patches applied), with Debian's own Qt 6.4.2
# as the host tools (moc, rcc, uic, qsb...).
#
# Everything lives outside the repository, in ${QB_QT_WINDOWS_CACHE:-~/.cache/quibora/qt-windows}:
#   src/     the unpacked source packages      build/   one build folder per package
#   prefix/  the installed Qt                   logs/    one log per stage
# Each finished stage leaves a stamp, so a second run redoes only what did not finish; once the
# whole prefix is complete the script says where it is and stops at once.
# Installs what it needs with apt-get (run as root). QB_QT_WINDOWS_JOBS overrides the job count.
set -euo pipefail

cache="${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}"
src="$cache/src"
build="$cache/build"
prefix="$cache/prefix"
logs="$cache/logs"
stamp="$prefix/quibora-qt-windows.stamp"
jobs="${QB_QT_WINDOWS_JOBS:-$(nproc)}"
qt_version=6.4.2
triple=x86_64-w64-mingw32
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

if [ -f "$stamp" ]; then
  echo "Qt $qt_version for Windows is already built in $prefix"
  exit 0
fi

mkdir -p "$src" "$build" "$prefix" "$logs"

began=$(date +%s)
timings=()

# Runs one stage with its output in logs/NAME.log. A build stage that finished leaves a stamp in the
# prefix (with its time) and is skipped from then on; deleting the prefix redoes the installs from
# the kept build folders. Stages given "always" are cheap checks that run every time.
stage() {
  local name="$1" fn="$2" mode="${3:-}" done_stamp="$prefix/quibora-stages/$1.done"
  local log="$logs/$1.log" start status seconds
  if [ "$mode" != always ] && [ -f "$done_stamp" ]; then
    timings+=("$name: $(cat "$done_stamp") s, in an earlier run")
    echo "== $name: already done"
    return 0
  fi
  echo "== $name (log: $log)"
  start=$(date +%s)
  # A subshell outside any condition, so that set -e holds inside the stage.
  set +e
  (
    set -e
    "$fn"
  ) >"$log" 2>&1
  status=$?
  set -e
  if [ $status -ne 0 ]; then
    echo "!! $name failed after $(($(date +%s) - start)) s; the end of $log:"
    tail -n 40 "$log"
    exit 1
  fi
  seconds=$(($(date +%s) - start))
  timings+=("$name: $seconds s")
  if [ "$mode" != always ]; then
    mkdir -p "${done_stamp%/*}"
    echo "$seconds" >"$done_stamp"
  fi
}

# --- Tools -------------------------------------------------------------------------------------

install_tools() {
  local wanted=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    cmake ninja-build perl python3 pkg-config dpkg-dev
    # The host half: the tools and CMake packages that the cross build runs and imports.
    qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-shader-baker
    qt6-multimedia-dev
  )
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
  # The cross build runs the host tools of exactly this Qt version.
  local host_version
  host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  case "$host_version" in
    "$qt_version"*) ;;
    *) echo "Debian's Qt is $host_version, not $qt_version"; return 1 ;;
  esac
}

# Source packages need deb-src entries; they mirror the Debian archive's deb entries, so no
# archive address is written down here.
enable_sources() {
  # shellcheck disable=SC2016 # apt's own placeholder, not the shell's
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    return 0
  fi
  local out=/etc/apt/sources.list.d/quibora-deb-src.sources list f
  : >"$out.tmp"
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ ! -f "$f" ] || [ "$f" = "$out" ] || ! grep -q debian-archive-keyring "$f"; then
      continue
    fi
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$out.tmp"
    echo >>"$out.tmp"
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    grep -E '^deb\s.*/debian(-security)?/?\s' "$list" | sed -E 's/^deb\s/deb-src /' \
      >>"${out%.sources}.list.tmp" || true
  done
  mv "$out.tmp" "$out"
  [ -f "${out%.sources}.list.tmp" ] && mv "${out%.sources}.list.tmp" "${out%.sources}.list"
  apt-get update
}

fetch_one() {
  local pkg="$1" dir
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-$qt_version*" | head -n1)
  if [ -n "$dir" ] && [ -f "$dir/.quibora-fetched" ]; then
    echo "$pkg: reusing $dir"
    return 0
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  (cd "$src" && apt-get source --only-source "$pkg")
  dir=$(find "$src" -maxdepth 1 -type d -name "$pkg-$qt_version*" | head -n1)
  if [ -z "$dir" ]; then
    echo "apt-get source $pkg did not give version $qt_version"
    return 1
  fi
  touch "$dir/.quibora-fetched"
}

fetch_sources() {
  enable_sources
  local pkg
  for pkg in qt6-base qt6-shadertools qt6-multimedia; do
    fetch_one "$pkg"
  done
}

source_dir() {
  find "$src" -maxdepth 1 -type d -name "$1-$qt_version*" | head -n1
}

# --- Cross toolchain ---------------------------------------------------------------------------

# Unlike the repository's cmake/mingw-w64.cmake, this links the compiler's runtime dynamically:
# each Qt DLL carrying its own static libstdc++ would not share exceptions or the allocator.
toolchain="$cache/mingw-w64-posix.cmake"

write_toolchain() {
  local wanted
  wanted=$(
    cat <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triple-gcc-posix)
set(CMAKE_CXX_COMPILER $triple-g++-posix)
set(CMAKE_RC_COMPILER $triple-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$triple)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
  )
  # Rewritten only when it changes, so existing build folders are not reconfigured.
  if [ ! -f "$toolchain" ] || [ "$(cat "$toolchain")" != "$wanted" ]; then
    printf '%s\n' "$wanted" >"$toolchain"
  fi
}

# --- qt6-base ----------------------------------------------------------------------------------

build_base() {
  local s b="$build/qt6-base"
  s=$(source_dir qt6-base)
  mkdir -p "$b"
  cd "$b"
  if [ ! -f configured.stamp ]; then
    rm -f CMakeCache.txt
    # Bundled third-party libraries: nothing of the build machine's may end up in the DLLs.
    # direct2d stays on: Gui builds its DirectWrite font engine only with it, and the Windows
    # platform plug-in needs that. direct2d1_1 only adds a second platform plug-in.
    # tabletevent would need the wintab headers, which Debian's tarball leaves out.
    "$s/configure" -prefix "$prefix" -release -shared \
      -qt-host-path /usr \
      -nomake tests -nomake examples \
      -no-pkg-config -no-opengl -no-dbus -no-icu -no-openssl -schannel \
      -qt-zlib -qt-pcre -qt-freetype -qt-harfbuzz -qt-libpng -qt-libjpeg \
      -no-zstd -no-feature-brotli -no-feature-gssapi -no-feature-libproxy \
      -no-feature-sql -no-feature-xml -no-feature-printsupport -no-feature-vulkan \
      -no-feature-testlib -no-feature-tuiotouch \
      -no-feature-direct2d1_1 -no-feature-tabletevent \
      -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
    touch configured.stamp
  fi
  cmake --build . --parallel "$jobs"
  cmake --install .
}

# --- Further modules, built against the new prefix ---------------------------------------------

# Configures (once) and builds and installs one module from its source package.
build_module() {
  local pkg="$1" s b="$build/$1"
  shift
  s=$(source_dir "$pkg")
  mkdir -p "$b"
  cd "$b"
  if [ ! -f configured.stamp ]; then
    rm -f CMakeCache.txt
    # Qt's own toolchain file adds the prefix to the search roots, and loads ours.
    cmake -G Ninja -S "$s" -B . \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
      -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF "$@"
    touch configured.stamp
  fi
  cmake --build . --parallel "$jobs"
  cmake --install .
}

# The shader tools library, which Multimedia's build asks for; the shaders themselves are baked by
# Debian's host qsb.
build_shadertools() {
  build_module qt6-shadertools
}

# Multimedia's sources name some headers in another case than their files have (<Mferror.h> for
# mingw-w64's mferror.h, "QUrl.h" for qurl.h), which only a case-insensitive file system forgives.
# A folder of links under the included names, searched last, bridges that.
make_header_links() {
  local dir="$1" s="$2" name actual d
  local search=("/usr/$triple/include" "$prefix"/include/Qt{Core,Gui,Widgets,Network})
  mkdir -p "$dir"
  grep -rhoE '#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$s/src" |
    sed -E 's/.*[<"]([^>"]+)[>"]/\1/' | grep -v / | sort -u |
    while read -r name; do
      actual=""
      for d in "${search[@]}"; do
        if [ -e "$d/$name" ]; then
          actual=""
          break
        fi
        if [ -z "$actual" ]; then
          actual=$(find "$d" -maxdepth 1 -iname "$name" | head -n1)
        fi
      done
      if [ -n "$actual" ]; then ln -sfn "$actual" "$dir/$name"; fi
    done
  ls -l "$dir"
}

build_multimedia() {
  local s lib="/usr/$triple/lib" links="$build/mingw-header-links"
  s=$(source_dir qt6-multimedia)
  # QSystemLibrary appends ".dll" itself, so "Mfplat.dll" never loads, and then every QAudioSink
  # whose format differs from the device's mix format fails to open ("Failed to set up
  # resampler"; fixed upstream in 6.4.3).
  sed -i 's/m_mfplat(QStringLiteral("Mfplat.dll"))/m_mfplat(QStringLiteral("Mfplat"))/' \
    "$s/src/multimedia/windows/qwindowsmediafoundation_p.h"
  make_header_links "$links" "$s"
  # FindWMF looks for Mf, Mfplat... by those names, and mingw-w64's libraries are all lower case,
  # which only a case-insensitive file system forgives.
  # Quibora needs audio output only: spatial audio and FFmpeg stay out.
  build_module qt6-multimedia \
    -DCMAKE_CXX_FLAGS="-idirafter $links" -DCMAKE_C_FLAGS="-idirafter $links" \
    -DWMF_MF_LIBRARY="$lib/libmf.a" -DWMF_MFUUID_LIBRARY="$lib/libmfuuid.a" \
    -DWMF_MFPLAT_LIBRARY="$lib/libmfplat.a" -DWMF_MFCORE_LIBRARY="$lib/libmfcore.a" \
    -DWMF_PROPSYS_LIBRARY="$lib/libpropsys.a" \
    -DFEATURE_spatialaudio=OFF -DFEATURE_spatialaudio_quick3d=OFF -DINPUT_ffmpeg=no
}

# --- Main --------------------------------------------------------------------------------------

stage tools install_tools always
stage sources fetch_sources always
write_toolchain
stage qt6-base build_base
stage qt6-shadertools build_shadertools
stage qt6-multimedia build_multimedia

date -u +'%Y-%m-%dT%H:%M:%SZ' >"$stamp"
printf '%s\n' "${timings[@]}" >>"$stamp"
echo "Qt $qt_version for Windows is built in $prefix"
printf '%s\n' "${timings[@]}"
echo "total: $(($(date +%s) - began)) s"
