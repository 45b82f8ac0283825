#!/usr/bin/env bash
# Builds the Debian package from an optimised build of the program alone (no tests, no tools) in
# build/package, with Debian's compiler and hardening flags, and prints the package's path:
#   build/package/quibora_<version>_<architecture>.deb
# Installs what is missing first (tools/install-deps.sh --package).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh --package >&2

# Debian's flags: optimisation, fortified functions, stack protector, read-only relocations and
# immediate binding. CMake does not read CPPFLAGS, so the preprocessor's go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# The package's files are stripped (CPACK_STRIP_FILES) and no debug package is made, so the
# debug information of -g would be built only to be thrown away: a quarter of the compile time.
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) -g0"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -g0"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

build=build/package
# The flags are read when a build folder is first configured: start afresh when they changed.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$CXXFLAGS" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
# Batched compiling: this build is always a whole one.
cmake -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DQB_TESTS=OFF -DQB_BENCHMARKS=OFF \
  -DQB_SYSTEM_ICON_FONT=ON -DQB_UNITY=ON >/dev/null
nice ninja -C "$build" -j "${QB_JOBS:-2}" >&2
rm -f "$build"/quibora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/quibora_*.deb
