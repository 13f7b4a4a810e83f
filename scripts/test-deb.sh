#!/usr/bin/env bash
# The Debian package's round trip on this machine: install it with dpkg, run both installed
# programs from /usr/bin (the command line on a bundled database), check the installed files,
# remove it and check that nothing of it is left. Needs root; used by CI after the tests.
# Usage: scripts/test-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
deb=$(ls -t "$build"/pagelens_*.deb | head -n 1)
sample=tests/data/indexTestV2000.mdb
fail() { echo "test-deb: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' pagelens 2>/dev/null | grep -q "install ok installed"; then
  fail "a pagelens package is installed already; remove it first (dpkg -r pagelens)"
fi
echo "test-deb: installing $deb"
dpkg -i "$deb" >/dev/null
trap 'dpkg -r pagelens >/dev/null 2>&1 || true' EXIT

[ "$(dpkg-query -W -f='${Status}' pagelens)" = "install ok installed" ] || fail "dpkg did not install the package"
# The package holds every file of the install rules (manual pages compressed, as Debian keeps
# them); some systems leave the manual pages out when unpacking, so they are looked for in the
# package itself.
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/pagelens ./usr/bin/pagelens-cli ./usr/share/applications/org.example.pagelens.desktop \
         ./usr/share/mime/packages/pagelens.xml ./usr/share/metainfo/org.example.pagelens.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/org.example.pagelens.png ./usr/share/pagelens/help/index.html \
         ./usr/share/man/man1/pagelens.1.gz ./usr/share/man/man1/pagelens-cli.1.gz; do
  echo "$contents" | grep -qx "$f" || fail "not in the package: $f"
done
for f in /usr/bin/pagelens /usr/bin/pagelens-cli /usr/share/applications/org.example.pagelens.desktop \
         /usr/share/pagelens/help/index.html; do
  [ -e "$f" ] || fail "missing after install: $f"
done
depends=$(dpkg-query -W -f='${Depends}' pagelens)
case "$depends" in
  *libqt6widgets6*) ;;
  *) fail "the package's dependencies lack the Qt libraries: '$depends'" ;;
esac

version=$(/usr/bin/pagelens --version)
[ "$version" = "pagelens (Veltra Pagelens) $(dpkg-query -W -f='${Version}' pagelens)" ] || fail "pagelens --version printed '$version'"
# The command line's --version, where its help offers it.
if /usr/bin/pagelens-cli --help | grep -q -- '--version'; then
  cli_version=$(/usr/bin/pagelens-cli --version) || fail "pagelens-cli --version failed"
  case "$cli_version" in
    *"$(dpkg-query -W -f='${Version}' pagelens)"*) ;;
    *) fail "pagelens-cli --version printed '$cli_version'" ;;
  esac
fi

# The installed command line reads a database as the one in the build tree does.
work=$(mktemp -d)
cp "$sample" "$work/sample.mdb"
/usr/bin/pagelens-cli tree "$work/sample.mdb" >"$work/installed.txt"
"$build"/cli/pagelens-cli tree "$work/sample.mdb" >"$work/built.txt"
grep -qx "Tables" "$work/installed.txt" || fail "pagelens-cli tree printed no Tables root"
cmp -s "$work/installed.txt" "$work/built.txt" || fail "installed and built pagelens-cli tree differ"
rm -rf "$work"

echo "test-deb: removing the package"
dpkg -r pagelens >/dev/null
trap - EXIT
if dpkg-query -W -f='${Status}' pagelens 2>/dev/null | grep -q "install ok installed"; then
  fail "the package is still installed"
fi
for f in /usr/bin/pagelens /usr/bin/pagelens-cli /usr/share/pagelens /usr/share/applications/org.example.pagelens.desktop; do
  [ ! -e "$f" ] || fail "left after removal: $f"
done
echo "test-deb: the package installed, ran and was removed cleanly"
