#!/usr/bin/env bash
# A CMake project of a user's: it finds the installed package with
# find_package(durastub), writes a module with one durastub_generate call and
# builds it with Ninja. A second build does nothing; touching an interface
# that the object's interface imports reruns durastub, and only once; an
# edit that changes the module rewrites it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in durastubConfig.cmake durastubConfigVersion.cmake; do
  [ -f "$prefix/lib/cmake/durastub/$f" ] || { echo "not installed: lib/cmake/durastub/$f"; exit 1; }
done

project=$work/project
mkdir -p "$project/lib"
cat > "$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(user NONE)
find_package(durastub 0.1 REQUIRED)
durastub_generate(OBJECT Acct INTERFACES Acct SEARCH lib OUT acct_module)
# The same object given by a relative path, under a module name of its own.
durastub_generate(OBJECT Acct INTERFACES ./Acct.i3 SEARCH lib MODULE AcctByPath OUT by_path)
add_custom_target(modules ALL DEPENDS ${acct_module} ${by_path})
file(WRITE ${CMAKE_BINARY_DIR}/module-path.txt ${acct_module})
CMAKE
cat > "$project/Acct.i3" <<'M3'
INTERFACE Acct;
IMPORT Money;
<* STABLE UPDATE METHODS deposit *>
TYPE T = OBJECT METHODS deposit(amount: Money.T); END;
END Acct.
M3
cat > "$project/lib/Money.i3" <<'M3'
INTERFACE Money;
TYPE T = [0..1000];
END Money.
M3

out=$work/out
cmake -S "$project" -B "$out" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
runs() { grep -c "durastub: writing StableAcct.m3" <<<"$1" || true; }
log=$(ninja -C "$out")
module=$(cat "$out/module-path.txt")
[ "$module" = "$out/StableAcct.m3" ] || { echo "OUT gave '$module', not $out/StableAcct.m3"; exit 1; }
[ "$(runs "$log")" = 1 ] || { echo "first build did not run durastub once:"; echo "$log"; exit 1; }
grep -q '^MODULE StableAcct' "$module" || { echo "no module written"; exit 1; }
grep -q 'Money' "$module" || { echo "the module does not use Money"; exit 1; }
grep -q '^MODULE AcctByPath' "$out/AcctByPath.m3" || { echo "no module AcctByPath written"; exit 1; }

log=$(ninja -C "$out")
grep -q "no work to do" <<<"$log" || { echo "a no-op build did work:"; echo "$log"; exit 1; }

before=$(stat -c %Y.%i "$module")
sleep 1
touch "$project/lib/Money.i3"
log=$(ninja -C "$out")
[ "$(runs "$log")" = 1 ] || { echo "touching Money.i3 did not rerun durastub:"; echo "$log"; exit 1; }
[ "$(stat -c %Y.%i "$module")" = "$before" ] || { echo "an unchanged module was rewritten"; exit 1; }
log=$(ninja -C "$out")
grep -q "no work to do" <<<"$log" || { echo "the build after the rerun did work:"; echo "$log"; exit 1; }

sed -i 's/\[0..1000\]/[0..500]/' "$project/lib/Money.i3"
ninja -C "$out" >/dev/null
grep -q '500' "$module" || { echo "an edit of Money.i3 did not reach the module"; exit 1; }
