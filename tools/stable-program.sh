#!/usr/bin/env bash
# Builds the program of an example in a fresh folder and, with an
# interpreter, runs it. The folder gets the example's interfaces and modules,
# the module durastub generates from the example's arguments, the two
# interfaces that module is compiled against (stable-interfaces.sh) and the
# runtime's StableRep instantiated for the object interface (REP.m3). Every
# unit and the runtime's own modules are checked with m3check; then, when
# M3RUN is not "-", m3run runs the program in the folder, and its output must
# be the example's file `expected-output` when there is one.
#
#   stable-program.sh DURASTUB M3CHECK M3RUN|- EXAMPLE MODULE INTERFACE REP [SEARCH...]
#
# SEARCH are further -I options (the libraries the program uses). The
# program's output goes to the standard output; the status is that of the
# first step that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 7 ]; then
  echo "usage: $(basename "$0") DURASTUB M3CHECK M3RUN|- EXAMPLE MODULE INTERFACE REP [SEARCH...]" >&2
  exit 2
fi
durastub=$(realpath "$1") m3check=$(realpath "$2") m3run=$3 example=$(realpath "$4")
module=$5 intf=$6 rep=$7
shift 7
[ "$m3run" = - ] || m3run=$(realpath "$m3run")
runtime=$(cd "$here/../runtime" && pwd)
search=("$@" -I "$runtime")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example"/*.i3 "$example"/*.m3 "$work"/
mapfile -t args < "$example/args"
(cd "$work" && "$durastub" "${args[@]}")
"$here/stable-interfaces.sh" "$work" "$module" "$intf" "$rep"
echo "MODULE $rep = StableRep($intf) END $rep." > "$work/$rep.m3"

cd "$work"
units=(*.i3 *.m3 "$runtime"/*.i3 "$runtime"/*.m3)
"$m3check" "${search[@]}" "${units[@]}"
[ "$m3run" != - ] || exit 0
"$m3run" "${search[@]}" "${units[@]}" | tee output.txt
if [ -f "$example/expected-output" ] && ! diff -u "$example/expected-output" output.txt; then
  echo "$(basename "$0"): the program's output differs from $example/expected-output" >&2
  exit 1
fi
