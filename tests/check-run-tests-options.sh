#!/usr/bin/env bash
# run-tests.sh refuses a job count it cannot use, with status 2, before it
# installs or builds anything.
set -euo pipefail
script=$1
for args in "-j" "-j 0" "-j x" "-jx" "-j -3" "--jobs 4" "extra"; do
  set +e
  # shellcheck disable=SC2086
  out=$("$script" $args 2>&1)
  status=$?
  set -e
  if [ "$status" -ne 2 ]; then
    echo "run-tests.sh $args: status $status, expected 2"; echo "$out"; exit 1
  fi
  grep -q "run-tests.sh\|usage" <<<"$out" || { echo "run-tests.sh $args: no message"; exit 1; }
done
