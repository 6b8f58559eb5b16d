#!/usr/bin/env bash
# Sets up the build, then generates the stable implementation of the bundled
# example (examples/acct/Acct.i3) and shows it. Then the example's program
# (examples/acct/Main.m3) is checked and run with the interpreter m3run: it
# deposits, stops as a crash would and prints the balance it recovers.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target durastub m3check m3run
(cd examples/acct && ../../build/durastub -Object Acct -i Acct && cat StableAcct.m3)
echo
echo "== examples/acct/Main.m3, run by m3run"
tools/stable-program.sh build/durastub build/m3check build/m3run examples/acct \
  StableAcct Acct StableAcctRep
