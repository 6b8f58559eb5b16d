#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, and one under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)
for variant in build build-sanitize; do
  extra=(-DDURASTUB_BENCH=ON)  # the benchmarks are built, so they keep compiling
  [ "$variant" = build-sanitize ] && extra=(-DDURASTUB_SANITIZE=ON)
  cmake -S . -B "$variant" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
  cmake --build "$variant" -j "$jobs"
  echo "== tests in $variant"
  ctest --test-dir "$variant" -j "$jobs" --output-on-failure --timeout 300
done
