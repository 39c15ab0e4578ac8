// Ocean Optics / Ocean Insight .ProcSpec (SpectraSuite, OceanView): a zip holding one
// XML part (ps_N.xml, a serialised processed spectrum) beside signature and version parts.
// The processed values are the last certificate's processedPixels that are written out
// (later certificates refer back to them), the wavelengths the source spectrum's
// channelWavelengths; without processed values the source's pixelValues are taken. The
// XML is scanned for these elements only: the files carry 8-bit characters without an
// encoding declaration, which a strict XML parser refuses.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/instrument_points.h"

#include "basics/units.h"
#include "basics/zip_archive.h"

#include <limits>

namespace spectra {

namespace {

// Every failure of this reader returns through here, so each message reads "This .ProcSpec file
// <why> - nothing imported."
QString nothing(const QString& why) { return QStringLiteral("This .ProcSpec file ") + why + QStringLiteral(" - nothing imported."); }

// An element's content: from after its start tag to its end tag. Self-closing elements
// (references to another element) and unclosed ones are skipped.
struct element {
    // Byte offsets into the scanned XML: the content is xml.sliced(start, end - start); they stay
    // -1 only while the element is being built.
    qsizetype start = -1, end = -1;
    // The text between the tag name and its '>', e.g. ` class="a.b.WavelengthDescriptor"`; a view
    // into the XML buffer, so it is valid only while that buffer lives.
    QByteArrayView attributes;
};

// Each match is paired with the first "</name>" after its start tag, and the search goes on after
// that end tag, so an element nested inside another of the same name is never listed on its own. A
// truncated tag or a missing end tag stops the scan and keeps what was found so far.
std::vector<element> elements(QByteArrayView xml, QByteArrayView name)
{
    std::vector<element> found;
    const QByteArray open = "<" + name.toByteArray();
    const QByteArray close = "</" + name.toByteArray() + ">";
    qsizetype at = 0;
    while ((at = xml.indexOf(open, at)) >= 0) {
        const qsizetype after = at + open.size();
        // A name at the very end of the text leaves no character to test after it.
        if (after >= xml.size())
            break;
        const char c = xml[after];
        // Only '>', a blank or '/' may follow the name, so looking for "xUnits" skips
        // "<xUnitsFoo"; moving just past the name keeps later matches in reach.
        if (c != '>' && c != ' ' && c != '/') {
            at = after;
            continue;
        }
        const qsizetype tag_end = xml.indexOf('>', after);
        if (tag_end < 0)
            break;
        element e;
        e.attributes = xml.sliced(after, tag_end - after);
        // A tag such as <processedPixels reference="..."/> has no content of its own and is
        // stepped over.
        if (e.attributes.endsWith('/')) {
            at = tag_end + 1;
            continue;
        }
        const qsizetype end = xml.indexOf(close, tag_end + 1);
        // An unclosed element ends the scan; the elements found before it are still returned.
        if (end < 0)
            break;
        e.start = tag_end + 1;
        e.end = end;
        found.push_back(e);
        at = end + close.size();
    }
    return found;
}

// The <double> values of an element's content; false when one is no number.
bool doubles_in(QByteArrayView content, std::vector<double>& out)
{
    // The output is cleared first, so a caller trying several elements sees only this one's
    // values. An element without any <double> leaves it empty and returns true, which the callers
    // read as "try the next element".
    out.clear();
    static const QByteArray open = "<double>", close = "</double>";
    qsizetype at = 0;
    while ((at = content.indexOf(open, at)) >= 0) {
        const qsizetype from = at + open.size();
        const qsizetype to = content.indexOf(close, from);
        if (to < 0)
            return false;
        // Blanks around the number, as in "<double> 512.3 </double>", are trimmed before parsing.
        const QByteArrayView text = content.sliced(from, to - from).trimmed();
        long double v = 0;
        // Java writes the values it could not compute so; they are left out later.
        if (text == QByteArrayView("NaN") || text.endsWith("Infinity"))
            v = std::numeric_limits<long double>::quiet_NaN();
        else if (!read_real(text, v))
            return false;
        out.push_back(double(v));
        at = to + close.size();
    }
    return true;
}

// The last word of a descriptor class, e.g. "TransmissionIntensityDescriptor".
QString descriptor(QByteArrayView attributes)
{
    // A missing class attribute or an unclosed quote gives an empty string, which the callers
    // skip.
    const qsizetype c = attributes.indexOf("class=\"");
    if (c < 0)
        return {};
    const qsizetype from = c + 7;
    const qsizetype to = attributes.indexOf('"', from);
    if (to < 0)
        return {};
    QByteArrayView cls = attributes.sliced(from, to - from);
    const qsizetype dot = cls.lastIndexOf('.');
    // Without a dot, lastIndexOf gives -1 and sliced(0) keeps the whole name;
    // "a.b.WavelengthDescriptor" gives "WavelengthDescriptor".
    return QString::fromLatin1(cls.sliced(dot + 1));
}

}  // namespace

instrument_points read_procspec_points(QByteArrayView bytes, const import_options&, import_questions&)
{
    instrument_points p;
    basics::zip_limits limits;
    // At most 256 MiB per part, 512 MiB in total and 100 parts; list_zip reports a container
    // beyond these limits in zip.error.
    limits.max_part_bytes = std::uint64_t(256) << 20;
    limits.max_total_bytes = std::uint64_t(512) << 20;
    limits.max_parts = 100;
    const basics::zip_listing zip = basics::list_zip(bytes, limits);
    if (!zip.error.isEmpty())
        return p.fail(nothing(QStringLiteral("is no readable zip container: ") + zip.error));
    const basics::zip_part* part = nullptr;
    // When several parts match, the last one in the listing is read.
    for (const basics::zip_part& candidate : zip.parts)
        if (candidate.name.startsWith(QLatin1String("ps_")) && candidate.name.endsWith(QLatin1String(".xml")))
            part = &candidate;
    if (!part)
        return p.fail(nothing(QStringLiteral("holds no spectrum part (ps_N.xml)")));
    QByteArray xml;
    QString error;
    if (!basics::zip_part_bytes(bytes, *part, xml, error))
        return p.fail(nothing(QStringLiteral("cannot be read: ") + error));

    std::vector<double> wavelengths, values;
    // The first channelWavelengths element with at least one value is taken. A non-number in any
    // element looked at before that fails the whole import.
    for (const element& e : elements(xml, "channelWavelengths")) {
        if (!doubles_in(QByteArrayView(xml).sliced(e.start, e.end - e.start), wavelengths))
            return p.fail(nothing(QStringLiteral("holds a wavelength that is no number")));
        if (!wavelengths.empty())
            break;
    }
    const std::vector<element> processed = elements(xml, "processedPixels");
    // The loop walks from the last element back and stops at the first one that yields values.
    for (auto e = processed.rbegin(); e != processed.rend() && values.empty(); ++e)
        if (!doubles_in(QByteArrayView(xml).sliced(e->start, e->end - e->start), values))
            return p.fail(nothing(QStringLiteral("holds a value that is no number")));
    if (values.empty()) {
        for (const element& e : elements(xml, "pixelValues")) {
            if (!doubles_in(QByteArrayView(xml).sliced(e.start, e.end - e.start), values))
                return p.fail(nothing(QStringLiteral("holds a value that is no number")));
            if (!values.empty())
                break;
        }
        if (!values.empty())
            p.messages << QStringLiteral("The .ProcSpec file holds no processed spectrum; its raw pixel values were read.");
    }
    if (values.empty())
        return p.fail(nothing(QStringLiteral("holds no spectrum values")));
    if (wavelengths.empty())
        return p.fail(nothing(QStringLiteral("holds no wavelengths")));
    // The i-th wavelength belongs to the i-th value, so the counts must match, e.g. 2048 and 2048.
    if (wavelengths.size() != values.size())
        return p.fail(nothing(QStringLiteral("holds %1 wavelengths for %2 values").arg(wavelengths.size()).arg(values.size())));

    // The units of the last certificate that names them.
    QString x_kind, y_kind;
    for (const element& e : elements(xml, "xUnits"))
        if (const QString d = descriptor(e.attributes); !d.isEmpty())
            x_kind = d;
    for (const element& e : elements(xml, "yUnits"))
        if (const QString d = descriptor(e.attributes); !d.isEmpty())
            y_kind = d;
    // With no xUnits descriptor the axis is taken as nanometres. Any other unknown kind leaves
    // p.unit unset, and the values are kept with a message.
    if (x_kind.isEmpty() || x_kind.startsWith(QLatin1String("Wavelength")))
        p.unit = basics::unit_nm;
    else if (x_kind.contains(QLatin1String("Raman"), Qt::CaseInsensitive) || x_kind.contains(QLatin1String("Wavenumber")))
        p.unit = basics::unit_wavenumber;
    if (!p.unit)
        p.messages << QStringLiteral("The .ProcSpec file gives its x axis as %1.").arg(x_kind);
    // Other y kinds leave y_text unset.
    if (y_kind.startsWith(QLatin1String("Transmission")))
        p.y_text = QStringLiteral("Transmission (%)");
    else if (y_kind.startsWith(QLatin1String("Reflection")) || y_kind.startsWith(QLatin1String("Reflectance")))
        p.y_text = QStringLiteral("Reflectance (%)");
    else if (y_kind.startsWith(QLatin1String("Absorbance")))
        p.y_text = QStringLiteral("Absorbance");
    else if (y_kind.startsWith(QLatin1String("Counts")))
        p.y_text = QStringLiteral("Counts");
    p.x = std::move(wavelengths);
    p.y = std::move(values);
    return p;
}

namespace {

// Only the first local zip header is checked: the signature, the little-endian name length at
// offset 26 and the name at offset 30. A name of 8 bytes, for example, needs a head of at least 38
// bytes.
bool looks_like_procspec(QByteArrayView head)
{
    if (!head.startsWith("PK\x03\x04") || head.size() < 30)
        return false;
    // Little-endian 16-bit read, e.g. bytes 0x08 0x00 give 8.
    const auto u16 = [&](qsizetype i) { return int(std::uint8_t(head[i])) | int(std::uint8_t(head[i + 1])) << 8; };
    const qsizetype name_len = u16(26);
    if (30 + name_len > head.size())
        return false;
    const QByteArrayView name = head.sliced(30, name_len);
    return (name.startsWith("ps_") && name.endsWith(".xml")) || name == QByteArrayView("OOISignatures.xml")
           || name == QByteArrayView("OOIVersion.txt");
}

import_data read_procspec(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    return take_instrument_points(read_procspec_points(bytes, options, questions));
}

}  // namespace

const spectrum_format& ocean_procspec_format()
{
    static const spectrum_format f{
        .dialog_index = appended_dialog_entry,
        .caption = "Ocean Optics ProcSpec",
        .pattern = "*.procspec;*.ProcSpec",
        .cli_name = "procspec",
        .description = "Ocean Optics / Ocean Insight .ProcSpec (zip of XML)",
        .extensions = "procspec",
        .looks_like = looks_like_procspec,
        .read = read_procspec,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            // The reader is reached through the row's read entry, as with the other formats that
            // import_from_file handles.
            return import_from_file(s, ocean_procspec_format(), file, o);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

}  // namespace spectra
