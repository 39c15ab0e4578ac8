/*
 * Collects every complex format descriptor into one static table and answers lookups against it:
 * by CLI name, by 1-based import or export dialog index, and by file extension. Each lookup scans
 * the rows in table order and returns the first match, so the row order decides ties. The two
 * dialog filters are built by asking for index 1, 2, 3 and so on until a lookup returns null. The
 * indices therefore have to run without a gap, because a missing number ends the filter there. The
 * fuzz target name is derived from a row's CLI name.
 */
#include "optics/formats/complex_format_registry.h"

#include <QFileInfo>
#include <QStringList>

#include <array>

namespace optics {

// The rows: the dielectric function window's import filter in its order, then the
// export-only rows and the object files, then the n/k files as found in the wild.
#define TRACTO_COMPLEX_FORMATS(X)                                                                         \
    X(standard_complex_format)   /* 1 */                                                                  \
    X(data_table_format)         /* 2 */                                                                  \
    X(sopra_format)              /* 3 */                                                                  \
    X(nk_standard_format)        /* 4 */                                                                  \
    X(nk_data_table_format)      /* 5 */                                                                  \
    X(customer_format_1)         /* 6 */                                                                  \
    X(customer_format_2)         /* 7 */                                                                  \
    X(nanocalc_complex_format)   /* 8 */                                                                  \
    X(ddscat_format)                                                                                      \
    X(eps_table_format)                                                                                   \
    X(real_binary_format)                                                                                 \
    X(imaginary_binary_format)                                                                            \
    X(dielectric_function_file_format)                                                                    \
    X(idf_file_format)                                                                                    \
    X(sopra_mat_format)                                                                                   \
    X(rii_yaml_format)

// Declares each row accessor so the table below can take its address; each one is defined in its
// own format file.
#define TRACTO_DECLARE_FORMAT(name) const complex_format& name();
TRACTO_COMPLEX_FORMATS(TRACTO_DECLARE_FORMAT)
#undef TRACTO_DECLARE_FORMAT

std::span<const complex_format* const> complex_formats()
{
#define TRACTO_LIST_FORMAT(name) &name(),
    // Built once, on the first call. It holds the addresses of the rows' function-local statics,
    // which stay valid for the whole program, in the macro's order.
    static const std::array rows{TRACTO_COMPLEX_FORMATS(TRACTO_LIST_FORMAT)};
#undef TRACTO_LIST_FORMAT
    return rows;
}

const complex_format* complex_format_by_cli_name(const QString& name)
{
    // Rows with an empty CLI name are skipped, so they can never be reached by name.
    for (const complex_format* f : complex_formats())
        if (*f->cli_name && name == QLatin1String(f->cli_name))
            return f;
    return nullptr;
}

const complex_format* complex_format_by_dialog_index(int index)
{
    // Indices are 1-based, so zero and negative values are refused before any scan.
    if (index <= 0)
        return nullptr;
    for (const complex_format* f : complex_formats())
        if (f->dialog_index == index)
            return f;
    return nullptr;
}

const complex_format* complex_format_by_export_index(int index)
{
    if (index <= 0)
        return nullptr;
    for (const complex_format* f : complex_formats())
        if (f->export_index == index)
            return f;
    return nullptr;
}

const complex_format* complex_format_by_extension(const QString& file_name)
{
    // The suffix is the text after the last dot, lowered so any case matches: "a.b.TXT" gives
    // "txt". This is why row extensions are listed in lower case.
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext.isEmpty())
        return nullptr;
    for (const complex_format* f : complex_formats())
        if (f->readable() && QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(ext))
            return f;
    return nullptr;
}

QString complex_import_filter()
{
    QStringList parts;
    // Stops at the first index that has no row. The result alternates caption and pattern, for
    // example "Standard format|*.std|Data table (x, real, imag)|*.txt|…".
    for (int i = 1; const complex_format* f = complex_format_by_dialog_index(i); ++i)
        parts << QLatin1String(f->caption) << QLatin1String(f->pattern);
    return parts.join(QLatin1Char('|'));
}

QString complex_export_filter()
{
    QStringList parts;
    // Same walk over export indices; the first gap ends the filter.
    for (int i = 1; const complex_format* f = complex_format_by_export_index(i); ++i)
        parts << QLatin1String(f->export_caption) << QLatin1String(f->export_pattern);
    return parts.join(QLatin1Char('|'));
}

QString complex_fuzz_name(const complex_format& format)
{
    // For example, "nk-std" gives "nk_std".
    return QString::fromLatin1(format.cli_name).replace(QLatin1Char('-'), QLatin1Char('_'));
}

}  // namespace optics
