#!/usr/bin/env bash
# Writes the two interfaces a generated module is checked (or compiled)
# against, beside it in DIR: MODULE.i3, the interface the module exports,
# whose T is a subtype of the runtime's representation type, and REP.i3, the
# instance of the runtime's generic StableRep for the object interface.
# A file that already exists with other text is left alone: an error.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $(basename "$0") DIR MODULE INTERFACE REP" >&2
  exit 2
fi
dir=$1 module=$2 intf=$3 rep=$4

exported="INTERFACE $module;
IMPORT $rep;
TYPE T <: $rep.Public;
END $module."
instance="INTERFACE $rep = StableRep($intf) END $rep."

# Both are checked before either is written.
refuseOther() {
  if [ -e "$1" ] && [ "$(cat "$1")" != "$2" ]; then
    echo "$(basename "$0"): $1 exists with other text" >&2
    exit 1
  fi
}
refuseOther "$dir/$module.i3" "$exported"
refuseOther "$dir/$rep.i3" "$instance"
printf '%s\n' "$exported" > "$dir/$module.i3"
printf '%s\n' "$instance" > "$dir/$rep.i3"
