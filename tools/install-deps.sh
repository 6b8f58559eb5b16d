#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, quietly.
set -euo pipefail
# clang and its runtime libraries build the fuzz targets (libFuzzer);
# clang-format serves tools/check-format.sh.
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev groff-base man-db clang libclang-rt-14-dev
  clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
