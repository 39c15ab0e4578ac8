#!/usr/bin/python3
"""Makes the .xlsx and .ods samples of the workbook readers' test with the real writers,
each beside a table of the cells it holds (<sample>.expected.tsv), made from what was
written. Run by hand with Debian's python (the results are committed):

  /usr/bin/python3 tests/data/workbook/make_samples_xlsx_ods.py

Writers: python3-openpyxl, python3-xlsxwriter, pandas (to_excel, openpyxl engine),
SheetJS (npm package `xlsx`, installed into a temporary folder; skipped without npm) and
LibreOffice headless (`soffice --convert-to`, from a flat OpenDocument file written here;
skipped without soffice).

The expected table, one line each, tab separated, "\\t", "\\n" and "\\\\" escaped:
  sheet  INDEX  NAME
  active INDEX
  cell   SHEET  REF  KIND  TEXT  VALUE  RESULT
KIND "n": a number, its text is the reader's shortest text of VALUE; KIND "t": TEXT as it
stands. VALUE is empty for none; RESULT is a formula's text result or error name.
"""
import datetime
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import openpyxl
import pandas
import xlsxwriter

OUT = pathlib.Path(__file__).resolve().parent / "samples"

DATE = datetime.datetime(2024, 1, 15, 12, 0)
DATE_SERIAL = 45306.5
TEXTS = ["Wellenzahl", "Größe äöü ß µ", "αβγ Δλ Ωμέγα", "Ünïcödé € – “quotes”", "tab\there", "two\nlines"]


def esc(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def col_name(c):
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


class Expected:
    """What a sample holds, as the reader must give it."""

    def __init__(self):
        self.sheets = []
        self.active = 0
        self.cells = []

    def sheet(self, name):
        self.sheets.append(name)
        return len(self.sheets) - 1

    def number(self, s, ref, v):
        self.cells.append((s, ref, "n", "", repr(float(v)), ""))

    def text(self, s, ref, t):
        self.cells.append((s, ref, "t", t, "", ""))

    def boolean(self, s, ref, b):
        self.cells.append((s, ref, "t", "TRUE" if b else "FALSE", "1.0" if b else "0.0", ""))

    def error(self, s, ref, e):
        self.cells.append((s, ref, "t", e, "", ""))

    def formula(self, s, ref, f, cached=None):
        """f with "=" ("=A1*2") or an array's "{=...}"; cached: number, text, bool, error or None."""
        value, result = "", ""
        if isinstance(cached, bool):
            value, result = ("1.0" if cached else "0.0"), ("TRUE" if cached else "FALSE")
        elif isinstance(cached, (int, float)):
            value = repr(float(cached))
        elif isinstance(cached, str):
            result = cached
        self.cells.append((s, ref, "t", f, value, result))

    def write(self, path):
        lines = [f"sheet\t{i}\t{esc(n)}" for i, n in enumerate(self.sheets)]
        lines.append(f"active\t{self.active}")
        for s, ref, kind, text, value, result in self.cells:
            lines.append("\t".join(["cell", str(s), ref, kind, esc(text), value, esc(result)]))
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")


# The content every writer puts in as far as it can: the first sheet's plain cells.
def plain_cells():
    return [
        ("A1", "s", TEXTS[0]), ("B1", "s", TEXTS[1]), ("C1", "s", TEXTS[2]), ("D1", "s", TEXTS[3]),
        ("A2", "n", 400.5), ("B2", "n", -2.5e-07), ("C2", "n", 1e20), ("D2", "n", 7),
        ("A3", "n", 401.0), ("B3", "b", True), ("C3", "b", False), ("D3", "s", TEXTS[4]),
        ("A4", "n", 401.5), ("B4", "d", DATE), ("D4", "s", TEXTS[5]),
    ]


def expect_plain(e, s, skip=()):
    for ref, kind, v in plain_cells():
        if ref in skip:
            continue
        if kind == "s":
            e.text(s, ref, v)
        elif kind == "n":
            e.number(s, ref, v)
        elif kind == "b":
            e.boolean(s, ref, v)
        elif kind == "d":
            e.number(s, ref, DATE_SERIAL)


def make_openpyxl(path):
    """Absolute part names, shared strings, no cached values (openpyxl cannot write them)."""
    e = Expected()
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Daten"
    s = e.sheet("Daten")
    for ref, kind, v in plain_cells():
        ws[ref] = v
        if kind == "d":
            ws[ref].number_format = "yyyy-mm-dd hh:mm"
    expect_plain(e, s)
    ws["C4"] = "#N/A"
    e.error(s, "C4", "#N/A")
    ws["A5"] = "=A2*2"
    e.formula(s, "A5", "=A2*2")
    ws["B5"] = '=B1&"!"'
    e.formula(s, "B5", '=B1&"!"')
    ws["E1"] = "=A2:A4*2"
    ws.formula_attributes["E1"] = {"t": "array", "ref": "E1:E3"}
    for r in (1, 2, 3):
        e.formula(s, f"E{r}", "{=A2:A4*2}")
    ws2 = wb.create_sheet("Ωμέγα")
    s2 = e.sheet("Ωμέγα")
    ws2["A1"] = "Zweites Blatt"
    e.text(s2, "A1", "Zweites Blatt")
    ws2["B2"] = "=Daten!A2+1"
    e.formula(s2, "B2", "=Daten!A2+1")
    wb.active = 1
    e.active = 1
    wb.save(path)
    return e


def make_xlsxwriter(path):
    """Shared strings, rich text, cached results of every kind, an array formula."""
    e = Expected()
    wb = xlsxwriter.Workbook(str(path))
    ws = wb.add_worksheet("Daten")
    s = e.sheet("Daten")
    date_format = wb.add_format({"num_format": "yyyy-mm-dd hh:mm"})
    for ref, kind, v in plain_cells():
        if kind == "s":
            ws.write_string(ref, v)
        elif kind == "n":
            ws.write_number(ref, v)
        elif kind == "b":
            ws.write_boolean(ref, v)
        elif kind == "d":
            ws.write_datetime(ref, v, date_format)
    expect_plain(e, s)
    bold = wb.add_format({"bold": True})
    ws.write_rich_string("C4", "Fett ", bold, "ßα", " normal")
    e.text(s, "C4", "Fett ßα normal")
    ws.write_formula("A5", "=A2*2", None, 801)
    e.formula(s, "A5", "=A2*2", 801.0)
    ws.write_formula("B5", '=B1&"!"', None, TEXTS[1] + "!")
    e.formula(s, "B5", '=B1&"!"', TEXTS[1] + "!")
    ws.write_formula("C5", "=1/0", None, "#DIV/0!")
    e.formula(s, "C5", "=1/0", "#DIV/0!")
    ws.write_formula("D5", "=A2>400", None, True)
    e.formula(s, "D5", "=A2>400", True)
    # The writer gives the block's first cell the value; the others it writes as 0.
    ws.write_array_formula("E1:E3", "{=A2:A4*2}", None, 801)
    e.formula(s, "E1", "{=A2:A4*2}", 801.0)
    e.formula(s, "E2", "{=A2:A4*2}", 0.0)
    e.formula(s, "E3", "{=A2:A4*2}", 0.0)
    ws2 = wb.add_worksheet("Ωμέγα")
    s2 = e.sheet("Ωμέγα")
    ws2.write_string("A1", "Zweites Blatt")
    e.text(s2, "A1", "Zweites Blatt")
    ws2.write_formula("B2", "=Daten!A2+1", None, 401.5)
    e.formula(s2, "B2", "=Daten!A2+1", 401.5)
    ws3 = wb.add_worksheet("Leer")
    e.sheet("Leer")
    ws2.activate()
    e.active = 1
    del ws3
    wb.close()
    return e


def make_pandas(path):
    """DataFrames through to_excel's default engine (openpyxl): a header row, NaN left out."""
    e = Expected()
    df = pandas.DataFrame({"Probe": ["Glas", "Quarz ä", "Saphir α"], "n": [1.5, float("nan"), 1.77],
                           "ok": [True, False, True], "Datum": [DATE, DATE, DATE]})
    df2 = pandas.DataFrame({"x": [1, 2], "y": [0.25, -3e-9]})
    with pandas.ExcelWriter(path, engine="openpyxl") as w:
        df.to_excel(w, sheet_name="Proben", index=False)
        df2.to_excel(w, sheet_name="Zahlen", index=False)
    s = e.sheet("Proben")
    for c, name in enumerate(df.columns, start=1):
        e.text(s, f"{col_name(c)}1", name)
    for r, row in enumerate(df.itertuples(index=False), start=2):
        e.text(s, f"A{r}", row[0])
        if row[1] == row[1]:
            e.number(s, f"B{r}", row[1])
        e.boolean(s, f"C{r}", bool(row[2]))
        e.number(s, f"D{r}", DATE_SERIAL)
    s2 = e.sheet("Zahlen")
    e.text(s2, "A1", "x")
    e.text(s2, "B1", "y")
    for r, (x, y) in enumerate(zip(df2.x, df2.y), start=2):
        e.number(s2, f"A{r}", x)
        e.number(s2, f"B{r}", y)
    return e


SHEETJS = r"""
const XLSX = require('xlsx');
const [out, kind] = process.argv.slice(2);
const T = JSON.parse(process.argv[4]);
const ws = XLSX.utils.aoa_to_sheet([[T[0], T[1], T[2], T[3]], [400.5, -2.5e-7, 1e20, 7], [401, true, false, T[4]],
                                    [401.5, 45306.5, null, T[5]]]);
ws['B4'].z = 'yyyy-mm-dd hh:mm';
ws['C4'] = {t: 'e', v: 0x2A};
ws['A5'] = {t: 'n', v: 801, f: 'A2*2'};
ws['B5'] = {t: 's', v: T[1] + '!', f: 'B1&"!"'};
ws['C5'] = {t: 'e', v: 0x07, f: '1/0'};
ws['D5'] = {t: 'b', v: true, f: 'A2>400'};
if (kind === 'xlsx') {
  ws['E1'] = {t: 'n', v: 801, f: 'A2:A4*2', F: 'E1:E3'};
  ws['E2'] = {t: 'n', v: 802, F: 'E1:E3'};
  ws['E3'] = {t: 'n', v: 803, F: 'E1:E3'};
}
ws['!ref'] = 'A1:E5';
const ws2 = XLSX.utils.aoa_to_sheet([['Zweites Blatt'], [null, 401.5]]);
ws2['B2'].f = 'Daten!A2+1';
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, 'Daten');
XLSX.utils.book_append_sheet(wb, ws2, 'Ωμέγα');
XLSX.writeFile(wb, out, {bookType: kind});
"""


def make_sheetjs(tmp, path, kind):
    """Inline and formula strings (t="str"), cached results, error cells, an array formula."""
    js = tmp / "sheetjs"
    if not (js / "node_modules" / "xlsx").exists():
        js.mkdir(exist_ok=True)
        subprocess.run(["npm", "install", "--silent", "--prefix", str(js), "xlsx"], check=True)
    script = js / "write.js"
    script.write_text(SHEETJS)
    import json
    subprocess.run(["node", str(script), str(path), kind, json.dumps(TEXTS)], check=True,
                   env={**os.environ, "NODE_PATH": str(js / "node_modules")})
    e = Expected()
    s = e.sheet("Daten")
    expect_plain(e, s)
    # Its OpenDocument writer leaves error cells out, and neither writer keeps the active sheet.
    if kind == "xlsx":
        e.error(s, "C4", "#N/A")
        e.formula(s, "C5", "=1/0", "#DIV/0!")
    e.formula(s, "A5", "=A2*2", 801.0)
    e.formula(s, "B5", '=B1&"!"', TEXTS[1] + "!")
    e.formula(s, "D5", "=A2>400", True)
    if kind == "xlsx":
        for r in (1, 2, 3):
            e.formula(s, f"E{r}", "{=A2:A4*2}", 800.0 + r)
    s2 = e.sheet("Ωμέγα")
    e.text(s2, "A1", "Zweites Blatt")
    e.formula(s2, "B2", "=Daten!A2+1", 401.5)
    return e


def fods_cell(kind, v, formula=None, extra=""):
    from xml.sax.saxutils import escape, quoteattr
    f = f" table:formula={quoteattr(formula)}" if formula else ""
    if kind == "s":
        paragraphs = "".join(f"<text:p>{escape(p).replace(chr(9), '<text:tab/>')}</text:p>" for p in v.split("\n"))
        return f'<table:table-cell{f}{extra} office:value-type="string" calcext:value-type="string">{paragraphs}</table:table-cell>'
    if kind == "n":
        return f'<table:table-cell{f}{extra} office:value-type="float" office:value="{v!r}"><text:p>{v}</text:p></table:table-cell>'
    if kind == "b":
        b = "true" if v else "false"
        return f'<table:table-cell{f}{extra} office:value-type="boolean" office:boolean-value="{b}"><text:p>{b.upper()}</text:p></table:table-cell>'
    if kind == "d":
        return (f'<table:table-cell{f}{extra} table:style-name="date" office:value-type="date" '
                f'office:date-value="{v.isoformat()}"><text:p>{v}</text:p></table:table-cell>')
    return "<table:table-cell/>"


def make_libreoffice(tmp, xlsx_path, ods_path):
    """A flat OpenDocument file converted by LibreOffice: a formula filled down (a shared
    formula in .xlsx), a matrix formula, repeated rows and cells, fills."""
    rows = {}
    for ref, kind, v in plain_cells():
        rows.setdefault(int(ref[1:]), {})[ord(ref[0]) - 64] = fods_cell(kind, v)
    # Runs of spaces are text:s elements in OpenDocument.
    rows[3][4] = '<table:table-cell office:value-type="string"><text:p>zwei<text:s text:c="2"/>Leer</text:p></table:table-cell>'
    rows[4][3] = '<table:table-cell table:style-name="yellow" office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>'
    # A formula filled down column F (rows 2-4), a matrix in E1:E3.
    for r in (2, 3, 4):
        rows[r][6] = fods_cell("n", 801.0 + (r - 2), f"of:=[.A{r}]*2")
    rows[1][5] = ('<table:table-cell table:formula="of:=[.A2:.A4]*2" table:number-matrix-columns-spanned="1" '
                  'table:number-matrix-rows-spanned="3" office:value-type="float" office:value="801"><text:p>801</text:p></table:table-cell>')
    rows[2][5] = fods_cell("n", 802.0)
    rows[3][5] = fods_cell("n", 803.0)
    rows[5] = {1: fods_cell("n", 801.0, "of:=[.A2]*2"), 2: fods_cell("s", TEXTS[1] + "!", 'of:=[.B1]&"!"'),
               4: fods_cell("b", True, "of:=[.A2]>400")}
    body = []
    for r in sorted(rows):
        cells, col = [], 1
        for c in sorted(rows[r]):
            if c > col:
                cells.append(f'<table:table-cell table:number-columns-repeated="{c - col}"/>')
            cells.append(rows[r][c])
            col = c + 1
        body.append("<table:table-row>" + "".join(cells) + "</table:table-row>")
    body.append('<table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="5"/></table:table-row>')
    body.append('<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2" '
                'office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell></table:table-row>')
    fods = f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"
 xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views">
  <config:config-item-map-entry><config:config-item config:name="ViewId" config:type="string">view1</config:config-item>
  <config:config-item config:name="ActiveTable" config:type="string">Ωμέγα</config:config-item></config:config-item-map-entry>
 </config:config-item-map-indexed></config:config-item-set></office:settings>
 <office:automatic-styles>
  <number:date-style style:name="N1"><number:year/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
  <style:style style:name="date" style:family="table-cell" style:data-style-name="N1"/>
  <style:style style:name="yellow" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/><style:text-properties fo:color="#ff0000"/></style:style>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Daten"><table:table-column table:number-columns-repeated="6"/>{"".join(body)}</table:table>
  <table:table table:name="Ωμέγα"><table:table-column/><table:table-row><table:table-cell office:value-type="string"><text:p>Zweites Blatt</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell/><table:table-cell table:formula="of:=[Daten.A2]+1" office:value-type="float" office:value="401.5"><text:p>401.5</text:p></table:table-cell></table:table-row></table:table>
 </office:spreadsheet></office:body></office:document>
"""
    src = tmp / "libreoffice.fods"
    src.write_text(fods, encoding="utf-8")
    for kind, path in (("xlsx", xlsx_path), ("ods", ods_path)):
        subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/lo_profile", "--headless", "--convert-to",
                        kind, "--outdir", str(tmp), str(src)], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(tmp / f"libreoffice.{kind}", path)
    # LibreOffice keeps no active sheet when converting; its .xlsx writes a truth-valued
    # formula's result as a number.
    expected = []
    for kind in ("xlsx", "ods"):
        e = Expected()
        libreoffice_cells(e, kind)
        expected.append(e)
    return expected


def libreoffice_cells(e, kind):
    s = e.sheet("Daten")
    expect_plain(e, s, skip=("D3",))
    e.text(s, "D3", "zwei  Leer")
    e.number(s, "C4", 3)
    for r in (2, 3, 4):
        e.formula(s, f"F{r}", f"=A{r}*2", 801.0 + (r - 2))
    for r in (1, 2, 3):
        e.formula(s, f"E{r}", "{=A2:A4*2}", 800.0 + r)
    e.formula(s, "A5", "=A2*2", 801.0)
    e.formula(s, "B5", '=B1&"!"', TEXTS[1] + "!")
    e.formula(s, "D5", "=A2>400", True if kind == "ods" else 1.0)
    for r in (9, 10):
        e.number(s, f"A{r}", 5)
        e.number(s, f"B{r}", 5)
    s2 = e.sheet("Ωμέγα")
    e.text(s2, "A1", "Zweites Blatt")
    e.formula(s2, "B2", "=Daten!A2+1", 401.5)


def main():
    OUT.mkdir(exist_ok=True)
    with tempfile.TemporaryDirectory() as t:
        tmp = pathlib.Path(t)
        made = {
            "openpyxl.xlsx": lambda p: make_openpyxl(p),
            "xlsxwriter.xlsx": lambda p: make_xlsxwriter(p),
            "pandas.xlsx": lambda p: make_pandas(p),
        }
        if shutil.which("npm") and shutil.which("node"):
            made["sheetjs.xlsx"] = lambda p: make_sheetjs(tmp, p, "xlsx")
            made["sheetjs.ods"] = lambda p: make_sheetjs(tmp, p, "ods")
        else:
            print("npm/node missing: SheetJS samples skipped", file=sys.stderr)
        for name, make in made.items():
            e = make(OUT / name)
            e.write(OUT / (name + ".expected.tsv"))
        if shutil.which("soffice"):
            ex, eo = make_libreoffice(tmp, OUT / "libreoffice.xlsx", OUT / "libreoffice.ods")
            ex.write(OUT / "libreoffice.xlsx.expected.tsv")
            eo.write(OUT / "libreoffice.ods.expected.tsv")
        else:
            print("soffice missing: LibreOffice samples skipped", file=sys.stderr)


if __name__ == "__main__":
    main()
