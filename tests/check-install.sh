#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed tool on
# an example: it must write the example's module, and the manual page must be
# where man looks for it.
set -euo pipefail
build=$1
example=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/durastub share/man/man1/durastub.1; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -x "$prefix/bin/durastub" ] || { echo "bin/durastub is not executable"; exit 1; }
cp "$example"/*.i3 "$work"/
mapfile -t args < "$example/args"
(cd "$work" && "$prefix/bin/durastub" "${args[@]}")
for module in "$example"/*.m3; do
  cmp "$module" "$work/$(basename "$module")"
done
MANPATH="$prefix/share/man" man -w durastub | grep -qx "$prefix/share/man/man1/durastub.1"
