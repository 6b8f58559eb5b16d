#!/usr/bin/env bash
# Checks one generated module with m3check against the runtime in runtime/
# at the top of the source tree: writes the two interfaces it is compiled against beside it
# (tools/stable-interfaces.sh), checks them, and, when module checks are on,
# the module itself.
#
#   check-generated.sh M3CHECK CHECK_MODULES ID DIR MODULE INTERFACE REP [SEARCH...]
#
# CHECK_MODULES is 1 or 0; ID names the module in
# generated-modules-expected-failures.txt; SEARCH are the -I/-T options the
# module was generated with (relative to DIR). Silent and status 0 when the
# check comes out as expected; status 1 with the reason otherwise.
#
# When M3ROUNDTRIP names the m3roundtrip program, a module that checks also
# goes through a short crash-and-replay round trip in the interpreter; the
# modules known to fail it are listed in roundtrip-expected-failures.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 7 ]; then
  echo "usage: $(basename "$0") M3CHECK CHECK_MODULES ID DIR MODULE INTERFACE REP [SEARCH...]" >&2
  exit 2
fi
m3check=$(realpath "$1") checkModules=$2 id=$3 dir=$4 module=$5 intf=$6 rep=$7
shift 7
search=("$@" -I "$here/../runtime")

"$here/../tools/stable-interfaces.sh" "$dir" "$module" "$intf" "$rep"
cd "$dir"
if ! out=$("$m3check" "${search[@]}" "$module.i3" "$rep.i3" 2>&1); then
  printf '%s: the interfaces %s.i3 and %s.i3 do not check:\n%s\n' "$id" "$module" "$rep" "$out"
  exit 1
fi
[ "$checkModules" = 1 ] || exit 0

# A listed module must still fail: when it checks, its line goes.
listed=0
awk -v id="$id" '$1 == id { found = 1 } END { exit !found }' \
  "$here/generated-modules-expected-failures.txt" && listed=1
if out=$("$m3check" "${search[@]}" "$module.m3" 2>&1); then
  if [ $listed = 1 ]; then
    echo "$id: now checks; remove it from tests/generated-modules-expected-failures.txt"
    exit 1
  fi
elif [ $listed = 0 ]; then
  printf '%s: m3check rejects %s.m3:\n%s\n' "$id" "$module" "$out"
  exit 1
fi

# The round trip, on a module that checks.
roundtrip=${M3ROUNDTRIP:-}
[ -n "$roundtrip" ] && [ $listed = 0 ] || exit 0
listed=0
awk -v id="$id" '$1 == id { found = 1 } END { exit !found }' \
  "$here/roundtrip-expected-failures.txt" && listed=1
status=0
out=$("$roundtrip" -generated -calls 20 -cuts 100 -runtime "$here/../runtime" -- \
  -Object "$intf" -i "$intf" -ImplementationModule "$module" -RepModule "$rep" "$@" 2>&1) || status=$?
if [ $status = 0 ] && [ $listed = 1 ]; then
  echo "$id: now holds its round trip; remove it from tests/roundtrip-expected-failures.txt"
  exit 1
elif [ $status != 0 ] && { [ $listed = 0 ] || [ $status != 1 ]; }; then
  printf '%s: the round trip of %s.m3 fails (status %d):\n%s\n' "$id" "$module" "$status" "$out"
  exit 1
fi
