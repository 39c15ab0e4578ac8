// The open/save filter list of the workbook window and the dispatch by its index.

#include "workbook/formats/workbook_files.h"

#include "basics/settings.h"

#include <QFileInfo>
#include <QStringList>

namespace workbook {

namespace {

// One shared reader/writer pair for the binary dump, created on first use. open_workbook_file and
// save_workbook_file read it; set_binary_dump_io replaces it. Until a reader or writer is set, the
// matching operation reports the format as unavailable.
binary_dump_io& dump_io()
{
    static binary_dump_io io;
    return io;
}

const QString& no_component_save_text()
{
    static const QString text = QStringLiteral(
        "Error: You cannot save the workbook content in this format without using the old workbook component. "
        "Please start the program with the option to generate the old workbook component and try again!");
    return text;
}

const QString& no_component_load_text()
{
    static const QString text = QStringLiteral(
        "Error: You cannot load the workbook content in this format without using the old workbook component. "
        "Please start the program with the option to generate the old workbook component and try again!");
    return text;
}

}  // namespace

// A filter's position is its index: filter_at returns entry index-1, so each leading number equals
// the position. filter_for_file returns the fixed indices 1, 4, 5, 6, 7 and 8. The OpenDocument
// refusal names filter_at(7). Reordering or inserting entries must keep those in step.
const std::vector<file_filter>& file_filters()
{
    static const std::vector<file_filter> filters = {
        {1, file_kind::excel, QStringLiteral("Excel document"), QStringLiteral("*.xls"), QStringLiteral(".xlsx"), false, true, true},
        {2, file_kind::excel_5, QStringLiteral("Excel 5 document"), QStringLiteral("*.xls"), QStringLiteral(".xls"), true, true, false},
        {3, file_kind::excel_4, QStringLiteral("Excel 4 document"), QStringLiteral("*.xls"), QStringLiteral(".xls"), true, true, false},
        {4, file_kind::tabbed_text, QStringLiteral("Tabbed text ANSI file"), QStringLiteral("*.txt"), QStringLiteral(".txt"), true, true, true},
        {5, file_kind::vts, QStringLiteral("VTS document"), QStringLiteral("*.vts"), QStringLiteral(".vts"), true, false, false},
        // The sheet model supplies the binary dump's reader and writer (set_binary_dump_io).
        {6, file_kind::binary_dump, QStringLiteral("Binary dump"), QStringLiteral("*.bin"), QStringLiteral(".bin"), false, true, true},
        // Beyond the designed list: the formats the office programs use today.
        {7, file_kind::excel_2007, QString::fromUtf8("Excel 2007\u2013365 workbook"), QStringLiteral("*.xlsx"), QStringLiteral(".xlsx"), false, true, true},
        {8, file_kind::opendocument, QStringLiteral("OpenDocument spreadsheet"), QStringLiteral("*.ods"), QStringLiteral(".ods"), false, true, false},
        {9, file_kind::all_spreadsheets, QStringLiteral("All spreadsheets"), QStringLiteral("*.xlsx *.xls *.ods *.txt *.bin"), QStringLiteral(".xlsx"), false, true, true},
    };
    return filters;
}

const file_filter* filter_at(int index)
{
    const auto& filters = file_filters();
    // Indices are 1-based. Zero, a negative index or one past the last entry (here 10) gives
    // nullptr, which the callers report as an unknown file type.
    return index >= 1 && index <= int(filters.size()) ? &filters[std::size_t(index - 1)] : nullptr;
}

QString dialog_filter_text()
{
    QStringList parts;
    // Each entry becomes "caption (pattern)", in table order, for example "Excel document
    // (*.xls)". The entries are joined with ";;", the separator Qt's file dialogs split filters
    // on.
    for (const file_filter& f : file_filters()) parts << QStringLiteral("%1 (%2)").arg(f.caption, f.pattern);
    return parts.join(QStringLiteral(";;"));
}

QString saved_path(int index, const QString& path)
{
    const file_filter* f = filter_at(index);
    if (!f) return path;
    const QFileInfo info(path);
    // A name that already ends with the saved extension is left unchanged. For example, "book.xls"
    // saved through Excel 5 stays "book.xls".
    if (info.fileName().endsWith(f->saved_extension, Qt::CaseInsensitive)) return path;
    const QString suffix = info.suffix();
    QString base = path;
    // "book.xls" saved as Office Open XML becomes "book.xlsx"; another extension is kept.
    if (!suffix.isEmpty() && (QStringLiteral(".") + suffix).compare(f->pattern.mid(1), Qt::CaseInsensitive) == 0)
        base.chop(suffix.size() + 1);
    return base + f->saved_extension;
}

int filter_for_file(int index, const QString& path)
{
    const file_filter* f = filter_at(index);
    // Only the "All spreadsheets" entry is resolved by the file's suffix. Every other index is
    // returned as given, even when the suffix disagrees with it.
    if (!f || f->kind != file_kind::all_spreadsheets) return index;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // ".xls" maps to filter 1, whose reader is read_spreadsheet, not to the Excel 5 or Excel 4
    // entries. Any other suffix, including "xlsx" and an empty one, falls to filter 7.
    if (suffix == QLatin1String("xls")) return 1;
    if (suffix == QLatin1String("txt")) return 4;
    if (suffix == QLatin1String("vts")) return 5;
    if (suffix == QLatin1String("bin")) return 6;
    if (suffix == QLatin1String("ods")) return 8;
    return 7;
}

// The historic formats are usable unless the never_use_f1book setting is on.
bool historic_component_available() { return !basics::settings().never_use_f1book; }

void set_binary_dump_io(binary_dump_io io) { dump_io() = std::move(io); }

read_result open_workbook_file(int index, const QString& path, bool historic)
{
    const file_filter* f = filter_at(filter_for_file(index, path));
    // The message shows the index the caller passed, not the resolved one.
    if (!f) return {std::nullopt, QStringLiteral("Unknown file type %1.").arg(index)};
    // This is checked before the switch, so a historic filter never reaches its reader without the
    // component.
    if (f->historic && !historic) return {std::nullopt, no_component_load_text()};
    switch (f->kind) {
    case file_kind::excel:
    case file_kind::excel_2007:
    case file_kind::opendocument:
    case file_kind::all_spreadsheets: return read_spreadsheet(path);
    case file_kind::excel_5:
    case file_kind::excel_4: return read_xls(path);
    case file_kind::tabbed_text: return read_tabbed_text(path);
    case file_kind::vts:
        return {std::nullopt, QStringLiteral("Cannot open %1: no reader for the format \"%2\" is available.").arg(path, f->caption)};
    case file_kind::binary_dump:
        if (dump_io().read) return dump_io().read(path);
        return {std::nullopt, QStringLiteral("Cannot open %1: the format \"%2\" is not available.").arg(path, f->caption)};
    }
    // This is reached only when the kind matches no case above. The result then has no book and no
    // message.
    return {std::nullopt, {}};
}

write_result save_workbook_file(int index, const QString& path, const book_data& book, bool historic)
{
    // The index is resolved first, so saved_path, the historic check and the error messages all
    // work on the concrete format chosen by the suffix.
    index = filter_for_file(index, path);
    const file_filter* f = filter_at(index);
    if (!f) return {false, QStringLiteral("Unknown file type %1.").arg(index), path};
    if (f->historic && !historic) return {false, no_component_save_text(), path};
    // The target is computed before dispatch, so every result, failed or not, reports the path
    // with the extension that would have been used.
    const QString target = saved_path(index, path);
    switch (f->kind) {
    case file_kind::excel:
    case file_kind::excel_2007:
    // Filter 1 has the pattern "*.xls" but writes Office Open XML. saved_path has already moved
    // "book.xls" to "book.xlsx".
    case file_kind::all_spreadsheets: return write_xlsx(target, book);
    case file_kind::opendocument:
        return {false,
                QStringLiteral("Cannot save as \"%1\": OpenDocument files are read only; save as \"%2\" instead. Nothing was written.")
                    .arg(f->caption, filter_at(7)->caption),
                target};
    case file_kind::tabbed_text: return write_tabbed_text(target, book);
    case file_kind::excel_5:
    case file_kind::excel_4:
    case file_kind::vts:
        return {false,
                QStringLiteral("Cannot save as \"%1\": no writer for this format is available. Nothing was written.").arg(f->caption),
                target};
    case file_kind::binary_dump:
        if (dump_io().write) return dump_io().write(target, book);
        return {false, QStringLiteral("Cannot save as \"%1\": the format is not available. Nothing was written.").arg(f->caption), target};
    }
    return {false, {}, target};
}

}  // namespace workbook
