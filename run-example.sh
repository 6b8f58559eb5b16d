#!/usr/bin/env bash
# Sets up the build, then generates the stable implementation of the bundled
# example (examples/acct/Acct.i3) and shows it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target durastub
cd examples/acct
../../build/durastub -Object Acct -i Acct
cat StableAcct.m3
