#!/usr/bin/env bash
# Builds and runs every test twice, with warnings as errors: a normal build
# (benchmarks included, so they keep compiling), and one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the libFuzzer
# targets with clang and runs each for a fixed number of executions. The
# three variants are the presets of CMakePresets.json.
# Usage: ./run-tests.sh [-j N]   (N jobs for the builds and the tests; default: all cores)
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -j) [ $# -ge 2 ] || { echo "run-tests.sh: -j needs a number" >&2; exit 2; }; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    *) echo "usage: run-tests.sh [-j N]" >&2; exit 2 ;;
  esac
done
case $jobs in
  '' | *[!0-9]* | 0) echo "run-tests.sh: -j needs a positive number, not '$jobs'" >&2; exit 2 ;;
esac
tools/install-deps.sh
for variant in build build-sanitize build-fuzz; do
  cmake --preset "$variant" >/dev/null
  cmake --build --preset "$variant" -j "$jobs"
  echo "== tests in $variant"
  ctest --preset "$variant" -j "$jobs"
done
