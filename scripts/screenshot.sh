#!/usr/bin/env bash
# Starts the viewer under a virtual X server on a bundled sample database, runs a scan, clicks a
# table and writes a PNG picture of the window.
# Usage: scripts/screenshot.sh [OUT.png]   (default docs/screenshot.png)
# Environment: SAMPLE (database file), TABLE (tree item to click; default Table1, empty: the top table),
#              BUILD (build directory, default build), SIZE (screen size, default 1366x768).
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-docs/screenshot.png}
SAMPLE=${SAMPLE:-tests/data/indexTestV2000.mdb}
BUILD=${BUILD:-build}
SIZE=${SIZE:-1366x768}

# The virtual X server is only needed here, so it is installed here.
if ! command -v Xvfb >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends xvfb xauth >/dev/null
fi

if [ ! -x "$BUILD/app/pagelens" ]; then
  make build BUILD="$BUILD"
fi

workdir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

# Let the server pick a free display number and report it.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.1
done
display=":$(head -n1 "$workdir/display")"
[ "$display" != ":" ] || { echo "screenshot.sh: Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }

mkdir -p "$(dirname "$OUT")" "$workdir/runtime" "$workdir/config"
chmod 700 "$workdir/runtime"
# A private runtime and settings directory: a viewer already running elsewhere does not count
# as another instance, and the user's settings stay untouched.
DISPLAY="$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$workdir/runtime" XDG_CONFIG_HOME="$workdir/config" \
  PAGELENS_AUTOSCAN=1 PAGELENS_AUTOSCAN_TABLE="${TABLE-Table1}" PAGELENS_SCREENSHOT="$(realpath -m "$OUT")" \
  timeout 120 "$BUILD/app/pagelens" "$SAMPLE"
echo "screenshot.sh: wrote $OUT"
