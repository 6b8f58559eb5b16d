#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of executions from the seeds, in
# a fresh scratch corpus, with a fixed random seed, so that a test run is
# the same every time; any finding fails the test (libFuzzer writes it to
# the working directory as crash-*, timeout-*, oom-*).
#   run-target.sh TARGET CORPUS SEEDS DICT RUNS
set -euo pipefail
target=$1 corpus=$2 seeds=$3 dict=$4 runs=$5
rm -rf "$corpus"
mkdir -p "$corpus"
cd "$(dirname "$corpus")"
exec "$target" -runs="$runs" -seed=1 -dict="$dict" -max_len=8192 -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 "$corpus" "$seeds"
