#!/usr/bin/env bash
# Makes the Windows installer from the program's folder (as packed in the zip):
#   make-installer.sh STAGE OUT VERSION VERSION_TEXT APP_ID
# VERSION is numeric (1.2.3), VERSION_TEXT what the user sees (1.2.3+build). The uninstaller
# removes the folder's top-level entries, listed here from STAGE. The uninstaller and the installer
# go through tools/sign-windows.sh, which signs only where a certificate is configured (the
# program's own files are signed when the folder is packed). QB_NSIS_COMPRESSOR (zlib, bzip2)
# trades the size for a quicker build, for tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
stage="$(cd "$1" && pwd)" out="$2" version="$3" version_text="$4" app_id="$5"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
  echo '!macro QB_REMOVE_PROGRAM_FILES'
  for entry in "$stage"/*; do
    name="$(basename "$entry")"
    if [ -d "$entry" ]; then
      echo "  RMDir /r \"\$INSTDIR\\$name\""
    else
      echo "  Delete \"\$INSTDIR\\$name\""
    fi
  done
  echo '!macroend'
} >"$work/files.nsh"

sign="$root/tools/sign-windows.sh"
mkdir -p "$(dirname "$out")"
compressor=()
[ -n "${QB_NSIS_COMPRESSOR:-}" ] && compressor=("-DQB_COMPRESSOR=$QB_NSIS_COMPRESSOR")
makensis -V2 -INPUTCHARSET UTF8 "${compressor[@]}" \
  "-DQB_STAGE=$stage" "-DQB_FILES=$work/files.nsh" "-DQB_OUT=$(realpath -m "$out")" \
  "-DQB_VERSION=$version" "-DQB_VERSION_TEXT=$version_text" "-DQB_APP_ID=$app_id" \
  "-DQB_ICON=$root/host/windows/resources/app_icon.ico" "-DQB_SIGN=$sign" \
  "$here/quibora.nsi"
