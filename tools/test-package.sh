#!/usr/bin/env bash
# Builds the Debian package (tools/package.sh), checks it with lintian (any error fails; the
# warnings are printed), unpacks it into a scratch root and starts the program from there under
# Xvfb (tests/e2e/test_install.py). The last line printed is "N passed, N failed".
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
passed=0
failed=0
result() { if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }

began=$(date +%s)
if ! deb=$(tools/package.sh | tail -1) || [ ! -f "$deb" ]; then
  echo "package build failed"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "package built in $(($(date +%s) - began)) s: $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends

# lintian's tags of kind E fail the step; W and I are shown for the reader.
lintian --info --no-tag-display-limit "$deb" >build/package/lintian.log 2>&1
cat build/package/lintian.log
! grep -q '^E: ' build/package/lintian.log
result $?

scratch=$(mktemp -d /tmp/qb-deb.XXXXXX)
dpkg -x "$deb" "$scratch"
# The package's icon font is a relative link into the font package, a dependency: the scratch
# root gets that file from this system.
font=/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
mkdir -p "$scratch$(dirname "$font")" && ln -s "$font" "$scratch$font"
QB_INSTALL_ROOT="$scratch" QB_BIN_DIR="$root/build/package/bin" python3 tests/e2e/test_install.py
result $?
rm -rf "$scratch"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
