#!/usr/bin/env bash
# Sets up the build, then generates the stable implementation of the bundled
# example (examples/acct/Acct.i3) and shows it. Then the example's program
# (examples/acct/Main.m3) is checked and, with the interpreter m3run, run:
# it deposits, stops as a crash would and prints the balance it recovers.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target durastub m3check
(cd examples/acct && ../../build/durastub -Object Acct -i Acct && cat StableAcct.m3)

# A build without the interpreter still checks the program.
m3run=-
if ninja -C build -t targets all | grep -q '^m3run: '; then
  cmake --build build --target m3run
  m3run=build/m3run
fi
echo
echo "== examples/acct/Main.m3"
tools/stable-program.sh build/durastub build/m3check "$m3run" examples/acct \
  StableAcct Acct StableAcctRep
if [ "$m3run" = - ]; then
  echo "(this build has no m3run: the program was checked with m3check, not run)"
fi
