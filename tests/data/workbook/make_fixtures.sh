#!/usr/bin/env bash
# Makes the small workbook files the tests read (run by hand; the results are committed):
#   two_sheets.ods  from a minimal content.xml, zipped with `zip` (mimetype first, stored)
#   two_sheets.xls  through python3-xlwt (Debian), a BIFF8 workbook
#   lo_written.xlsx, lo_written.ods  LibreOffice 7.4 (Debian libreoffice-calc-nogui, not a
#                   build dependency; skipped without it) converting the flat ODS below:
#                   `soffice --headless --convert-to xlsx|ods lo_written.fods`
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
if command -v soffice >/dev/null; then
  cat >"$work/lo_written.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
  <style:style style:name="ce1" style:family="table-cell"><style:table-cell-properties fo:background-color="#ffff00"/></style:style>
  <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet>
  <table:table table:name="Daten">
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>Wellenzahl</text:p></table:table-cell>
    <table:table-cell office:value-type="string"><text:p>Größe äöü µ</text:p></table:table-cell>
   </table:table-row>
   <table:table-row>
    <table:table-cell office:value-type="float" office:value="0.1"/>
    <table:table-cell table:style-name="ce1" office:value-type="float" office:value="-2.5E-07"/>
   </table:table-row>
   <table:table-row>
    <table:table-cell table:style-name="ce2" office:value-type="float" office:value="3.14159"/>
    <table:table-cell table:formula="of:=[.A2]*2+[.B2]" office:value-type="float" office:value="0.19999975"/>
   </table:table-row>
  </table:table>
  <table:table table:name="Zweites Blatt">
   <table:table-row>
    <table:table-cell office:value-type="string"><text:p>Summe</text:p></table:table-cell>
    <table:table-cell table:formula="of:=SUM([$Daten.A2:.A3])" office:value-type="float" office:value="3.24159"/>
   </table:table-row>
  </table:table>
 </office:spreadsheet></office:body>
</office:document>
XML
  for kind in xlsx ods; do
    HOME="$work" soffice --headless --convert-to "$kind" --outdir . "$work/lo_written.fods" >/dev/null
  done
fi
