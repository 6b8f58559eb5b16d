#!/usr/bin/env bash
# Regenerates every example in a scratch copy and compares the result with the
# module checked in beside it, then checks the module with m3check
# (check-generated.sh). An example folder holds its interfaces, a file `args`
# (the arguments, one per line) and the generated modules.
# With DURASTUB_UPDATE=1 the checked-in modules are rewritten instead.
#
#   check-examples.sh DURASTUB EXAMPLES M3CHECK CHECK_MODULES
set -euo pipefail
tool=$(realpath "$1")
examples=$2
m3check=$(realpath "$3")
checkModules=$4
here=$(cd "$(dirname "$0")" && pwd)

# The value of option $1 in the arguments after it (-Name v, -Name=v, also with --).
option() {
  local name=$1
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      -$name | --$name) echo "${2:-}"; return ;;
      -$name=* | --$name=*) echo "${1#*=}"; return ;;
    esac
    shift
  done
}

status=0
for dir in "$examples"/*/; do
  [ -f "$dir/args" ] || continue
  example=$(basename "$dir")
  work=$(mktemp -d)
  cp "$dir"/*.i3 "$work"/ 2>/dev/null || true
  cp "$dir"/*.ig "$work"/ 2>/dev/null || true
  mapfile -t args < "$dir/args"
  if ! (cd "$work" && "$tool" "${args[@]}" 2> "$work/stderr.txt"); then
    echo "example $example: durastub failed"; cat "$work/stderr.txt"; status=1
  fi
  intf=$(option Object "${args[@]}")
  for generated in "$work"/*.m3; do
    [ -f "$generated" ] || continue
    name=$(basename "$generated")
    if [ "${DURASTUB_UPDATE:-}" = 1 ]; then
      cp "$generated" "$dir/$name"
    elif ! diff -u "$dir/$name" "$generated"; then
      echo "example $example: $name is out of date (DURASTUB_UPDATE=1 ctest -R Examples)"
      status=1
    fi
    module=${name%.m3}
    rep=$(option RepModule "${args[@]}")
    "$here/check-generated.sh" "$m3check" "$checkModules" "examples/$example/$name" "$work" \
      "$module" "$intf" "${rep:-${module}Rep}" || status=1
  done
  rm -rf "$work"
done
exit $status
