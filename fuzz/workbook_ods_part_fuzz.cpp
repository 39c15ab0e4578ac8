// One part of an otherwise valid .ods from arbitrary bytes, so that the mutations reach
// the reader's XML handling instead of dying at the zip layer. The first byte picks the part
// (content.xml or styles.xml), the rest is its content; the container is built in memory
// with every part stored.
#include "test_zip.h"
#include "workbook_fuzz_support.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Content of the stored mimetype entry of the container.
const QByteArray mimetype = "application/vnd.oasis.opendocument.spreadsheet";
// Manifest that declares the spreadsheet media type for the root and lists both content.xml and
// styles.xml.
const QByteArray manifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
// Namespace declarations and office version, spliced into the root element of both fallback parts.
const QByteArray namespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\"";

// A part to place in the container: name is its path inside the zip, and fallback is the content
// used when the first byte does not pick it.
struct part {
    const char* name;
    QByteArray fallback;
};
// Fallbacks: the content part has a sheet named Data with a string cell, a float 2.5 styled with
// the yellow-background ce1, and a row repeated twice whose formula of:=[.B1]*2 has the cached
// value 5; the styles part has number style N2 with two decimals and a Default cell style with red
// text.
const std::array<part, 2> parts = {{
    {"content.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + namespaces +
         "><office:automatic-styles><style:style style:name=\"ce1\" style:family=\"table-cell\">"
         "<style:table-cell-properties fo:background-color=\"#ffff00\"/></style:style></office:automatic-styles>"
         "<office:body><office:spreadsheet><table:table table:name=\"Data\"><table:table-column table:number-columns-repeated=\"2\"/>"
         "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
         "<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"2.5\"/></table:table-row>"
         "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell table:formula=\"of:=[.B1]*2\" "
         "office:value-type=\"float\" office:value=\"5\"/></table:table-row></table:table>"
         "</office:spreadsheet></office:body></office:document-content>"},
    {"styles.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + namespaces +
         "><office:styles><number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
         "number:min-integer-digits=\"1\"/></number:number-style><style:style style:name=\"Default\" style:family=\"table-cell\" "
         "style:data-style-name=\"N2\"><style:text-properties fo:color=\"#ff0000\"/></style:style></office:styles>"
         "</office:document-styles>"},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte.
    if (size == 0) return 0;
    // With two parts, an even first byte picks content.xml and an odd one picks styles.xml; 0x07,
    // for instance, picks styles.xml.
    const std::size_t picked = data[0] % parts.size();
    // Everything after the selector becomes the picked part, and it is empty when size is 1.
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The mimetype entry goes in first, followed by the manifest, then both parts in table order.
    std::vector<test_zip::part> zip = {{QStringLiteral("mimetype"), mimetype},
                                       {QStringLiteral("META-INF/manifest.xml"), manifest}};
    for (std::size_t i = 0; i < parts.size(); ++i)
        zip.push_back({QString::fromLatin1(parts[i].name), i == picked ? content : parts[i].fallback});
    // The reader takes a path, so each archive overwrites part.ods in the folder shared by every
    // input.
    const QString path = workbook_fuzz::write_input("part.ods", test_zip::build(zip));
    workbook_fuzz::check(workbook::read_ods(path));
    return 0;
}
