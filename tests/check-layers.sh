#!/usr/bin/env bash
# Checks every #include "folder/..." of the tool's folders against the layer
# graph that CMakeLists.txt links: a folder may include only itself and the
# folders below it. The libraries are static, so a wrong-direction include
# would otherwise build until some command happened to miss the symbol.
# With -self-test, shows on a small tree that a wrong include fails.
set -euo pipefail

declare -A allowed=(
  [base]="base"
  [frontend]="base frontend"
  [prettyprint]="base prettyprint"
  [type]="base frontend type"
  [analysis]="base frontend type prettyprint analysis"
  [emit]="base frontend type prettyprint analysis emit"
  [generate]="base frontend type prettyprint analysis emit generate"
  [driver]="base frontend type prettyprint analysis emit generate driver"
  [m3check]="base frontend m3check"
  [interp]="base frontend interp"
  [m3run]="base interp m3run"
)
# base's user-error channel names places in the sources; it links as a
# library of its own on the front end.
declare -A allowed_file=(
  [base/DurastubError.h]="base frontend"
  [base/DurastubError.cpp]="base frontend"
)

check() {
  local root=$1 status=0 folder file rel line target
  for folder in "${!allowed[@]}"; do
    [ -d "$root/$folder" ] || continue
    for file in "$root/$folder"/*.h "$root/$folder"/*.cpp; do
      [ -e "$file" ] || continue
      rel=${file#"$root"/}
      local ok=" ${allowed_file[$rel]:-${allowed[$folder]}} "
      while IFS= read -r line; do
        target=$(sed -n 's/^#include "\([a-z0-9_]*\)\/.*/\1/p' <<<"${line#*:}")
        [ -n "$target" ] || continue
        if [[ "$ok" != *" $target "* ]]; then
          echo "$rel:${line%%:*}: $folder may not include $target/ (allowed:$ok)"
          status=1
        fi
      done < <(grep -n '^#include "' "$file" || true)
    done
  done
  return $status
}

if [ "${1:-}" = "-self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/analysis" "$tmp/emit"
  printf '#include "emit/Sections.h"\n' >"$tmp/emit/Sections.h"
  printf '#include "analysis/Plan.h"\n' >"$tmp/emit/Sections.cpp"
  printf '#pragma once\n' >"$tmp/analysis/Plan.h"
  check "$tmp" >/dev/null || { echo "a tree of allowed includes was refused"; exit 1; }
  printf '#include "emit/Sections.h"\n' >"$tmp/analysis/Plan.cpp"
  if check "$tmp"; then echo "analysis -> emit was not refused"; exit 1; fi
  exit 0
fi
check "${1:?source folder}"
