#!/usr/bin/env bash
# Installs what the fuzz targets need beyond the normal build: clang with its runtime
# libraries (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer). Quiet when present.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/install-deps.sh clang llvm libclang-rt-14-dev
