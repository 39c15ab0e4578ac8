// J.A. Woollam WVASE32 / CompleteEASE text files: a title, a "VASEmethod[...]" line and
// unit lines, then rows "type x angle value ...", one spectrum per type and angle of
// incidence. WVASE32 writes its psi/delta rows without a type word; they are read as
// type "E", the tag CompleteEASE gives them.
#include "spectra/formats/format_helpers.h"

#include <optional>
#include <utility>

namespace spectra {

namespace {

const QString caption = QStringLiteral("Import WVASE32 data");
const QString not_found_message = QStringLiteral("Error: Not enough data points were found.");

bool looks_like_wvase32(QByteArrayView head)
{
    const qsizetype end = head.indexOf('\n');
    return end >= 0 && head.sliced(end + 1).startsWith("VASEmethod[");
}

// Where the x, angle and value words of a row of the type are (the x word's number), or
// 0 when the line is no such row. The type must be the whole first word: "pR" does not
// take the "pRb" rows.
int row_of_type(const QString& line, const QString& type)
{
    if (type.isEmpty())
        return 0;
    if (line.startsWith(type, Qt::CaseInsensitive)
        && (line.size() == type.size() || line[type.size()] == QLatin1Char(' ')
            || line[type.size()] == QLatin1Char('\t')))
        return 2;
    // An untagged row begins with its x.
    if (type.compare(QLatin1String("E"), Qt::CaseInsensitive) != 0)
        return 0;
    int status = 0;
    basics::text_to_real(basics::nth_word(line, 1), status);
    return status == 0 ? 1 : 0;
}

// The unit code a unit line names.
std::optional<std::uint8_t> unit_of_line(const QString& trimmed)
{
    static const std::pair<QLatin1String, std::uint8_t> units[] = {
        {QLatin1String("nm"), 1}, {QLatin1String("eV"), 2}, {QLatin1String("um"), 3}, {QLatin1String("1/cm"), 0}};
    for (const auto& [text, code] : units)
        if (trimmed == text)
            return code;
    return std::nullopt;
}

bool row_angle(const QString& line, int x_word, float& angle)
{
    return text_to_float(basics::nth_word(line, x_word + 1), angle);
}

import_data read_wvase32(QByteArrayView bytes, const import_options& options, import_questions& questions)
{
    import_data data;
    QString type = options.spectrum_type.value_or(QString());
    if (!options.spectrum_type)
        type = questions.input(caption,
                               QStringLiteral("Enter spectrum type to search for (pT, sT, uT, pR, sR, uR, pRb, sRb, "
                                              "uRb, pRr, sRr, uRr):"),
                               QStringLiteral("uT"));
    float angle = options.angle;
    if (!(angle >= 0)) {
        const auto answer = ask_until(questions, caption, QStringLiteral("Enter angle of incidence:"),
                                      QStringLiteral("0.0"), [&](const QString& text) {
                                          float a = 0;
                                          if (!text_to_float(text, a) || a < 0)
                                              return false;
                                          angle = a;
                                          return true;
                                      });
        if (!answer) {
            data.status = import_result::problem;
            return data;
        }
    }
    type = basics::trim_text(type);

    // Rows of the type at the angle: a file holds one spectrum per angle of incidence.
    const QStringList lines = text_lines(bytes, false);
    int n = 0;
    for (const QString& line : lines) {
        float a = 0;
        if (const int x_word = row_of_type(line, type); x_word && row_angle(line, x_word, a) && a == angle)
            ++n;
    }
    if (n == 0)
        return data.problem(not_found_message);

    std::uint8_t unit = 1;
    bool angstrom = true;
    xy_pairs pairs;
    pairs.x.reserve(std::size_t(n));
    pairs.y.reserve(std::size_t(n));
    for (qsizetype i = 0; i < lines.size() && int(pairs.size()) < n; ++i) {
        const QString& line = lines[i];
        const QString trimmed = basics::trim_text(line);
        if (const auto u = unit_of_line(trimmed)) {
            unit = *u;
            angstrom = false;
        } else if (trimmed == QLatin1String("Angstroms")) {
            angstrom = true;
        }
        const int x_word = row_of_type(line, type);
        float x = 0, a = 0, value = 0;
        if (x_word && text_to_float(basics::nth_word(line, x_word), x) && row_angle(line, x_word, a)
            && text_to_float(basics::nth_word(line, x_word + 2), value) && a == angle)
            pairs.add(x, value);
    }
    data.unit = unit;
    if (int(pairs.size()) < n) {
        data.points = n;
        data.values.assign(std::size_t(n), 0.0f);
        return data.problem(not_found_message);
    }
    take_equidistant(data, pairs);
    if (angstrom) {
        data.unit = 1;
        *data.x_min /= 10;
        *data.x_max /= 10;
    }
    return data;
}

}  // namespace

const spectrum_format& wvase32_format()
{
    static const spectrum_format f{
        .dialog_index = 17,
        .caption = "Woollam WVASE32 text file",
        .pattern = "*.dat",
        .cli_name = "wvase32",
        .description = "J.A. Woollam WVASE32 text (--type T, --angle A)",
        .looks_like = looks_like_wvase32,
        .read = read_wvase32,
        .import = [](nv_generic_y_field& s, const QString& file, const import_options& o) {
            return s.import_wvase32(file, o.spectrum_type.value_or(QString()), o.angle);
        },
        .cursor = import_cursor::wait,
    };
    return f;
}

import_result nv_generic_y_field::import_wvase32(const QString& file_name, const QString& spectrum_type, float angle)
{
    import_options o;
    if (!spectrum_type.isEmpty())
        o.spectrum_type = spectrum_type;
    o.angle = angle;
    return import_from_file(*this, wvase32_format(), file_name, o);
}

}  // namespace spectra
