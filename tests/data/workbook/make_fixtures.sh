#!/usr/bin/env bash
# Makes the small workbook files the tests read (run by hand; the results are committed):
#   two_sheets.ods  from a minimal content.xml, zipped with `zip` (mimetype first, stored)
#   two_sheets.xls  through python3-xlwt (Debian), a BIFF8 workbook
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'application/vnd.oasis.opendocument.spreadsheet' >"$work/mimetype"
mkdir -p "$work/META-INF"
cat >"$work/META-INF/manifest.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>
XML
cat >"$work/content.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
 <office:body><office:spreadsheet>
  <table:table table:name="Data">
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>wavenumber</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>Grün</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="float" office:value="400.5"><text:p>400.5</text:p></table:table-cell>
    <table:table-cell office:value-type="float" office:value="-0.25"><text:p>-0.25</text:p></table:table-cell>
    <table:table-cell table:formula="of:=[.A2]*2+SUM([.A2:.B2];1)" office:value-type="float" office:value="1601.25"><text:p>1601.25</text:p></table:table-cell>
   </table:table-row>
  </table:table>
  <table:table table:name="Second sheet">
   <table:table-row>
    <table:table-cell table:number-columns-repeated="2"/>
    <table:table-cell table:formula="of:=[Data.A2]" office:value-type="float" office:value="400.5"><text:p>400.5</text:p></table:table-cell>
   </table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document-content>
XML
rm -f two_sheets.ods
(cd "$work" && zip -q -X -0 "$OLDPWD/two_sheets.ods" mimetype && zip -q -X -r "$OLDPWD/two_sheets.ods" META-INF content.xml)
/usr/bin/python3 - <<'PY'
import xlwt
book = xlwt.Workbook(encoding="utf-8")
a = book.add_sheet("Data")
a.write(0, 0, "wavenumber")
a.write(0, 1, "Grün")
a.write(1, 0, 400.5)
a.write(1, 1, -0.25)
a.write(2, 0, 7)
a.write(1, 2, xlwt.Formula("A2*2"))
b = book.add_sheet("Second sheet")
b.write(3, 2, "last")
book.save("two_sheets.xls")
PY
