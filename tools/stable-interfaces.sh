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

write() {
  local file=$1 text=$2
  if [ -e "$file" ] && [ "$(cat "$file")" != "$text" ]; then
    echo "$(basename "$0"): $file exists with other text" >&2
    exit 1
  fi
  printf '%s\n' "$text" > "$file"
}

write "$dir/$module.i3" "INTERFACE $module;
IMPORT $rep;
TYPE T <: $rep.Public;
END $module."
write "$dir/$rep.i3" "INTERFACE $rep = StableRep($intf) END $rep."
