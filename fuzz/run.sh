#!/usr/bin/env bash
# Fuzzes each target for SECONDS (default 300) into its corpus directory and prints a
# table: target, runs, executions per second, coverage, findings.
# Usage: fuzz/run.sh [SECONDS] [TARGET...]   (default: every target, one after the other)
#
# New inputs that reach new code land in fuzz/corpus/<target>/ under their SHA-1 (ignored
# by git, so the next run goes on from them); afterwards a merge drops those that add no
# coverage. The named files there are the committed seeds. A finding stops that target's
# run and is left in build-fuzz/findings/<target>/ (crash-*, leak-*, timeout-*, oom-*):
# minimize it, commit it to the corpus under a telling name and test the fixed behaviour.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=300
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
source scripts/common.sh
ensure_fuzz_packages
build_fuzz_targets

TIMEOUT=${FUZZ_TIMEOUT:-10}
RSS_LIMIT=${FUZZ_RSS_LIMIT_MB:-2048}
# Longer seeds (the fixtures) are cut to this; it keeps the fuzzer fast and its inputs small.
MAX_LEN=${FUZZ_MAX_LEN:-4096}
fixtures=${TRACTO_FIXTURES:-../shared/fixtures}
bin=build-fuzz/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$bin/targets.txt")
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

finding_files() {
  find build-fuzz/findings -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) "$@"
}
mkdir -p build-fuzz/findings
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
rows=()
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "No fuzz target $t (see $bin/targets.txt)"; exit 2; }
  corpus=fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  log=build-fuzz/findings/$t.log
  mkdir -p "$corpus" "$findings"
  before=$(finding_files -path "$findings/*" | wc -l)
  # The fixtures only seed: libFuzzer writes into the first directory alone.
  seeds=()
  [ -d "$fixtures" ] && seeds=("$fixtures")
  # A target's dictionary of telling tokens sits beside it as <target>.dict.
  dict=()
  [ -f "$bin/$t.dict" ] && dict=(-dict="$bin/$t.dict")
  echo "Fuzzing $t for ${seconds}s ..."
  "$bin/$t" -max_total_time="$seconds" -timeout="$TIMEOUT" -rss_limit_mb="$RSS_LIMIT" \
    -malloc_limit_mb="$RSS_LIMIT" -max_len="$MAX_LEN" -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || true
  after=$(finding_files -path "$findings/*" | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2 || true)
  rows+=("$t|${runs:--}|${speed:--}|${cov:--}|$((after - before))")

  # Keep the corpus small: the inputs the fuzzer added (named by their SHA-1) stay only
  # when a coverage-preserving merge keeps them.
  kept=$(mktemp -d)
  "$bin/$t" -merge=1 -timeout="$TIMEOUT" -rss_limit_mb="$RSS_LIMIT" -max_len="$MAX_LEN" \
    -artifact_prefix="$findings/" "$kept" "$corpus" >"${log%.log}.merge.log" 2>&1 || true
  if [ -n "$(ls -A "$kept")" ]; then
    for f in "$corpus"/*; do
      name=$(basename "$f")
      if [[ "$name" =~ ^[0-9a-f]{40}$ ]] && [ ! -e "$kept/$name" ]; then
        rm -f "$f"
      fi
    done
  fi
  rm -rf "$kept"
done

echo
printf '%-28s %12s %8s %6s %9s\n' target runs exec/s cov findings
for r in "${rows[@]}"; do
  IFS='|' read -r t runs speed cov found <<<"$r"
  printf '%-28s %12s %8s %6s %9s\n' "$t" "$runs" "$speed" "$cov" "$found"
done
total=0
for r in "${rows[@]}"; do total=$((total + ${r##*|})); done
if [ "$total" -gt 0 ]; then
  echo
  echo "Findings (the report is in build-fuzz/findings/<target>.log):"
  finding_files -newer "$stamp"
  echo "Minimize one: build-fuzz/fuzz/<target> -minimize_crash=1 -runs=100000 <file>"
  exit 1
fi
