#!/usr/bin/python3
# Makes formula_corpus.tsv, the formulas and their results as LibreOffice calculates them
# (run by hand with Debian's python3-openpyxl and libreoffice-calc; the result is committed):
# the input cells and formulas go into an .xlsx without cached results, LibreOffice headless
# converts it (calculating every formula), and the cached results are read back.
#
# formula_corpus.tsv: one cell a line, "cell<TAB>address<TAB>typed text[<TAB>text]" for inputs
# (text: kept as text even when it reads as a number) and
# "formula<TAB>address<TAB>=...<TAB>kind<TAB>result[<TAB>Excel's error]" for formulas, kind
# one of number, text, bool, error.
import os
import subprocess
import sys
import tempfile

import openpyxl

INPUTS = {
    # x and y columns
    **{f"A{i + 1}": v for i, v in enumerate([1.5, 2, 3.25, -4, 5, 6.5, 7, 8, 9.75, 10])},
    **{f"B{i + 1}": v for i, v in enumerate([2.1, 3.9, 6.2, 8.1, 9.8, 12.2, 14.1, 15.9, 18.3, 20.0])},
    "C1": "apple", "C2": "Banana", "C3": "cherry", "C4": "  two  spaces ", "C5": "3",
    # sorted keys and their names
    **{f"D{i + 1}": v for i, v in enumerate([10, 20, 30, 40, 50])},
    **{f"E{i + 1}": v for i, v in enumerate(["ten", "twenty", "thirty", "forty", "fifty"])},
    "F1": 0, "F2": "abc",
    # a table by rows
    **{f"{c}1": i + 1 for i, c in enumerate("GHIJK")},
    **{f"{c}2": t for c, t in zip("GHIJK", ["one", "two", "three", "four", "five"])},
}

# Formulas in column O that others refer to (errors that must stay in their cells).
HELPERS = ["=1/0", "=SQRT(-1)", "=A1*2", "=NOSUCHFUNCTION(1)", "=O3+1", "=O5*O3"]

FORMULAS = r"""
=1+2*3
=(1+2)*3
=2^10
=2^-1
=2^3^2
=10/4
=7-10
=1/3
=5%
=50%*4
=2*3^2
="3"+4
="a"&"b"
=1&2
=A1&"x"
=A1+B1
=A1*B1-C5
=1=1
=1<2
="a"<"b"
="A"="a"
=2>"1"
=1/3*3=1
=SQRT(A1)
=SQRT(16)
=SQRT(-1)
=POWER(2,0.5)
=POWER(A2,3)
=EXP(1)
=EXP(-A1)
=LN(10)
=LN(0)
=LOG(100)
=LOG(8,2)
=LOG(1000,10)
=LOG10(0.001)
=ABS(A4)
=ABS(-2.5)
=SIGN(A4)
=SIGN(0)
=MOD(10,3)
=MOD(-10,3)
=MOD(10,-3)
=MOD(5.5,2)
=MOD(1,0)
=INT(-2.5)
=INT(2.7)
=TRUNC(-2.7)
=TRUNC(3.14159,2)
=ROUND(2.675,2)
=ROUND(-2.5,0)
=ROUND(1234.5678,-2)
=ROUND(A9/3,3)
=ROUNDUP(3.2,0)
=ROUNDUP(-3.21,1)
=ROUNDDOWN(3.99,1)
=ROUNDDOWN(-3.99,0)
=CEILING(2.5,1)
=CEILING(4.42,0.1)
=CEILING(-2.5,-2)
=FLOOR(2.5,1)
=FLOOR(-2.5,-2)
=FLOOR(7.3,0.5)
=FACT(5)
=FACT(0)
=FACT(-1)
=GCD(24,36)
=GCD(7,13)
=LCM(4,6)
=LCM(3,5,7)
=PI()
=PI()*A1^2
=SIN(PI()/6)
=COS(1)
=TAN(0.5)
=ASIN(0.5)
=ACOS(-0.5)
=ATAN(1)
=ATAN2(1,1)
=ATAN2(-1,0.5)
=ATAN2(0,0)
=SINH(1)
=COSH(1)
=TANH(0.5)
=ASINH(1)
=ACOSH(2)
=ATANH(0.5)
=DEGREES(PI())
=RADIANS(180)
=ASIN(2)
=SUM(A1:A10)
=SUM(A1:A10,B1)
=SUM(A1:C10)
=SUM(1,2,3)
=SUMPRODUCT(A1:A10,B1:B10)
=SUMSQ(A1:A5)
=AVERAGE(A1:A10)
=AVERAGE(B1:B10)
=AVERAGE(C1:C3)
=MEDIAN(A1:A10)
=MEDIAN(1,3,2,4)
=STDEV(A1:A10)
=STDEVP(A1:A10)
=VAR(B1:B10)
=VARP(B1:B10)
=STDEV(1)
=MIN(A1:A10)
=MAX(B1:B10)
=MIN(C1:C5)
=PRODUCT(A1:A3)
=COUNT(A1:C10)
=COUNTA(A1:C10)
=COUNTA(C1:C10)
=COUNTIF(A1:A10,">5")
=COUNTIF(A1:A10,"<=3.25")
=COUNTIF(C1:C5,"apple")
=COUNTIF(C1:C5,"b*")
=COUNTIF(A1:A10,7)
=COUNTIF(A1:A10,"<>7")
=SUMIF(A1:A10,">5")
=SUMIF(A1:A10,">5",B1:B10)
=AVERAGEIF(A1:A10,"<5")
=AVERAGEIF(A1:A10,">100")
=LARGE(A1:A10,2)
=SMALL(A1:A10,3)
=LARGE(A1:A10,11)
=SLOPE(B1:B10,A1:A10)
=INTERCEPT(B1:B10,A1:A10)
=CORREL(A1:A10,B1:B10)
=FORECAST(11,B1:B10,A1:A10)
=LINEST(B1:B10,A1:A10)
=IF(A1>1,"big","small")
=IF(A4>0,1)
=IF(A4>0,1,2)
=AND(A1>0,A4>0)
=OR(A1>0,A4>0)
=NOT(A1>2)
=AND(TRUE,TRUE)
=IFERROR(1/F1,"div")
=IFERROR(SQRT(-1),-1)
=IFERROR(5,0)
=ISNUMBER(A1)
=ISNUMBER(C1)
=ISNUMBER(C5)
=ISBLANK(C6)
=ISBLANK(A1)
=INDEX(A1:B10,3,2)
=INDEX(D1:D5,4)
=INDEX(A1:A10,11)
=MATCH(30,D1:D5,0)
=MATCH(35,D1:D5)
=MATCH(5,D1:D5)
=MATCH("cherry",C1:C5,0)
=MATCH("ch*",C1:C5,0)
=VLOOKUP(30,D1:E5,2,FALSE)
=VLOOKUP(35,D1:E5,2)
=VLOOKUP(35,D1:E5,2,FALSE)
=VLOOKUP(30,D1:E5,3,FALSE)
=HLOOKUP(3,G1:K2,2,FALSE)
=HLOOKUP(2.5,G1:K2,2)
=ROW()
=ROW(C7)
=COLUMN()
=COLUMN(D1)
=ROWS(A1:B10)
=COLUMNS(A1:B10)
=LEN("hello")
=LEN(C4)
=LEN(A1)
=LEFT("abcdef",3)
=LEFT("abc")
=RIGHT("abcdef",2)
=MID("abcdef",2,3)
=MID("abc",5,2)
=CONCATENATE("a",A1,"b")
=CONCATENATE(C1," ",C2)
=TEXT(A1,"0.00")
=TEXT(1234.567,"#,##0.0")
=TEXT(0.25,"0%")
=TEXT(3.5,"0")
=VALUE("12.5")
=VALUE(C5)
=VALUE("abc")
=TRIM(C4)
=TRIM("  a  b  ")
=UPPER(C2)
=LOWER("ABC")
=1/0
=F1/F1
=A1/F1
=SQRT(-1)+1
=1+"abc"
=C1*2
=NA()
=1/0+NA()
=SUM(A1:A10)/0
=NOSUCHFUNCTION(2)
=O1+1
=O2*2
=O3+O4
=SUM(O1:O3)
=IFERROR(O1,7)
=O3*2
=O6+1
=SUM(O3,O5,O6)
=MATCH(99,D1:D5,0)
=VLOOKUP(1,D1:E5,2)
=SQRT(A4)
=LN(A4)
=FACT(200)
=EXP(1000)
=10^400
=SUM(F2,1)
=A1:A10
""".strip().splitlines()


# Where LibreOffice's error differs from Excel's documented one (LibreOffice writes its
# "invalid argument" as #VALUE!, Excel gives #NUM! or #REF!), the Excel result is kept
# beside it as a sixth column, and the workbook follows Excel.
EXCEL = {
    "=SQRT(-1)": "#NUM!", "=LN(0)": "#NUM!", "=FACT(-1)": "#NUM!", "=LARGE(A1:A10,11)": "#NUM!",
    "=INDEX(A1:A10,11)": "#REF!", "=VLOOKUP(30,D1:E5,3,FALSE)": "#REF!", "=SQRT(-1)+1": "#NUM!",
    "=O2*2": "#NUM!", "=ATAN2(0,0)": "#DIV/0!", "=SQRT(A4)": "#NUM!", "=LN(A4)": "#NUM!", "=FACT(200)": "#NUM!",
}


def main():
    out_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "formula_corpus.tsv")
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    for address, v in INPUTS.items():
        ws[address] = v
    cells = [(f"O{i + 1}", f) for i, f in enumerate(HELPERS)]
    cells += [(f"M{i + 1}", f) for i, f in enumerate(FORMULAS)]
    for address, f in cells:
        ws[address] = f
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "in.xlsx")
        wb.save(src)
        outdir = os.path.join(work, "out")
        subprocess.run(["soffice", "--headless", "--convert-to", "xlsx", "--outdir", outdir, src],
                       check=True, stdout=subprocess.DEVNULL)
        calc = openpyxl.load_workbook(os.path.join(outdir, "in.xlsx"), data_only=True).active
        lines = ["# Made by make_formula_corpus.py with LibreOffice headless; do not edit."]
        for address, v in INPUTS.items():
            lines.append(f"cell\t{address}\t{v}" + ("\ttext" if isinstance(v, str) else ""))
        for address, f in cells:
            r = calc[address].value
            if isinstance(r, bool):
                kind, text = "bool", "TRUE" if r else "FALSE"
            elif isinstance(r, (int, float)):
                kind, text = "number", repr(float(r))
            elif isinstance(r, str) and r.startswith("#"):
                kind, text = "error", r
            elif r is None:  # an empty text
                kind, text = "text", ""
            else:
                kind, text = "text", r
            line = f"formula\t{address}\t{f}\t{kind}\t{text}"
            if f in EXCEL:
                line += f"\t{EXCEL[f]}"
            lines.append(line)
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(cells)} formulas written to {out_path}", file=sys.stderr)


main()
