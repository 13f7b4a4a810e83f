#!/usr/bin/env bash
# Installs the build into a temporary folder (DESTDIR, prefix /usr) and checks what lands there:
# the files and where they go, the desktop entry (desktop-file-validate), the AppStream metainfo
# (appstreamcli, pedantic), the manual pages (man and groff without warnings, every command and
# option of the programs' --help in them, an example per command), the icon sizes, the file
# types by content (update-mime-database, then the MIME database that desktop programs use) and
# the installed programs' --version.
# Usage: test_install_tree.sh BUILD_DIR SOURCE_DIR MIME_PROBE
set -uo pipefail
build=$1
source=$2
probe=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log"; rm -f "$root.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$root.log"
usr=$root/usr
id=org.example.pagelens

# --- where the files go ------------------------------------------------------------------
expected=(
  bin/pagelens
  bin/pagelens-cli
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/pagelens.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/pagelens.1.gz
  share/man/man1/pagelens-cli.1.gz
  share/pagelens/help/index.html
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
if [ -f "$source/cli/completion/pagelens-cli.bash" ]; then
  expected+=(share/bash-completion/completions/pagelens-cli)
fi
for f in "${expected[@]}"; do
  [ -f "$usr/$f" ] || fail "not installed: /usr/$f"
done
for f in bin/pagelens bin/pagelens-cli; do
  [ -x "$usr/$f" ] || fail "not executable: /usr/$f"
done
outside=$(cd "$root" && find . -type f ! -path './usr/bin/*' ! -path './usr/share/*')
[ -z "$outside" ] || fail "installed outside /usr/bin and /usr/share: $outside"

# --- desktop entry and metainfo ----------------------------------------------------------
desktop=$usr/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
# The one hint left is the three categories asked for (Office, Database, Utility).
echo "$out" | grep -v 'contains more than one main category' | grep -q . && fail "desktop-file-validate says: $out"
grep -qx 'Exec=pagelens %f' "$desktop" || fail "desktop entry: Exec is not 'pagelens %f'"
grep -qx 'Categories=Office;Database;Utility;' "$desktop" || fail "desktop entry: categories"
grep -qx 'MimeType=application/vnd.ms-access;application/x-msaccess-accdb;' "$desktop" || fail "desktop entry: MimeType"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry: Icon"

out=$(appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || fail "appstreamcli validate-tree: $out"

# --- icons: each PNG has the size of its folder ------------------------------------------
for size in 16 22 24 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png")
  [ "$got" = "${size}x${size}" ] || fail "icon $png is $got"
done

# --- manual pages ------------------------------------------------------------------------
for page in pagelens pagelens-cli; do
  gzip -dc "$usr/share/man/man1/$page.1.gz" >"$root/$page.1" || fail "$page.1.gz is not gzip"
  file=$root/$page.1
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ; [ -z "$out" ] || fail "man --warnings $page.1: $out"
  out=$(groff -ww -man -Tutf8 -z "$file" 2>&1) ; [ -z "$out" ] || fail "groff -ww $page.1: $out"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?\$" "$file" || fail "$page.1 has no $section section"
  done
done
cli=$usr/bin/pagelens-cli
cli_page=$root/pagelens-cli.1
# Every command listed by --help has its subsection and an example, every option of each
# command's --help is in the page.
commands=$("$cli" --help | awk '/^Commands:/ {on=1; next} on && /^  [a-z]/ {print $1} on && /^[^ ]/ {on=0}')
[ -n "$commands" ] || fail "pagelens-cli --help lists no commands"
examples=$(sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$cli_page")
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$cli_page" 2>/dev/null)
for c in $commands; do
  grep -qx "\.SS $c" "$cli_page" || fail "pagelens-cli.1 has no subsection for the command $c"
  echo "$examples" | grep -q "pagelens\\\\-cli $c" || fail "pagelens-cli.1 has no example of the command $c"
  for opt in $("$cli" "$c" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    echo "$rendered" | grep -q -- "$opt" || fail "pagelens-cli.1 does not name $opt of the command $c"
  done
done
viewer_rendered=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/pagelens.1" 2>/dev/null)
for opt in $("$usr/bin/pagelens" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  echo "$viewer_rendered" | grep -q -- "$opt" || fail "pagelens.1 does not name $opt"
done

# --- file types by content ---------------------------------------------------------------
update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
samples=$root/samples
mkdir -p "$samples"
cp "$source/tests/data/testV1997.mdb" "$samples/jet3"
cp "$source/tests/data/indexTestV2000.mdb" "$samples/jet4"
cp "$source/tests/data/testV2007.accdb" "$samples/ace"
printf 'Standard text, not a database\n' >"$samples/text"
got=$(XDG_DATA_DIRS="$usr/share:/usr/share" XDG_DATA_HOME="$root/none" QT_QPA_PLATFORM=offscreen \
      "$probe" "$samples/jet3" "$samples/jet4" "$samples/ace" "$samples/text" | tr '\n' ' ')
want="application/vnd.ms-access application/vnd.ms-access application/x-msaccess-accdb text/plain "
[ "$got" = "$want" ] || fail "file types by content: got '$got', want '$want'"

# --- the installed programs --------------------------------------------------------------
version=$(sed -n 's/^project(Pagelens VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$("$usr/bin/pagelens" --version)" = "pagelens (Veltra Pagelens) $version" ] || fail "pagelens --version: $("$usr/bin/pagelens" --version)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install tree: all checks passed"
