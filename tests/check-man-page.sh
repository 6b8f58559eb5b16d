#!/usr/bin/env bash
# Renders the manual page with every groff warning on; any message fails.
set -euo pipefail
page=$1
messages=$(groff -man -Tutf8 -ww -b -z "$page" 2>&1)
if [ -n "$messages" ]; then
  echo "$page: groff reports:"; echo "$messages"; exit 1
fi
text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
  grep -q "^$section" <<<"$text" || { echo "$page: no section $section"; exit 1; }
done
