#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed tools: the
# installed durastub writes the acct example's module, the installed m3check
# accepts it with the interfaces it is compiled against and the installed
# runtime (a copy of runtime/, found beside it, also once the prefix is
# moved), and the manual pages are where man looks for them.
set -euo pipefail
build=$1
source=$2
example=$source/examples/acct
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for tool in durastub m3check m3run; do
  [ -x "$prefix/bin/$tool" ] || { echo "not installed: bin/$tool"; exit 1; }
done
for file in share/man/man1/durastub.1 share/man/man1/m3check.1 share/man/man1/m3run.1; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
runtime=$prefix/share/durastub/runtime
diff -r "$source/runtime" "$runtime" || { echo "share/durastub/runtime is not runtime/"; exit 1; }
[ "$("$prefix/bin/m3check" --version)" = "$("$prefix/bin/durastub" --version | sed 's/^durastub/m3check/')" ] ||
  { echo "m3check --version does not print m3check and durastub's version"; exit 1; }
[ "$("$prefix/bin/m3run" --version)" = "$("$prefix/bin/durastub" --version | sed 's/^durastub/m3run/')" ] ||
  { echo "m3run --version does not print m3run and durastub's version"; exit 1; }
cp "$example"/*.i3 "$work"/
mapfile -t args < "$example/args"
(cd "$work" && "$prefix/bin/durastub" "${args[@]}")
cmp "$example/StableAcct.m3" "$work/StableAcct.m3"
"$source/tools/stable-interfaces.sh" "$work" StableAcct Acct StableAcctRep
(cd "$work" && "$prefix/bin/m3check" -StableRuntime StableAcct.i3 StableAcctRep.i3 StableAcct.m3)
# The program of the example runs from the installation as m3run's page shows.
cp "$example"/Acct.m3 "$example"/Main.m3 "$work"/
echo "MODULE StableAcctRep = StableRep(Acct) END StableAcctRep." > "$work/StableAcctRep.m3"
(cd "$work" && R=$prefix/share/durastub/runtime && "$prefix/bin/m3run" -I "$R" ./*.i3 ./*.m3 "$R"/*.i3 "$R"/*.m3) \
  > "$work/output.txt"
diff -u "$example/expected-output" "$work/output.txt" || { echo "the installed m3run ran the example otherwise"; exit 1; }
for page in durastub m3check m3run; do
  MANPATH="$prefix/share/man" man -w $page | grep -qx "$prefix/share/man/man1/$page.1"
done
# A moved prefix still finds its own runtime interfaces, not the source's:
# without StableRep.ig there, the instance does not check.
moved=$prefix/moved
mkdir "$moved" && cp -r "$prefix/bin" "$prefix/share" "$moved"/
(cd "$work" && "$moved/bin/m3check" -StableRuntime StableAcct.i3 StableAcctRep.i3)
rm "$moved/share/durastub/runtime/StableRep.ig"
if (cd "$work" && "$moved/bin/m3check" -StableRuntime StableAcctRep.i3 >/dev/null 2>&1); then
  echo "m3check -StableRuntime did not use the runtime installed beside it"; exit 1
fi
