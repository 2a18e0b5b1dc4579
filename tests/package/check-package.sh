#!/usr/bin/env bash
# Builds Crumble's Debian package in a configured, built tree and checks what it holds:
#   tests/package/check-package.sh BUILD_DIR
# The tree must be configured with -DCMAKE_INSTALL_PREFIX=/usr (the path baked into the program).
# Checks: the program, its data, the desktop entry, the icon (a 256x256 PNG) and the manual page sit
# in their standard places; the control fields are filled and the libraries are declared; the program
# in the package looks for its data where the package puts it. Installs nothing.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}
build=$(cd "$build" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
problem() { echo "check-package: $*" >&2; fail=1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/out/crumble_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { problem "cpack made no crumble_*.deb"; cat "$work/cpack.log" >&2; exit 1; }
echo "check-package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for path in /usr/bin/crumble /usr/share/applications/crumble.desktop \
  /usr/share/icons/hicolor/256x256/apps/crumble.png /usr/share/man/man6/crumble.6.gz \
  /usr/share/crumble/data/settings.json /usr/share/crumble/data/tuning.json \
  /usr/share/crumble/data/looks.json /usr/share/crumble/data/arenas/hex.json; do
  grep -qx "$path" "$work/files" || problem "the package lacks $path"
done
src=$(cd "$(dirname "$0")/../.." && pwd)
(cd "$src/data" && find . -type f | sed 's|^\./|/usr/share/crumble/data/|' | sort) >"$work/want-data"
grep '^/usr/share/crumble/data/.*[^/]$' "$work/files" | sort >"$work/have-data"
diff -u "$work/want-data" "$work/have-data" >&2 || problem "the packaged data differs from data/"
if grep -v '^/usr/' "$work/files" | grep -qv '^/$'; then problem "files outside /usr: $(grep -v '^/usr/' "$work/files" | grep -v '^/$' | head -3)"; fi

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
for field in Package Version Architecture Maintainer Section Description Depends; do
  grep -q "^$field: ." "$work/control/control" || problem "the control file lacks $field"
done
grep -q '^Section: games$' "$work/control/control" || problem "the section is not games"
grep '^Depends:' "$work/control/control" | grep -q 'libsqlite3' || problem "Depends does not declare libsqlite3"
grep '^Depends:' "$work/control/control" | grep -q 'fonts-dejavu-core' || problem "Depends does not declare the font"

# A PNG's signature, then the IHDR chunk: width and height as 32-bit big-endian numbers.
icon="$work/root/usr/share/icons/hicolor/256x256/apps/crumble.png"
[ "$(od -An -tx1 -N24 "$icon" | tr -d ' \n')" = "89504e470d0a1a0a0000000d494844520000010000000100" ] ||
  problem "the icon is not a 256x256 PNG"
zcat "$work/root/usr/share/man/man6/crumble.6.gz" | grep -q '^\.TH CRUMBLE 6' || problem "the manual page has no .TH CRUMBLE 6"
zcat "$work/root/usr/share/man/man6/crumble.6.gz" | grep -q '@' && problem "the manual page holds an unfilled @VARIABLE@"
grep -q '^Exec=crumble$' "$work/root/usr/share/applications/crumble.desktop" || problem "the desktop entry does not run crumble"
grep -q '^Icon=crumble$' "$work/root/usr/share/applications/crumble.desktop" || problem "the desktop entry names no icon"
grep -aq '/usr/share/crumble/data' "$work/root/usr/bin/crumble" ||
  problem "the packaged program does not look for its data in /usr/share/crumble/data"
"$work/root/usr/bin/crumble" --help >/dev/null || problem "the packaged program's --help fails"

[ $fail -eq 0 ] && echo "check-package: ok"
exit $fail
