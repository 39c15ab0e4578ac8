/*
 * Builds the format table from one X-macro list and derives every lookup from it. The list is
 * expanded twice: once to declare each row function, and once to gather their addresses into a
 * static array that spectrum_formats returns. Every lookup here (by dialog entry, export entry,
 * command-line name, extension or first bytes) walks that array in table order, so the first
 * matching row wins. The import dialog's entry map is built lazily once. The filter strings walk
 * entries 1, 2, ... until a lookup answers null, and import_file picks a row by entry, or by the
 * file itself for the last entry, and calls its import operation.
 */
#include "spectra/formats/spectrum_format_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>
#include <vector>

namespace spectra {

// The rows: the import dialog's entries in its order, then the formats outside it.
#define TRACTO_SPECTRUM_FORMATS(X)                                                                        \
    X(standard_format)           /*  1 */                                                                 \
    X(xy_format)                 /*  2 */                                                                 \
    X(jcamp_format)              /*  3 */                                                                 \
    X(spc_format)                /*  4 */                                                                 \
    X(perkin_elmer_format)       /*  5 */                                                                 \
    X(zeiss_format)              /*  6 */                                                                 \
    X(opus_format)               /*  7 */                                                                 \
    X(customer_1_format)         /*  8 */                                                                 \
    X(perkin_elmer_ascii_format) /*  9 */                                                                 \
    X(nanospec_format)           /* 10 */                                                                 \
    X(customer_2_format)         /* 11 */                                                                 \
    X(customer_3_format)         /* 12 */                                                                 \
    X(nanocalc_format)           /* 13 */                                                                 \
    X(ultrascan_format)          /* 14 */                                                                 \
    X(customer_4_format)         /* 15 */                                                                 \
    X(jasco_format)              /* 16 */                                                                 \
    X(wvase32_format)            /* 17 */                                                                 \
    X(hitachi_format)            /* 18 */                                                                 \
    X(customer_5_format)         /* 19 */                                                                 \
    X(minolta_format)            /* 20 */                                                                 \
    X(window_text_transmission_format) /* 21 */                                                           \
    X(window_text_front_format)  /* 22 */                                                                 \
    X(window_text_back_format)   /* 23 */                                                                 \
    X(xy_columns_format)                                                                                  \
    X(keyword_csv_format)                                                                                 \
    X(clipboard_format)                                                                                   \
    X(configuration_format)                                                                               \
    X(jasco_jws_format)                                                                                   \
    X(omnic_format)                                                                                       \
    X(renishaw_wdf_format)                                                                                \
    X(ocean_procspec_format)                                                                              \
    X(ocean_text_format)                                                                                  \
    X(princeton_spe_format)                                                                               \
    X(andor_sif_format)                                                                                   \
    X(avantes_format)                                                                                     \
    X(avantes_text_format)                                                                                \
    X(labspec_format)

// Each X(name) becomes a declaration of the row function that the format's own source file
// defines.
#define TRACTO_DECLARE_FORMAT(name) const spectrum_format& name();
TRACTO_SPECTRUM_FORMATS(TRACTO_DECLARE_FORMAT)
#undef TRACTO_DECLARE_FORMAT

std::span<const spectrum_format* const> spectrum_formats()
{
#define TRACTO_LIST_FORMAT(name) &name(),
    // The element type is deduced as const spectrum_format*. The array is built on the first call,
    // which calls each row function once, and it lives for the whole program.
    static const std::array rows{TRACTO_SPECTRUM_FORMATS(TRACTO_LIST_FORMAT)};
#undef TRACTO_LIST_FORMAT
    // The span views the static array, so it stays valid after the call returns.
    return rows;
}

namespace {

// The import dialog's rows by entry (index 0 unused): the specified entries at their
// indexes, then the appended rows in table order.
const std::vector<const spectrum_format*>& dialog_rows()
{
    static const std::vector<const spectrum_format*> rows = [] {
        // Slot 0 stays null so that a dialog entry is also its vector index.
        std::vector<const spectrum_format*> r(1, nullptr);
        for (const spectrum_format* f : spectrum_formats())
            if (f->dialog_index > 0) {
                // Grows the vector to fit the largest specified index. A gap between specified
                // indexes stays null, and a later row with the same index replaces the earlier
                // one.
                if (std::size_t(f->dialog_index) >= r.size())
                    r.resize(std::size_t(f->dialog_index) + 1, nullptr);
                r[std::size_t(f->dialog_index)] = f;
            }
        // A second pass places the appended rows behind the highest specified index, wherever they
        // sit in the table. With entries 1 to 23 specified, the first appended row becomes 24.
        for (const spectrum_format* f : spectrum_formats())
            if (f->dialog_index == appended_dialog_entry)
                r.push_back(f);
        return r;
    }();
    return rows;
}

}  // namespace

const spectrum_format* format_by_dialog_index(int index)
{
    const auto& rows = dialog_rows();
    // Index 0, negative indexes and indexes past the end answer null; a gap inside the range
    // answers its null slot.
    if (index <= 0 || std::size_t(index) >= rows.size())
        return nullptr;
    return rows[std::size_t(index)];
}

int dialog_index_of(const spectrum_format& format)
{
    const auto& rows = dialog_rows();
    // A linear search from slot 1. A row with dialog_index 0 is never stored, so it answers 0.
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i] == &format)
            return int(i);
    return 0;
}

// The vector's size is one past its last slot. Slot 0, 23 specified rows and 2 appended rows give
// a size of 26, and 26 is then the all-files entry.
int all_files_dialog_index() { return int(dialog_rows().size()); }

QString all_files_pattern()
{
    QStringList patterns;
    for (const spectrum_format* f : spectrum_formats()) {
        // Only rows with a byte reader contribute extensions, so a whole-object row adds none even
        // when readable() is true.
        if (!f->read)
            continue;
        // Extensions are split on blanks and repeats are dropped, keeping the first appearance.
        // "asc sp" gives "*.asc;*.sp".
        for (const QString& e : QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!patterns.contains(QStringLiteral("*.") + e))
                patterns << QStringLiteral("*.") + e;
    }
    return patterns.join(QLatin1Char(';'));
}

const spectrum_format* format_by_export_index(int index)
{
    // Export entries are 1-based; the first row in table order carrying the index wins.
    if (index <= 0)
        return nullptr;
    for (const spectrum_format* f : spectrum_formats())
        if (f->export_index == index)
            return f;
    return nullptr;
}

const spectrum_format* format_by_cli_name(const QString& name)
{
    // A row with an empty cli_name never matches, not even an empty name.
    for (const spectrum_format* f : spectrum_formats())
        if (*f->cli_name && name == QLatin1String(f->cli_name))
            return f;
    return nullptr;
}

const spectrum_format* format_by_extension(const QString& file_name)
{
    // The suffix is what follows the last dot, lowered to match the lower-case lists: "a.b.DX"
    // gives "dx". A name without a suffix matches nothing.
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext.isEmpty())
        return nullptr;
    for (const spectrum_format* f : spectrum_formats())
        if (QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(ext))
            return f;
    return nullptr;
}

const spectrum_format* format_by_content(QByteArrayView head)
{
    // The view is clamped so that a check never sees more than format_head_size bytes. A row must
    // also be readable, so detection never picks a row that cannot import.
    head = head.first(std::min(head.size(), format_head_size));
    for (const spectrum_format* f : spectrum_formats())
        if (f->looks_like && f->readable() && f->looks_like(head))
            return f;
    return nullptr;
}

const spectrum_format* format_for_file(const QString& file_name)
{
    // When the file cannot be opened, or no check claims its first bytes, the extension decides.
    QFile f(file_name);
    if (f.open(QIODevice::ReadOnly))
        if (const spectrum_format* row = format_by_content(f.read(format_head_size)))
            return row;
    return format_by_extension(file_name);
}

namespace {

QString dialog_filter(bool for_export)
{
    // Entries in index order; the table lists them so, but the order is the index's.
    QStringList parts;
    // The walk ends at the first index without a row, so a gap in the indexes cuts the list there.
    for (int index = 1;; ++index) {
        const spectrum_format* f = for_export ? format_by_export_index(index) : format_by_dialog_index(index);
        if (!f)
            break;
        parts << QString::fromLatin1(f->caption)
              << QString::fromLatin1(for_export ? f->export_pattern : f->pattern);
    }
    // Only the import filter gets the all-files pair; it lands at the entry all_files_dialog_index
    // answers because the walk stopped just after the last row.
    if (!for_export)
        parts << all_files_caption << all_files_pattern();
    return parts.join(QLatin1Char('|'));
}

}  // namespace

QString import_dialog_filter() { return dialog_filter(false); }
QString export_dialog_filter() { return dialog_filter(true); }

QString fuzz_name(const spectrum_format& format)
{
    // For example, "a-b" gives "a_b".
    return QString::fromLatin1(format.cli_name).replace(QLatin1Char('-'), QLatin1Char('_'));
}

// ---- The dispatcher of the import dialog ------------------------------------------------

import_result nv_generic_y_field::import_file(const QString& file_name, int format_index, int column)
{
    // The last entry takes the file's own format: its first bytes, then its extension.
    const spectrum_format* f = format_index == all_files_dialog_index() ? format_for_file(file_name)
                                                                        : format_by_dialog_index(format_index);
    // Null comes from an out-of-range entry or from an all-files file that neither check nor
    // extension names. Either way the spectrum is left unchanged.
    if (!f || !f->import)
        return import_result::unsupported;
    // The column goes, as spectrum number, to the imports that take one; WVASE32 gets no
    // type and a negative angle, so both are asked.
    import_options options;
    // The column argument travels only as the spectrum number; options.column stays unset, so the
    // standard format asks for its column.
    options.spectrum = column;
    return f->import(*this, file_name, options);
}

}  // namespace spectra
