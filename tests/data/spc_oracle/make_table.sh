#!/usr/bin/env bash
# Writes spc_parser.tsv: every subfile of every SPC fixture as the independent reader
# npm spc-parser (1.0.0) reads it. Run by hand when fixtures change:
#   tests/data/spc_oracle/make_table.sh [FIXTURE_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="${1:-$here/../../../../shared/fixtures}/spc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm init -y >/dev/null && npm install --silent spc-parser@1.0.0 >/dev/null)
cat > "$work/dump.js" <<'JS'
const { parse } = require('spc-parser');
const fs = require('fs');
const path = require('path');
console.log(['file', 'subfile', 'points', 'first_x', 'last_x', 'y_first', 'y_mid', 'y_last', 'y_sum'].join('\t'));
for (const f of process.argv.slice(2).sort()) {
  let r;
  try { r = parse(fs.readFileSync(f)); } catch (e) { continue; }  // what it cannot read is left out
  r.spectra.forEach((s, i) => {
    const x = s.variables.x.data, y = s.variables.y.data;
    const sum = y.reduce((a, b) => a + b, 0);
    console.log([path.basename(f), i + 1, x.length, x[0], x[x.length - 1], y[0], y[Math.floor((y.length - 1) / 2)],
                 y[y.length - 1], sum].join('\t'));
  });
}
JS
(cd "$work" && node dump.js "$fixtures"/*) > "$here/spc_parser.tsv"
