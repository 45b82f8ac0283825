#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with mingw-w64's posix compilers and from Debian's source
# packages (Debian's patches applied):
# - the parts of Qt 6.4.2 that Quibora uses (Core, Gui, Widgets, Network, Multimedia's audio, the
#   Windows platform and schannel TLS plug-ins), with Debian's own Qt 6.4.2 as the host tools
#   (moc, rcc, uic, qsb...);
# - libsndfile as one DLL, bin/libsndfile-1.dll, with the Ogg Vorbis, FLAC and Opus codecs
#   (libogg, libvorbis, flac and opus built as static libraries inside it) and without MPEG. A
#   consumer finds it as "sndfile" with PKG_CONFIG_LIBDIR=<prefix>/lib/pkgconfig, or as CMake's
#   SndFile package (SndFile::sndfile).
#
# Everything lives outside the repository, in ${QB_QT_WINDOWS_CACHE:-~/.cache/quibora/qt-windows}:
#   src/     the unpacked source packages      build/   one build folder per package
#   prefix/  the installed Qt and libraries     logs/    one log per stage
# Each finished stage leaves a stamp, so a second run redoes only what did not finish, and a prefix
# made before a stage was added gets just that stage; once every stage is done the script says
# where the prefix is and stops at once.
# On 2 busy cores at nice 19 the stages took: qt6-base 71 min, qt6-shadertools 5 min,
# qt6-multimedia 1 min; libogg 10 s, libvorbis 14 s, flac 81 s, opus 39 s, libsndfile 86 s.
# Installs what it needs with apt-get (run as root). QB_QT_WINDOWS_JOBS overrides the job count.
set -euo pipefail

cache="${QB_QT_WINDOWS_CACHE:-$HOME/.cache/quibora/qt-windows}"
src="$cache/src"
build="$cache/build"
prefix="$cache/prefix"
logs="$cache/logs"
stamp="$prefix/quibora-qt-windows.stamp"
stamps="$prefix/quibora-stages"
jobs="${QB_QT_WINDOWS_JOBS:-$(nproc)}"
qt_version=6.4.2
triple=x86_64-w64-mingw32
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

# The build stages in order as NAME:FUNCTION, each named after the source package it builds.
build_stages=(
  qt6-base:build_base
  qt6-base-fixes:build_base_fixes
  qt6-shadertools:build_shadertools
  qt6-multimedia:build_multimedia
  libogg:build_ogg
  libvorbis:build_vorbis
  flac:build_flac
  opus:build_opus
  libsndfile:build_sndfile
)

# The upstream version that each source package must have; its unpacked folder starts with
# PACKAGE-VERSION.
declare -A source_versions=(
  [qt6-base]=$qt_version [qt6-shadertools]=$qt_version [qt6-multimedia]=$qt_version
  [libogg]=1.3.5 [libvorbis]=1.3.7 [flac]=1.4.2 [opus]=1.3.1 [libsndfile]=1.2.0
)

# A stage that rebuilds a package after a fix of ours: its package, where that is not its name.
declare -A stage_packages=([qt6-base-fixes]=qt6-base)

package_of() {
  echo "${stage_packages[$1]:-$1}"
}

stage_done() {
  [ -f "$stamps/$1.done" ]
}

all_stages_done() {
  local entry
  for entry in "${build_stages[@]}"; do
    stage_done "${entry%%:*}" || return 1
  done
}

if all_stages_done; then
  echo "Qt $qt_version and libsndfile for Windows are already built in $prefix"
  exit 0
fi
# The whole-prefix stamp vouches for every stage, so it goes until they are all done again.
rm -f "$stamp"

mkdir -p "$src" "$build" "$prefix" "$logs"

began=$(date +%s)
timings=()

# Runs one stage with its output in logs/NAME.log. A build stage that finished leaves a stamp in the
# prefix (with its time) and is skipped from then on; deleting the prefix redoes the installs from
# the kept build folders. Stages given "always" are cheap checks that run every time.
stage() {
  local name="$1" fn="$2" mode="${3:-}" done_stamp="$stamps/$1.done"
  local log="$logs/$1.log" start status seconds
  if [ "$mode" != always ] && stage_done "$name"; then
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
    cmake ninja-build perl python3 pkg-config dpkg-dev patch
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
  local pkg="$1" version="${source_versions[$1]}" dir
  dir=$(source_dir "$pkg")
  if [ -n "$dir" ] && [ -f "$dir/.quibora-fetched" ]; then
    echo "$pkg: reusing $dir"
    return 0
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  (cd "$src" && apt-get source --only-source "$pkg")
  dir=$(source_dir "$pkg")
  if [ -z "$dir" ]; then
    echo "apt-get source $pkg did not give version $version"
    return 1
  fi
  touch "$dir/.quibora-fetched"
}

# Only the packages of unfinished stages: a finished prefix needs no sources.
fetch_sources() {
  enable_sources
  local entry
  for entry in "${build_stages[@]}"; do
    stage_done "${entry%%:*}" || fetch_one "$(package_of "${entry%%:*}")"
  done
}

source_dir() {
  find "$src" -maxdepth 1 -type d -name "$1-${source_versions[$1]}*" | head -n1
}

# --- Cross toolchain ---------------------------------------------------------------------------

# Written here rather than taken from the checkout, so that a cached build never changes with it.
# The compiler's runtime is linked dynamically: each Qt DLL carrying its own static libstdc++
# would not share exceptions or the allocator.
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

# --- Our fixes of upstream bugs ----------------------------------------------------------------

patches="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/qt-windows-patches"

# Applies tools/qt-windows-patches/PACKAGE-*.patch to the unpacked source, each once: a patch
# that applies in reverse is already in.
apply_patches() {
  local s p
  s=$(source_dir "$1")
  for p in "$patches/$1"-*.patch; do
    [ -f "$p" ] || continue
    if patch -d "$s" -p1 -R --dry-run -s -f <"$p" >/dev/null 2>&1; then
      echo "${p##*/}: already applied"
    else
      echo "${p##*/}: applying"
      patch -d "$s" -p1 -N -s <"$p"
    fi
  done
}

# --- qt6-base ----------------------------------------------------------------------------------

build_base() {
  local s b="$build/qt6-base"
  apply_patches qt6-base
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

# A prefix built before a fix gets it by an incremental rebuild (a fresh build has it already).
# The fixes: qt6-base-outline-metrics.patch, Qt's GDI font engine reading the outline metrics of a
# font that has none (a bitmap-only colour font, as Wine offers the Linux emoji font) and
# crashing on the garbage; fixed by treating such a font as a plain GDI font.
build_base_fixes() {
  apply_patches qt6-base
  cd "$build/qt6-base"
  cmake --build . --parallel "$jobs"
  cmake --install .
}

# --- Further modules, built against the new prefix ---------------------------------------------

# Configures a source package once with the given CMake arguments (the toolchain among them),
# then builds and installs it into the prefix.
cmake_package() {
  local pkg="$1" s b="$build/$1"
  shift
  s=$(source_dir "$pkg")
  mkdir -p "$b"
  cd "$b"
  if [ ! -f configured.stamp ]; then
    rm -f CMakeCache.txt
    cmake -G Ninja -S "$s" -B . -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release "$@"
    touch configured.stamp
  fi
  cmake --build . --parallel "$jobs"
  cmake --install .
}

# One Qt module. Qt's own toolchain file adds the prefix to the search roots, and loads ours.
build_module() {
  local pkg="$1"
  shift
  cmake_package "$pkg" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF "$@"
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

# --- libsndfile and its codecs -----------------------------------------------------------------

# Configures (once), builds and installs one of the plain CMake libraries. The toolchain confines
# find_package and find_library to mingw-w64's root; a staging prefix is exempt from that, so the
# prefix (staging and install prefix at once) is searched too. pkg-config may answer only from the
# prefix, never with the build machine's libraries.
build_library() {
  local pkg="$1"
  shift
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
  cmake_package "$pkg" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_STAGING_PREFIX="$prefix" \
    -DBUILD_TESTING=OFF "$@"
}

# The codecs are static, linked into the one libsndfile DLL so that only it ships; its export list
# keeps their symbols out of the DLL's interface.
build_ogg() {
  build_library libogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF
}

build_vorbis() {
  build_library libvorbis -DBUILD_SHARED_LIBS=OFF
}

# Stack protection and fortified sources would need mingw-w64's libssp, one more DLL to ship.
build_flac() {
  build_library flac -DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}

# The release tarball leaves out opus_buildtype.cmake, which only picks a default build type; the
# command line gives one, so an empty file does.
build_opus() {
  local s
  s=$(source_dir opus)
  [ -f "$s/opus_buildtype.cmake" ] || echo '# The build type comes from the command line.' \
    >"$s/opus_buildtype.cmake"
  build_library opus -DBUILD_SHARED_LIBS=OFF -DOPUS_BUILD_PROGRAMS=OFF -DOPUS_STACK_PROTECTOR=OFF
}

# libsndfile's own find modules leave out FLAC__NO_DLL, which a static libFLAC needs, so the
# codecs' CMake packages are preferred. Without all of them it quietly builds with no Ogg at all,
# hence the check of its configuration. Its documents install unconditionally: into the build
# folder, out of the prefix.
build_sndfile() {
  local b="$build/libsndfile"
  build_library libsndfile -DBUILD_SHARED_LIBS=ON -DENABLE_COMPATIBLE_LIBSNDFILE_NAME=ON \
    -DCMAKE_FIND_PACKAGE_PREFER_CONFIG=ON -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DENABLE_CPACK=OFF -DBUILD_REGTEST=OFF \
    -DCMAKE_INSTALL_DOCDIR="$b/unused-docs"
  grep -qx '#define HAVE_EXTERNAL_XIPH_LIBS 1' "$b/src/config.h" || {
    echo "libsndfile was configured without Ogg Vorbis, FLAC and Opus"
    return 1
  }
}

# --- Main --------------------------------------------------------------------------------------

stage tools install_tools always
stage sources fetch_sources always
write_toolchain
for entry in "${build_stages[@]}"; do
  stage "${entry%%:*}" "${entry#*:}"
done

date -u +'%Y-%m-%dT%H:%M:%SZ' >"$stamp"
printf '%s\n' "${timings[@]}" >>"$stamp"
echo "Qt $qt_version and libsndfile for Windows are built in $prefix"
printf '%s\n' "${timings[@]}"
echo "total: $(($(date +%s) - began)) s"
