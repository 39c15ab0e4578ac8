// JASCO text files: a keyword header ("DELTAX", "FIRSTX", "LASTX", "NPOINTS", "XUNITS",
// ...), then XYDATA lines of abscissa and value. The classic export separates keys and
// values by tabs; the CSV exports of newer instruments by commas, and they end with an
// "Extended Information" footer after the table.
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/line_tokens.h"

#include "basics/text_file.h"

namespace spectra {

namespace {

const QString ask_for_help = QStringLiteral("Please ask Veltrik Hard- and Software for help.");
const QString caption = QStringLiteral("JASCO text file");

bool is_key_line(QByteArrayView line, const char* key)
{
    return line.startsWith(QByteArrayView(key));
}

// The value of a header line: the text after the key, trimmed; in the comma layout the
// comma after the key goes too.
QString key_value(QByteArrayView line, qsizetype key_length)
{
    QString v = basics::trim_text(basics::cp1252_to_text(line.sliced(std::min(key_length, line.size())).toByteArray()));
    if (v.startsWith(QLatin1Char(',')))
        v = basics::trim_text(v.mid(1));
    return v;
}

// A CSV export: its header lines separate the key by a comma rather than a tab.
bool comma_separated(QByteArrayView line)
{
    const qsizetype comma = line.indexOf(',');
    const qsizetype tab = line.indexOf('\t');
    return comma >= 0 && (tab < 0 || comma < tab);
}

bool looks_like_jasco(QByteArrayView head)
{
    // The header keys of every JASCO export, before the table.
    line_cursor lines(head);
    QByteArrayView line;
    bool units = false, points = false;
    for (int k = 0; k < 40 && lines.next(line); ++k) {
        if (k == 0 && !(line.startsWith("TITLE") && (line.size() == 5 || line[5] == '\t' || line[5] == ',')))
            return false;
        if (line.startsWith("XUNITS\t") || line.startsWith("XUNITS,"))
            units = true;
        if (line.startsWith("NPOINTS\t") || line.startsWith("NPOINTS,") || line.startsWith("FIRSTX\t")
            || line.startsWith("FIRSTX,"))
            points = true;
        if (line.startsWith("XYDATA"))
            return units && points;
    }
    return false;
}

QString number_expected(int line_number, QByteArrayView token)
{
    return caption + QStringLiteral(": no number in line ") + QString::number(line_number) + QStringLiteral(" (\"")
           + basics::cp1252_to_text(token.first(std::min<qsizetype>(token.size(), 40)).toByteArray())
           + QStringLiteral("\").");
}

import_data read_jasco(QByteArrayView bytes, const import_options&, import_questions&)
{
    import_data data;
    float delta = 0, first = 0, last = 0;
    bool delta_given = false;
    int npoints = 0;
    bool commas = false;
    bool table = false;
    int line_number = 0;
    QByteArrayView rest;

    line_cursor lines(bytes);
    QByteArrayView line;
    while (lines.next(line)) {
        ++line_number;
        if (line.startsWith("XYDATA")) {
            table = true;
            qsizetype after = line.data() - bytes.data() + line.size();
            if (after < bytes.size() && bytes[after] == '\r')
                ++after;
            if (after < bytes.size() && bytes[after] == '\n')
                ++after;
            rest = bytes.sliced(after);
            break;
        }
        if (comma_separated(line))
            commas = true;
        if (is_key_line(line, "DELTAX")) {
            delta_given = true;
            if (!text_to_float(key_value(line, 6), delta)) {
                delta = 0;
                data.problem(QStringLiteral("Error: DELTA not recognized!\n") + ask_for_help);
            }
        } else if (is_key_line(line, "FIRSTX")) {
            if (!text_to_float(key_value(line, 6), first)) {
                first = 0;
                data.problem(QStringLiteral("Error: FIRSTX not recognized!\n") + ask_for_help);
            }
        } else if (is_key_line(line, "LASTX")) {
            if (!text_to_float(key_value(line, 5), last))
                last = 0;
        } else if (is_key_line(line, "NPOINTS")) {
            int status = 0;
            npoints = basics::text_to_int(key_value(line, 7), status);
            if (status != 0) {
                npoints = 0;
                data.problem(QStringLiteral("Error: NPOINTS not recognized!\n") + ask_for_help);
            }
        } else if (is_key_line(line, "XUNITS")) {
            const QString unit = key_value(line, 6);
            if (unit == QLatin1String("NANOMETERS"))
                data.unit = 1;
            else
                take_x_unit_text(data, unit);
        } else if (is_key_line(line, "YUNITS")) {
            take_y_unit_text(data, key_value(line, 6));
        }
    }

    if (!table)
        return data.problem(caption + QStringLiteral(": no XYDATA line. No data imported!"));

    // The table ends at the file's end or at the footer; every point takes a line of it,
    // so no count beyond its lines is taken.
    int available = 0;
    {
        line_tokens t(rest, commas);
        t.stop_at_text_lines(true);
        QByteArrayView token;
        while (t.next(token)) {
            ++available;
            t.skip_line();
        }
    }
    // Without a usable NPOINTS the table gives the count.
    const int n = npoints > 0 ? npoints : available;
    if (n > available)
        return data.problem(caption + QStringLiteral(": NPOINTS is ") + QString::number(n)
                            + QStringLiteral(", but the table holds only ") + QString::number(available)
                            + QStringLiteral(" lines. No data imported!"));

    // A file without DELTAX (the Raman CSV exports) runs from FIRSTX to LASTX.
    if (!delta_given)
        delta = last > first ? 1.0f : last < first ? -1.0f : 0.0f;
    if (delta == 0) {
        if (npoints > 0)
            data.points = npoints;
        if (!delta_given)
            data.problem(caption + QStringLiteral(": no DELTAX, and FIRSTX equals LASTX. No data imported!"));
        return data;
    }
    if (n < 1)
        return data.problem(caption + QStringLiteral(": no data after XYDATA. No data imported!"));

    const bool ascending = delta > 0;
    data.points = n;
    data.through_set_grid = true;
    data.x_min = ascending ? first : last;
    data.x_max = ascending ? last : first;
    data.values.assign(std::size_t(n), 0.0f);

    line_tokens t(rest, commas, line_number + 1);
    t.stop_at_text_lines(true);
    for (int i = 0; i < n; ++i) {
        QByteArrayView token;
        long double x = 0;
        float y = 0;
        bool ended = false, converted = false;
        if (!t.next(token))
            ended = true;
        else if (read_real(token, x)) {
            if (!t.next(token))
                ended = true;
            else
                converted = read_float(token, y);
        }
        if (!converted) {
            if (ended)
                data.problem(caption + QStringLiteral(": the table ends after ") + QString::number(i)
                             + QStringLiteral(" of ") + QString::number(n) + QStringLiteral(" points."));
            else
                data.problem(number_expected(t.line_number(), token));
            // A forward table keeps what it read; the spectrum's later values stay.
            if (ascending)
                data.values.resize(std::size_t(i));
            return data;
        }
        data.values[std::size_t(ascending ? i : n - 1 - i)] = y;
        t.skip_line();
    }
    return data;
}

}  // namespace

const spectrum_format& jasco_format()
{
    static const spectrum_format f{
        .dialog_index = 16,
        .caption = "JASCO text file",
        .pattern = "*.*",
        .cli_name = "jasco",
        .description = "JASCO text (tab or comma layout)",
        .looks_like = looks_like_jasco,
        .read = read_jasco,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options&) {
            return s.import_jasco(file);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_jasco(const QString& file_name)
{
    return import_from_file(*this, jasco_format(), file_name);
}

}  // namespace spectra
