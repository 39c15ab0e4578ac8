#!/usr/bin/python3
"""Makes the .xls samples of tests/data/workbook/xls/ with the real writers (run by hand with
Debian's /usr/bin/python3; the results are committed, the tests need none of the writers):

  xlwt.xls           python3-xlwt 1.3: BIFF8, formulas without cached results
  libreoffice.xls    LibreOffice 7.4 headless (libreoffice-calc-nogui), from a flat ODS made
                     here: `soffice --headless --convert-to xls`; formulas with cached results
  sheetjs_biff8.xls  SheetJS (npm package xlsx, installed in a temporary folder), bookType biff8
  sheetjs_biff5.xls  the same, bookType biff5 (Excel 5 texts in code page 1252)

small seeds for the .xls fuzz target (fuzz/corpus/workbook_xls_fuzz/): xlwt_formulas.xls and
libreoffice_shared_formulas.xls (a few cells, formulas, a shared formula),
and expected_cells.tsv: every cell each writer was given, as the workbook should read it:
file, sheet number, sheet name, cell, text, value, result text ("" for none). The active
sheet is a line with the cell "active". Texts hold no tabs or line breaks.
"""
import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile

import xlwt

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xls")

# Two texts longer than one record (8224 bytes): the shared-text table runs on into
# CONTINUE records, once in 8-bit and once in 16-bit characters.
LONG_LATIN = "".join("%05d;" % i for i in range(1600))          # 9600 characters
LONG_GREEK = "αβγδεζηθικλμνξοπρστυφχψω" * 220                    # 5280 characters, 10560 bytes
DATE = datetime.date(2024, 3, 15)
SERIAL = float((DATE - datetime.date(1899, 12, 30)).days)        # 45366
ACTIVE = 1                                                        # "Zweite" is the active sheet


def num(v):
    """A number cell's text as the workbook shows it: the shortest round trip."""
    r = repr(float(v))
    if r.endswith(".0"):
        r = r[:-2]
    if "e+" in r:
        mant, exp = r.split("e+")
        r = mant + "e+" + exp
    return r


# The content: (sheet, row, column) -> what each writer is given. Kinds:
#   ("n", value)  ("s", text)  ("b", bool)  ("e", "#DIV/0!")  ("d", date serial)
#   ("f", formula without "=", kind of result, result)
SHEETS = ["Zahlen", "Zweite", "Ωmega & Co"]
CELLS = [
    (0, 1, 1, ("n", 1)), (0, 1, 2, ("n", 2.5)), (0, 1, 3, ("n", -0.125)), (0, 1, 4, ("n", 1e20)),
    (0, 1, 5, ("n", 123456789012)), (0, 1, 6, ("n", 0.1)),
    (0, 2, 1, ("s", "Grün")), (0, 2, 2, ("s", "Ωμέγα λ")), (0, 2, 3, ("s", LONG_LATIN)), (0, 2, 4, ("s", LONG_GREEK)),
    (0, 3, 1, ("b", True)), (0, 3, 2, ("b", False)),
    (0, 4, 1, ("d", SERIAL)), (0, 4, 2, ("d", SERIAL + 0.5)),
    (0, 5, 1, ("e", "#DIV/0!")), (0, 5, 2, ("e", "#N/A")),
    (0, 6, 1, ("f", "A1*2", "n", 2)), (0, 6, 2, ("f", "SUM(A1:C1)", "n", 3.375)),
    (0, 6, 3, ("f", '"x"&A2', "s", "xGrün")), (0, 6, 4, ("f", "A1>0", "b", True)),
    (0, 6, 5, ("f", 'IF(A1>5,"big","small")', "s", "small")), (0, 6, 6, ("f", "'Zweite'!A1+1", "n", 42)),
    (0, 7, 1, ("f", "(A1+B1)*-C1", "n", 0.4375)), (0, 7, 2, ("f", "ROUND(B1^2,1)", "n", 6.3)),
    (0, 7, 3, ("f", "1/0", "e", "#DIV/0!")), (0, 7, 4, ("f", "AVERAGE(A1:B1,C1)", "n", 3.375 / 3)),
    (1, 1, 1, ("n", 41)), (1, 1, 2, ("s", "zweites Blatt")),
    # A filled-down formula: LibreOffice stores such a run as one shared formula.
    *[(1, r, 1, ("f", "A%d+1" % (r - 1), "n", 40 + r)) for r in range(2, 7)],
    (2, 3, 2, ("s", "unten")),
]


def expected_rows(name, writer):
    """The cells as the reader should give them, for one writer."""
    rows = []
    sheetjs = writer.startswith("sheetjs")

    def written(t):
        # SheetJS cuts texts at 255 characters; its BIFF5 writes "_" for all but ASCII.
        if sheetjs:
            t = t[:255]
        if writer == "sheetjs5":
            t = "".join(ch if ord(ch) < 128 else "_" for ch in t)
        return t

    for sheet, r, c, cell in CELLS:
        kind = cell[0]
        col = ""
        n = c
        while n:
            n, rem = divmod(n - 1, 26)
            col = chr(65 + rem) + col
        ref = "%s%d" % (col, r)
        text, value, result = "", "", ""
        if kind in ("n", "d"):
            text, value = num(cell[1]), num(cell[1])
        elif kind == "s":
            text = cell[1]
        elif kind == "b" and writer == "libreoffice":
            # LibreOffice keeps a truth value as a number shown as one, and writes the number.
            text = value = "1" if cell[1] else "0"
        elif kind == "b":
            text, value = ("TRUE", "1") if cell[1] else ("FALSE", "0")
        elif kind == "e":
            text = cell[1]
            if writer in ("xlwt", "libreoffice") and cell[1] == "#N/A":
                text = "=NA()"
                result = "#N/A"
            elif writer in ("xlwt", "libreoffice"):
                text = "=1/0"
                result = "#DIV/0!"
            if writer == "xlwt":
                result = ""
        elif kind == "f":
            if writer.startswith("sheetjs"):
                # SheetJS writes the cached results of formulas, not their tokens.
                f, rk, rv = cell[1], cell[2], cell[3]
                if rk == "n":
                    text, value = num(rv), num(rv)
                elif rk == "b":
                    text, value = ("TRUE", "1") if rv else ("FALSE", "0")
                else:
                    text = rv
            else:
                text = "=" + cell[1]
                rk, rv = cell[2], cell[3]
                if writer == "xlwt":
                    pass  # xlwt stores no results: the workbook calculates them
                elif rk == "n":
                    value = num(rv)
                elif rk == "b":
                    value, result = ("1", "TRUE") if rv else ("0", "FALSE")
                else:
                    result = rv
        rows.append([name, str(sheet), written(SHEETS[sheet]), ref, written(text), value, written(result)])
    # SheetJS writes no active sheet into BIFF files, and LibreOffice converting without a
    # window keeps none: their first sheet is the active one. xlwt's is the second.
    active = ACTIVE if writer == "xlwt" else 0
    rows.append([name, str(active), written(SHEETS[active]), "active", "", "", ""])
    return rows


def make_xlwt(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheets = [book.add_sheet(n) for n in SHEETS]
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    for sheet, r, c, cell in CELLS:
        ws, row, col = sheets[sheet], r - 1, c - 1
        kind = cell[0]
        if kind in ("n", "s", "b"):
            ws.write(row, col, cell[1])
        elif kind == "d":
            ws.write(row, col, cell[1], date_style)
        elif kind == "e":
            ws.write(row, col, xlwt.Formula("1/0" if cell[1] == "#DIV/0!" else "NA()"))
        else:
            ws.write(row, col, xlwt.Formula(cell[1]))
    sheets[ACTIVE].set_selected(True)
    sheets[0].set_selected(False)
    book.active_sheet = ACTIVE
    book.save(path)


def fods_cell(cell):
    kind = cell[0]
    esc = lambda s: s.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")
    if kind == "n" or kind == "d":
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % float(cell[1])
    if kind == "s":
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % esc(cell[1])
    if kind == "b":
        return '<table:table-cell office:value-type="boolean" office:boolean-value="%s"/>' % ("true" if cell[1] else "false")
    if kind == "e":
        f = "1/0" if cell[1] == "#DIV/0!" else "NA()"
        return '<table:table-cell table:formula="of:=%s"/>' % f
    f = cell[1].replace("'Zweite'!A1", "['Zweite'.A1]")
    for a in ("A1:C1", "A1:B1"):
        f = f.replace(a, "[.%s:.%s]" % tuple(a.split(":")))
    import re
    f = re.sub(r"(?<![.\w'])([A-Z]+[0-9]+)(?![\w\]])", r"[.\1]", f)
    # OpenFormula separates arguments by ";" (outside the quoted texts).
    f = "".join(part if i % 2 else part.replace(",", ";") for i, part in enumerate(re.split(r'("[^"]*")', f)))
    return '<table:table-cell table:formula="of:=%s"/>' % esc(f)


def make_libreoffice(path, work):
    body = []
    for s, name in enumerate(SHEETS):
        cells = {(r, c): cell for sheet, r, c, cell in CELLS if sheet == s}
        rows = max(r for r, _ in cells)
        body.append('<table:table table:name="%s">' % name.replace("&", "&amp;"))
        for r in range(1, rows + 1):
            body.append("<table:table-row>")
            cols = max([c for rr, c in cells if rr == r] or [0])
            for c in range(1, cols + 1):
                body.append(fods_cell(cells[(r, c)]) if (r, c) in cells else "<table:table-cell/>")
            if cols == 0:
                body.append("<table:table-cell/>")
            body.append("</table:table-row>")
        body.append("</table:table>")
    fods = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views">
<config:config-item-map-entry><config:config-item config:name="ViewId" config:type="string">view1</config:config-item>
<config:config-item config:name="ActiveTable" config:type="string">%s</config:config-item>
</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings>
<office:body><office:spreadsheet>%s</office:spreadsheet></office:body></office:document>
""" % (SHEETS[ACTIVE], "".join(body))
    src = os.path.join(work, "libreoffice.fods")
    with open(src, "w", encoding="utf-8") as f:
        f.write(fods)
    # A profile that calculates the flat file's formulas on loading (their results are then
    # the cached values of the .xls).
    os.makedirs(os.path.join(work, "profile", "user"))
    with open(os.path.join(work, "profile", "user", "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse">'
                '<value>0</value></prop></item></oor:items>\n')
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + work + "/profile",
                    "--convert-to", "xls", "--outdir", work, src], check=True, stdout=subprocess.DEVNULL)
    shutil.copy(os.path.join(work, "libreoffice.xls"), path)  # named after the flat file


SHEETJS = r"""
const XLSX = require('xlsx');
const [cellsJson, out5, out8] = process.argv.slice(2);
const spec = JSON.parse(require('fs').readFileSync(cellsJson, 'utf8'));
const codes = {'#DIV/0!': 0x07, '#N/A': 0x2A};
for (const [bookType, out] of [['biff8', out8], ['biff5', out5]]) {
  const wb = XLSX.utils.book_new();
  spec.sheets.forEach((name, s) => {
    const ws = {};
    let maxR = 0, maxC = 0;
    for (const [sheet, r, c, cell] of spec.cells) {
      if (sheet !== s) continue;
      const ref = XLSX.utils.encode_cell({r: r - 1, c: c - 1});
      maxR = Math.max(maxR, r - 1); maxC = Math.max(maxC, c - 1);
      const k = cell[0];
      if (k === 'n') ws[ref] = {t: 'n', v: cell[1]};
      else if (k === 'd') ws[ref] = {t: 'n', v: cell[1], z: 'yyyy-mm-dd'};
      else if (k === 's') ws[ref] = {t: 's', v: cell[1]};
      else if (k === 'b') ws[ref] = {t: 'b', v: cell[1]};
      else if (k === 'e') ws[ref] = {t: 'e', v: codes[cell[1]]};
      else {
        const rk = cell[2], rv = cell[3];
        ws[ref] = {f: cell[1], t: rk === 'n' ? 'n' : rk === 'b' ? 'b' : rk === 'e' ? 'e' : 's', v: rk === 'e' ? codes[rv] : rv};
      }
    }
    ws['!ref'] = XLSX.utils.encode_range({s: {r: 0, c: 0}, e: {r: maxR, c: maxC}});
    XLSX.utils.book_append_sheet(wb, ws, name);
  });
  wb.Workbook = {Views: [{activeTab: spec.active}]};
  XLSX.writeFile(wb, out, {bookType});
}
"""


def make_sheetjs(path5, path8, work):
    npm = os.path.join(work, "npm")
    os.makedirs(npm)
    subprocess.run(["npm", "install", "--silent", "--prefix", npm, "xlsx@0.18.5"], check=True)
    spec = os.path.join(work, "cells.json")
    with open(spec, "w", encoding="utf-8") as f:
        json.dump({"sheets": SHEETS, "cells": CELLS, "active": ACTIVE}, f, ensure_ascii=False)
    script = os.path.join(npm, "write.js")
    with open(script, "w") as f:
        f.write(SHEETJS)
    subprocess.run(["node", script, spec, path5, path8], check=True, cwd=npm)


SEED_CELLS = [(0, 1, 1, ("n", 1.5)), (0, 1, 2, ("s", "Grün")), (0, 1, 3, ("b", True)),
              (0, 2, 1, ("f", "A1*2", "n", 3)), (0, 2, 2, ("f", '"x"&B1', "s", "xGrün")),
              (0, 2, 3, ("f", "IF(C1,SUM(A1:A2),0)", "n", 4.5)), (1, 1, 1, ("n", 2))] + \
             [(0, r, 1, ("f", "A%d+1" % (r - 1), "n", 3 + r - 2)) for r in range(3, 6)]


def make_seeds(work):
    global CELLS, SHEETS
    seeds = os.path.join(os.path.dirname(HERE), "..", "..", "..", "fuzz", "corpus", "workbook_xls_fuzz")
    saved = CELLS, SHEETS
    CELLS, SHEETS = SEED_CELLS, ["Seed", "Zwei"]
    try:
        make_xlwt(os.path.join(seeds, "xlwt_formulas.xls"))
        if shutil.which("soffice"):
            os.makedirs(os.path.join(work, "seed"))
            make_libreoffice(os.path.join(seeds, "libreoffice_shared_formulas.xls"), os.path.join(work, "seed"))
    finally:
        CELLS, SHEETS = saved


def main():
    os.makedirs(HERE, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory() as work:
        make_seeds(work)
        make_xlwt(os.path.join(HERE, "xlwt.xls"))
        rows += expected_rows("xlwt.xls", "xlwt")
        if shutil.which("soffice"):
            make_libreoffice(os.path.join(HERE, "libreoffice.xls"), work)
            rows += expected_rows("libreoffice.xls", "libreoffice")
        else:
            print("no soffice: libreoffice.xls not made", file=sys.stderr)
        if shutil.which("npm") and shutil.which("node"):
            make_sheetjs(os.path.join(HERE, "sheetjs_biff5.xls"), os.path.join(HERE, "sheetjs_biff8.xls"), work)
            rows += expected_rows("sheetjs_biff8.xls", "sheetjs")
            rows += expected_rows("sheetjs_biff5.xls", "sheetjs5")
        else:
            print("no npm/node: the SheetJS samples not made", file=sys.stderr)
    with open(os.path.join(HERE, "expected_cells.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("file\tsheet\tname\tcell\ttext\tvalue\tresult\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


if __name__ == "__main__":
    main()
