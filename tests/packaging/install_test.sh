#!/usr/bin/env bash
# Installs the build into a throwaway prefix and checks what a desktop needs of it: the program, its
# icon, its manual page, and a desktop entry that opens .rdp files and tessaravund: links.
# Usage: install_test.sh BUILD_FOLDER
set -euo pipefail

build=$1
stage=$(mktemp -d /tmp/zerb-XXXXXX)
trap 'rm -rf "$stage"' EXIT
prefix=$stage/usr
share=$prefix/share
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Not staged, as a user installs it.
XDG_DATA_DIRS=$share cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tessaravund share/man/man1/tessaravund.1 share/applications/tessaravund.desktop \
  share/mime/packages/tessaravund.xml share/icons/hicolor/scalable/apps/tessaravund.svg; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
[ "$failures" = 0 ] || exit 1

"$prefix/bin/tessaravund" --version | grep -qx 'tessaravund [0-9.]*' ||
  fail "the installed program does not tell its version"

entry=$share/applications/tessaravund.desktop
if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
  fail "desktop-file-validate: $report"
fi
mimeTypes=$(sed -n 's/^MimeType=//p' "$entry")
for type in application/x-rdp x-scheme-handler/tessaravund; do
  [[ ";$mimeTypes" == *";$type;"* ]] || fail "the desktop entry does not take $type"
done
[ "$(sed -n 's/^Icon=//p' "$entry")" = tessaravund ] || fail "the desktop entry names another icon"
sed -n 's/^Exec=//p' "$entry" | grep -q '%[uU]' || fail "the desktop entry is given no file or link"

# The databases that desktops read, which the install refreshes, here from our definitions alone.
grep -qsx 'application/x-rdp:\*\.rdp' <(cut -d: -f2- "$share/mime/globs2") ||
  fail "after the install, .rdp files have no type"
for type in application/x-rdp x-scheme-handler/tessaravund; do
  grep -qsx "$type=tessaravund.desktop;" "$share/applications/mimeinfo.cache" ||
    fail "after the install, nothing opens $type"
done

# man prints the formatter's warnings on standard error.
if ! warnings=$(MANWIDTH=80 man --warnings -l "$share/man/man1/tessaravund.1" 2>&1 >/dev/null) ||
  [ -n "$warnings" ]; then
  fail "the manual page has faults: $warnings"
fi

[ "$failures" = 0 ]
