#!/usr/bin/env bash
# Tracto and tracto-cli write their settings, working copies and temporary files into the
# XDG folders only: run from a folder of their own, they leave it as it was.
#   check_nothing_beside_program.sh TRACTO TRACTO_CLI
set -euo pipefail
sandbox=$(mktemp -d)
trap 'chmod -R u+w "$sandbox"; rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/bin" "$sandbox/home" "$sandbox/tmp" "$sandbox/work" "$sandbox/run"
chmod 700 "$sandbox/run"
cp "$1" "$sandbox/bin/Tracto"
cp "$2" "$sandbox/bin/tracto-cli"
export HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/home/data" TMPDIR="$sandbox/tmp"
export XDG_RUNTIME_DIR="$sandbox/run" QT_QPA_PLATFORM=offscreen
before=$(ls -A "$sandbox/bin")
w="$sandbox/work"
printf '400 1\r\n450 2\r\n500 3\r\n' > "$w/table.xy"
"$sandbox/bin/tracto-cli" convert "$w/table.xy" "$w/table.std" >/dev/null
"$sandbox/bin/tracto-cli" convert "$w/table.xy" "$w/table.v98" --to v98 >/dev/null
"$sandbox/bin/tracto-cli" formula "X/100" "$w/formula.xy" --unit nm --min 400 --max 500 --points 11 >/dev/null
# Tracto opens the files and keeps running; a few seconds are enough for the start.
(cd "$w" && timeout 4 "$sandbox/bin/Tracto" table.std table.v98 >/dev/null 2>&1) || true
after=$(ls -A "$sandbox/bin")
if [ "$before" != "$after" ]; then
  echo "written beside the program:"; diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
# The configuration was read through its working copy in the data folder.
[ -d "$XDG_DATA_HOME/Tracto" ] || { echo "no working folder in XDG_DATA_HOME"; exit 1; }
echo "nothing beside the program; data folder: $(ls -A "$XDG_DATA_HOME/Tracto" | tr '\n' ' ')"
