#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz, makes the seed corpora when they are
# missing, and runs each target for FUZZ_SECONDS seconds (one after the other, one process
# each). Findings go to build-fuzz/artifacts/, logs to build-fuzz/logs/; the last lines of
# each log (executions, coverage) are printed at the end.
#   FUZZ_SECONDS=600 FUZZ_TARGETS="fuzz_page fuzz_text" fuzz/run-fuzzers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=${FUZZ_TARGETS:-"fuzz_file fuzz_page fuzz_text fuzz_query fuzz_encryption fuzz_vba_input fuzz_stored_objects"}
BUILD_DIR=${FUZZ_BUILD:-build-fuzz}

cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-2}"

for corpus in fuzz/corpus-file fuzz/corpus-page fuzz/corpus-text; do
  if [ ! -d "$corpus" ]; then
    python3 scripts/make-fuzz-seeds.py
    break
  fi
done

mkdir -p "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in $TARGETS; do
  corpus="fuzz/corpus-${target#fuzz_}"
  max_len=8192
  case "$target" in
    fuzz_file) max_len=262144 ;;
    fuzz_page) max_len=16385 ;;
    fuzz_text) max_len=16384 ;;
    fuzz_query) max_len=4096 ;;
    fuzz_encryption) max_len=3427 ;;
    fuzz_vba_input) max_len=65536 ;;
  esac
  # The query target starts from its committed seeds alone.
  mkdir -p "$corpus"
  # Committed inputs (earlier findings) are read too; new inputs go to the corpus only.
  seeds=()
  [ -d "fuzz/seeds/${target#fuzz_}" ] && seeds=("fuzz/seeds/${target#fuzz_}")
  echo "== $target: $SECONDS_EACH s, corpus $corpus"
  if ! "$BUILD_DIR/$target" "$corpus" "${seeds[@]}" -max_total_time="$SECONDS_EACH" -max_len="$max_len" \
      -timeout=60 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$BUILD_DIR/artifacts/$target-" >"$BUILD_DIR/logs/$target.log" 2>&1; then
    echo "!! $target stopped with a finding; see $BUILD_DIR/logs/$target.log"
    status=1
  fi
  grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$BUILD_DIR/logs/$target.log" | tail -1 || true
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done ' "$BUILD_DIR/logs/$target.log" || true
done
exit $status
