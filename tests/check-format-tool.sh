#!/usr/bin/env bash
# tools/check-format.sh on small repositories of its own: it skips without the
# base in the history, flags only the lines changed since the base, and --fix
# formats exactly those.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-format.sh: $*"; exit 1; }
git() { command git -c user.name=test -c user.email=test@example.invalid "$@"; }
# A checkout with the format, the script and one file older than the base.
setup() {
  rm -rf "$work/repo" && mkdir -p "$work/repo/tools" && cd "$work/repo"
  cp "$src/.clang-format" . && cp "$src/tools/check-format.sh" tools/
  printf 'int  old( int x ){return x;}\n' >old.cpp
}
run() {
  set +e
  out=$(tools/check-format.sh "$@" 2>&1)
  status=$?
  set -e
}

# No history: a tarball, or a repository that lacks the recorded base.
setup
echo 0123456789abcdef0123456789abcdef01234567 >tools/format-base
run
[ "$status" -eq 0 ] && grep -q "nothing checked" <<<"$out" || fail "no git: status $status: $out"
git init -q . && git add -A && git commit -qm old
run
[ "$status" -eq 0 ] && grep -q "not in this checkout" <<<"$out" || fail "unknown base: status $status: $out"

# With the base: the old file stays unformatted, the changed lines are checked.
git rev-parse HEAD >tools/format-base && git add -A && git commit -qm base
run
[ "$status" -eq 0 ] || fail "nothing changed since the base: status $status: $out"
printf 'int  old( int x ){return x;}\nint  added( int y ){return y;}\n' >old.cpp
printf 'struct  S{int a;};\n' >new.h
printf 'not C++ \n' >notes.txt
git add -A && git commit -qm change
run
[ "$status" -eq 1 ] || fail "unformatted changes: status $status: $out"
grep -q '^-int  added' <<<"$out" && grep -q '^+struct S' <<<"$out" || fail "changed lines not shown: $out"
! grep -q '^-int  old' <<<"$out" || fail "a line older than the base was flagged: $out"

# --fix refuses to touch a file with unstaged changes, then formats the lines.
printf '\n' >>new.h
run --fix
[ "$status" -gt 1 ] && grep -q 'struct  S' new.h || fail "--fix over unstaged changes: status $status: $out"
git add -A
run --fix
[ "$status" -eq 0 ] || fail "--fix: status $status: $out"
[ "$(cat old.cpp)" = "$(printf 'int  old( int x ){return x;}\nint added(int y) { return y; }')" ] ||
  fail "--fix formatted other lines than the changed ones: $(cat old.cpp)"
grep -q '^struct S {$' new.h || fail "--fix left new.h: $(cat new.h)"
run
[ "$status" -eq 0 ] || fail "after --fix: status $status: $out"

run --fox
[ "$status" -eq 2 ] || fail "a wrong option: status $status"
echo "check-format.sh: all cases hold"
