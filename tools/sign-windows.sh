#!/usr/bin/env bash
# Signs a Windows executable (or DLL) in place with Authenticode through osslsigncode, where a
# certificate is configured; otherwise leaves it as it is and says so once per file.
#   QB_SIGN_PKCS12         the certificate and its key, a .p12/.pfx file
#   QB_SIGN_PASSWORD_FILE  optional: a file holding the .p12's password
#   QB_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping service, so that the signature
#                          outlives the certificate
# packaging/windows/make-installer.sh calls it for quibora.exe, data/app.so, the uninstaller and
# the installer. `osslsigncode verify FILE` shows the result.
set -euo pipefail

file="$1"
if [ -z "${QB_SIGN_PKCS12:-}" ]; then
  echo "not signed (no QB_SIGN_PKCS12): $(basename "$file")" >&2
  exit 0
fi
args=(sign -pkcs12 "$QB_SIGN_PKCS12" -n Quibora -h sha256)
[ -n "${QB_SIGN_PASSWORD_FILE:-}" ] && args+=(-readpass "$QB_SIGN_PASSWORD_FILE")
[ -n "${QB_SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$QB_SIGN_TIMESTAMP_URL")
osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >&2
mv -f "$file.signed" "$file"
