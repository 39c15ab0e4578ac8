#!/usr/bin/env bash
# Builds the fuzz targets (build-fuzz/) and runs every input of fuzz/corpus/<target>/ once
# through its target, and every file of ../shared/fixtures (beside the repository) through
# every target when that folder is there (TRACTO_FIXTURES names another). No fuzzing: the
# same inputs give the same result.
# A crash, a sanitizer report, a leak, an input over the time or memory limit fails.
# Usage: fuzz/replay.sh [TARGET...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
ensure_fuzz_packages
build_fuzz_targets

# Per-input limits (seconds, megabytes); the inputs are small and read in milliseconds.
TIMEOUT=${FUZZ_TIMEOUT:-30}
RSS_LIMIT=${FUZZ_RSS_LIMIT_MB:-2048}
fixtures=${TRACTO_FIXTURES:-../shared/fixtures}
bin=build-fuzz/fuzz
logs=build-fuzz/replay
mkdir -p "$logs"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$bin/targets.txt")
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for t in "${targets[@]}"; do
  inputs=()
  [ -d "fuzz/corpus/$t" ] && mapfile -d '' -t inputs < <(find "fuzz/corpus/$t" -type f -print0 | sort -z)
  if [ -d "$fixtures" ]; then
    mapfile -d '' -t more < <(find "$fixtures" -type f -print0 | sort -z)
    inputs+=("${more[@]}")
  fi
  if [ ${#inputs[@]} -eq 0 ]; then
    echo "$t: no inputs"
    failed+=("$t")
    continue
  fi
  log="$logs/$t.log"
  # Files as arguments: libFuzzer runs each once, whole (no length cap), in one process.
  start=$SECONDS
  if printf '%s\0' "${inputs[@]}" |
      xargs -0 "$bin/$t" -timeout="$TIMEOUT" -rss_limit_mb="$RSS_LIMIT" -malloc_limit_mb="$RSS_LIMIT" \
        >"$log" 2>&1; then
    printf '%-28s %5d inputs  ok  (%ds)\n' "$t" ${#inputs[@]} $((SECONDS - start))
  else
    printf '%-28s %5d inputs  FAILED, see %s\n' "$t" ${#inputs[@]} "$log"
    tail -n 60 "$log"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz replay failed: ${failed[*]}"
  exit 1
fi
echo "Fuzz replay: ${#targets[@]} targets clean"
