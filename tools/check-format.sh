#!/usr/bin/env bash
# Checks that the C++ lines changed since the commit named in tools/format-base
# follow .clang-format; the code older than that commit predates the format and
# is not reformatted wholesale. Prints the changes clang-format wants and exits
# 1 when there are any. With --fix, formats those lines in place instead.
# Without the history to compare with (a checkout that is no git repository,
# or lacks the base commit), says so and exits 0.
# Usage: tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=false
case $# in
  0) ;;
  1) [ "$1" = --fix ] || { echo "usage: tools/check-format.sh [--fix]" >&2; exit 2; }; fix=true ;;
  *) echo "usage: tools/check-format.sh [--fix]" >&2; exit 2 ;;
esac
skip() { echo "check-format: $1; nothing checked"; exit 0; }
[ -s tools/format-base ] || skip "no base commit recorded in tools/format-base"
base=$(tr -d '[:space:]' <tools/format-base)
command -v git >/dev/null || skip "git is not installed"
# This folder must be the top of its own repository, not a tarball inside another one.
top=$(git rev-parse --show-toplevel 2>/dev/null) || skip "not a git checkout"
[ "$top" -ef . ] || skip "not a git checkout"
git cat-file -e "$base^{commit}" 2>/dev/null || skip "the base commit $base is not in this checkout"
git merge-base --is-ancestor "$base" HEAD || skip "the base commit $base is not an ancestor of HEAD"
command -v git-clang-format >/dev/null ||
  { echo "check-format: git-clang-format not found (tools/install-deps.sh installs it)" >&2; exit 1; }

# git clang-format compares the working tree with the base; with --diff it
# prints what it would change (nothing: the lines are formatted). Its status
# is 0, or 1 when it changed something (newer versions), else a failure. It
# refuses to touch a file with unstaged changes, so that after --fix
# `git diff` shows just what it did.
format=(git clang-format --extensions cpp,h)
status=0
if $fix; then
  "${format[@]}" "$base" -- || status=$?
  [ "$status" -le 1 ] || exit "$status"
fi
diff=$("${format[@]}" --quiet --diff "$base" --) || status=$?
[ "$status" -le 1 ] || exit "$status"
if [ -z "$diff" ]; then
  echo "check-format: the lines changed since ${base:0:12} are formatted"
  exit 0
fi
echo "$diff"
echo "check-format: lines changed since ${base:0:12} are not formatted; tools/check-format.sh --fix formats them" >&2
exit 1
