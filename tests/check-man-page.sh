#!/usr/bin/env bash
# Renders the manual page with every groff warning on; any message fails.
# Every option the tool's help lists must have its entry in the page. Used
# for durastub.1, m3check.1 and m3run.1.
set -euo pipefail
page=$1
tool=$2
messages=$(groff -man -Tutf8 -ww -b -z "$page" 2>&1)
if [ -n "$messages" ]; then
  echo "$page: groff reports:"; echo "$messages"; exit 1
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" <<<"$text" || { echo "$page: no section $section"; exit 1; }
done
status=0
for option in $("$tool" -help 2>&1 | sed -n 's/^  \(-[A-Za-z]*\).*/\1/p'); do
  # An option's entry starts an indented line of the OPTIONS section.
  if ! grep -qE "^ +$option( |,|$)" <<<"$text"; then
    echo "$page: no entry for $option (add it to doc/$(basename "$page"))"; status=1
  fi
done
exit $status
