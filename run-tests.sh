#!/usr/bin/env bash
# Builds and runs every test twice, with warnings as errors: a normal build
# (benchmarks included, so they keep compiling), and one under
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the libFuzzer
# targets with clang and runs each for a fixed number of executions. The
# three variants are the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)
for variant in build build-sanitize build-fuzz; do
  cmake --preset "$variant" >/dev/null
  cmake --build --preset "$variant" -j "$jobs"
  echo "== tests in $variant"
  ctest --preset "$variant" -j "$jobs"
done
