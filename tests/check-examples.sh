#!/usr/bin/env bash
# Regenerates every example in a scratch copy and compares the result with the
# module checked in beside it. An example folder holds its interfaces, a file
# `args` (the arguments, one per line) and the generated modules.
# With DURASTUB_UPDATE=1 the checked-in modules are rewritten instead.
set -euo pipefail
tool=$(realpath "$1")
examples=$2
status=0
for dir in "$examples"/*/; do
  [ -f "$dir/args" ] || continue
  work=$(mktemp -d)
  cp "$dir"/*.i3 "$work"/ 2>/dev/null || true
  cp "$dir"/*.ig "$work"/ 2>/dev/null || true
  mapfile -t args < "$dir/args"
  if ! (cd "$work" && "$tool" "${args[@]}" 2> "$work/stderr.txt"); then
    echo "example $(basename "$dir"): durastub failed"; cat "$work/stderr.txt"; status=1
  fi
  for generated in "$work"/*.m3; do
    [ -f "$generated" ] || continue
    name=$(basename "$generated")
    if [ "${DURASTUB_UPDATE:-}" = 1 ]; then
      cp "$generated" "$dir/$name"
    elif ! diff -u "$dir/$name" "$generated"; then
      echo "example $(basename "$dir"): $name is out of date (DURASTUB_UPDATE=1 ctest -R Examples)"
      status=1
    fi
  done
  rm -rf "$work"
done
exit $status
