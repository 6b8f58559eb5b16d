#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed tools: the
# installed durastub writes the acct example's module, the installed m3check
# accepts it with the interfaces it is compiled against and the installed
# runtime (a copy of runtime/), and the manual page is where man looks for it.
set -euo pipefail
build=$1
source=$2
example=$source/examples/acct
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for tool in durastub m3check; do
  [ -x "$prefix/bin/$tool" ] || { echo "not installed: bin/$tool"; exit 1; }
done
[ -f "$prefix/share/man/man1/durastub.1" ] || { echo "not installed: share/man/man1/durastub.1"; exit 1; }
runtime=$prefix/share/durastub/runtime
diff -r "$source/runtime" "$runtime" || { echo "share/durastub/runtime is not runtime/"; exit 1; }
cp "$example"/*.i3 "$work"/
mapfile -t args < "$example/args"
(cd "$work" && "$prefix/bin/durastub" "${args[@]}")
cmp "$example/StableAcct.m3" "$work/StableAcct.m3"
"$source/tools/stable-interfaces.sh" "$work" StableAcct Acct StableAcctRep
(cd "$work" && "$prefix/bin/m3check" -I "$runtime" StableAcct.i3 StableAcctRep.i3 StableAcct.m3)
MANPATH="$prefix/share/man" man -w durastub | grep -qx "$prefix/share/man/man1/durastub.1"
