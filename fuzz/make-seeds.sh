#!/usr/bin/env bash
# Writes the fuzz targets' seeds into OUT from the tests' interfaces: every
# .i3 file under tests/data, the e2e cases and the examples; a seed that
# declares T but has no STABLE pragma gets <* STABLE UPDATE METHODS ANY *>
# after its INTERFACE line, so that the whole run goes past its first check.
#   make-seeds.sh SOURCE_DIR OUT
set -euo pipefail
src=$1 out=$2
rm -rf "$out"
mkdir -p "$out"
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  seed="$out/$(printf '%04d' "$n")-$(basename "$f")"
  if grep -qE '(^|[^A-Za-z0-9_])T[[:space:]]*(=|<:)' "$f" && ! grep -q 'STABLE' "$f"; then
    awk '{ print } !done && /INTERFACE/ { print "<* STABLE UPDATE METHODS ANY *>"; done = 1 }' "$f" > "$seed"
  else
    cp "$f" "$seed"
  fi
done < <(find "$src/tests/data" "$src/tests/e2e/cases" "$src/examples" -name '*.i3' -print0 | sort -z)
echo "$n seeds in $out"
