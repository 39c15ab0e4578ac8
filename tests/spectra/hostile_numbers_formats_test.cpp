// Numbers that overflow or are no numbers at all, in every position where the instrument
// and customer text readers take a number: none of them may reach the spectrum as an
// infinity or NaN, and each must be handled as that reader handles a text like "abc".
#include "hostile_numbers.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using spectra::import_result;
using spectra::nv_generic_y_field;

namespace {

QByteArray customer_1(const QByteArray& pairs)
{
    QByteArray out;
    for (int k = 0; k < 15; ++k)
        out += "header line\r\n";
    return out + pairs;
}

// Six channels, 32 lines; `first_x` and `channel_1` replace line 0's x and line 5's first value.
QByteArray customer_5(const QByteArray& first_x, const QByteArray& channel_1)
{
    QByteArray out = "Messung\r\n\tKanal 1\tKanal 2\r\n\tProbe A\r\n";
    for (int k = 0; k < 32; ++k) {
        const int x = 400 + 10 * k;
        out += "\t" + (k == 0 && !first_x.isEmpty() ? first_x : QByteArray::number(x) + ",0");
        for (int j = 1; j <= 6; ++j)
            out += "\t" + (k == 5 && j == 1 && !channel_1.isEmpty() ? channel_1 : QByteArray::number(j * x / 100));
        out += "\r\n";
    }
    return out;
}

// One header row names five fields and 39 wavelengths from 360 to 740 nm. One data row follows in
// which index 20 holds last_value and the other positions hold 1 to 39.
QByteArray minolta(const QByteArray& last_value)
{
    QByteArray out = "No\tName\tDate\tMode\tObs";
    for (int k = 0; k < 39; ++k)
        out += "\t" + QByteArray::number(360 + 10 * k) + "nm";
    // The five leading fields of the data row, matching the five names in the header row.
    out += "\r\n1\ta\t2024\tSCI\t10";
    for (int k = 0; k < 39; ++k)
        out += "\t" + (k == 20 ? last_value : QByteArray::number(k + 1));
    return out + "\r\n";
}

// The title and version lines shared by every JCAMP sample below.
const QByteArray jcamp_head = "##TITLE=t\r\n##JCAMP-DX=5.00\r\n";

// One reader case: a label, the format's CLI name, bytes with a placeholder for the number under
// test, and the options that decide how the outcome is compared.
struct sample {
    const char* name;
    const char* format;  // CLI name
    QByteArray bytes;    // "%v" stands for the number
    // Passed to the reader as import_options.spectrum.
    int spectrum = 1;
    // Where a number's letters mean something to the format (JCAMP's compressed digits),
    // only the outcome's finiteness is checked.
    bool same_as_text = true;
    // The format cuts lines to 255 characters, so a long number ahead of the line's last
    // field leaves a line without its separators: reported as such, not as a bad number.
    bool cut_at_255 = false;
};

// Each sample puts the placeholder in exactly one number position, so each reader is tested at its
// y values and at its x, range, step or angle fields as listed.
std::vector<sample> samples()
{
    const QByteArray c5_x = customer_5("%v", {}), c5_y = customer_5({}, "%v");
    return {
        {"jcamp y", "jcamp", jcamp_head + "##FIRSTX=1\r\n##LASTX=3\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n1 5 %v 7\r\n##END=\r\n",
         1, false},
        {"jcamp FIRSTX", "jcamp", jcamp_head + "##FIRSTX=%v\r\n##LASTX=3\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6 7\r\n##END=\r\n"},
        {"jcamp LASTX", "jcamp", jcamp_head + "##FIRSTX=1\r\n##LASTX=%v\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n1 5 6 7\r\n##END=\r\n"},
        {"jasco y", "jasco", "DELTAX\t1\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t1\r\nLASTX\t3\r\nNPOINTS\t3\r\nXYDATA\r\n1\t5\r\n2\t%v\r\n3\t7\r\n"},
        {"jasco FIRSTX", "jasco", "DELTAX\t1\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t%v\r\nLASTX\t3\r\nNPOINTS\t3\r\nXYDATA\r\n1\t5\r\n2\t6\r\n3\t7\r\n"},
        {"jasco DELTAX", "jasco", "DELTAX\t%v\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t1\r\nLASTX\t3\r\nNPOINTS\t3\r\nXYDATA\r\n1\t5\r\n2\t6\r\n3\t7\r\n"},
        {"hitachi y", "hitachi", "3\n400\n4000\n3\nx\ny\n1\n%v\n3\n"},
        {"hitachi range", "hitachi", "3\n%v\n4000\n3\nx\ny\n1\n2\n3\n"},
        {"minolta y", "minolta", minolta("%v")},
        {"ultrascan y", "ultrascan", "Name,\"360 nm\",\"370 nm\",\"380 nm\"\na,1,%v,3\nb,10,20,30\n"},
        {"ultrascan heading", "ultrascan", "Name,\"360 nm\",\"%v nm\",\"380 nm\"\na,1,2,3\nb,10,20,30\n"},
        {"nanospec y", "nanospec", "h\nh\n1 400 a 0.1\n2 500 a %v\n3 600 a 0.3\n"},
        {"nanospec x", "nanospec", "h\nh\n1 400 a 0.1\n2 %v a 0.2\n3 600 a 0.3\n", 1, true, true},
        {"nanocalc y", "nanocalc", "[data]\n400,0.1\n500,%v\n600,0.3\n"},
        {"nanocalc x", "nanocalc", "[data]\n400,0.1\n%v,0.2\n600,0.3\n"},
        {"wvase32 y", "wvase32", "t\nnm\nuT 400 0 1\nuT 500 0 %v\nuT 600 0 3\n"},
        {"wvase32 x", "wvase32", "t\nnm\nuT 400 0 1\nuT %v 0 2\nuT 600 0 3\n"},
        {"wvase32 angle", "wvase32", "t\nnm\nuT 400 0 1\nuT 500 %v 2\nuT 600 0 3\n"},
        {"pe-ascii y", "pe-ascii", "#DATA\n400\t1\n500\t%v\n600\t3\n"},
        {"pe-ascii x", "pe-ascii", "#DATA\n400\t1\n%v\t2\n600\t3\n"},
        {"customer-1 y", "customer-1", customer_1("400,1\n500,%v\n600,3\n")},
        {"customer-1 x", "customer-1", customer_1("400,1\n%v,2\n600,3\n")},
        {"customer-2 y", "customer-2", "FILE\n400 700 0 3\nINTENSITY\n1\n%v\n3\n"},
        {"customer-2 range", "customer-2", "FILE\n%v 700 0 3\nINTENSITY\n1\n2\n3\n"},
        {"customer-3 y", "customer-3", "Lambda\n-\n400 0 0 0 0 1\n500 0 0 0 0 %v\n600 0 0 0 0 3\n"},
        {"customer-3 x", "customer-3", "Lambda\n-\n400 0 0 0 0 1\n%v 0 0 0 0 2\n600 0 0 0 0 3\n"},
        {"customer-4 y", "customer-4", "NM\nU 400 x 1\nU 500 x %v\nU 600 x 3\n"},
        {"customer-4 x", "customer-4", "NM\nU %v x 1\nU 500 x 2\nU 600 x 3\n"},
        {"customer-5 y", "customer-5", c5_y},
        {"customer-5 x", "customer-5", c5_x},
    };
}

// What run records for comparison: the import status, the point count left on the field, and the
// messages with the number under test replaced by #.
struct outcome {
    import_result status = import_result::ok;
    int points = 0;
    QStringList messages;
};

}  // namespace

TEST(HostileNumbers, EveryNewTextReader)
{
    ui::scripted_ui_services services;
    ui::scoped_services scope(&services);
    const QList<QByteArray> hostile = spectra_tests::hostile_numbers();
    // Imports each sample into a fresh field preset with 5 points of 9.0 over 1000..2000. A
    // non-finite number that leaks into the grid or the values therefore fails the checks even
    // when the import is refused.
    auto run = [&](const sample& c, const QByteArray& number, const std::string& name) {
        const spectra::spectrum_format* format = spectra::format_by_cli_name(QLatin1String(c.format));
        EXPECT_NE(format, nullptr) << name;
        if (!format)
            return outcome{};
        nv_generic_y_field s(QStringLiteral("s"));
        s.set_grid(5, 1, 1000, 2000);
        s.values.assign(5, 9.0f);
        spectra::import_options options;
        options.spectrum = c.spectrum;
        options.spectrum_type = QStringLiteral("uT");
        options.angle = 0;
        spectra::preset_answers questions;
        // Cleared before each import so the outcome holds only this run's messages.
        services.messages.clear();
        // A copy, because replace changes the array in place and the sample's bytes must keep the
        // placeholder for the next number.
        QByteArray bytes = c.bytes;
        const import_result status = spectra::import_from_bytes(s, *format, bytes.replace("%v", number), options, questions);
        // Checked for every run, whatever the status, since a failed import must not leave an
        // infinite or NaN end either.
        EXPECT_TRUE(std::isfinite(s.x_min) && std::isfinite(s.x_max)) << name << ": " << s.x_min << " " << s.x_max;
        for (float v : s.values)
            EXPECT_TRUE(std::isfinite(v)) << name;
        // The offending text as the message shows it (some cut a long text short).
        QStringList messages = services.messages;
        for (QString& m : messages)
            m.replace(QString::fromLatin1(number), QStringLiteral("#")).replace(QString::fromLatin1(number.left(40)), QStringLiteral("#"));
        return outcome{status, s.number_of_points, messages};
    };
    for (const sample& c : samples()) {
        // The "abc" outcome is the reference: each hostile number must give the same status, point
        // count and messages.
        const outcome text = run(c, "abc", std::string(c.name) + " with abc");
        // A plain 2 must import, which shows the sample itself is valid, so any difference comes
        // from the number.
        EXPECT_EQ(run(c, "2", c.name).status, import_result::ok) << c.name << " is no valid sample";
        for (const QByteArray& number : hostile) {
            // Only the first 12 characters go into the label, since one hostile text is ten
            // million nines.
            const std::string name = std::string(c.name) + " with " + number.left(12).toStdString();
            const outcome got = run(c, number, name);
            // For samples with same_as_text false, only the finiteness checks inside run apply.
            if (!c.same_as_text)
                continue;
            EXPECT_EQ(got.status, text.status) << name;
            EXPECT_EQ(got.points, text.points) << name;
            // Above 255 characters such a line loses its separators, so its message differs from
            // the "abc" one; status and point count are still compared above.
            if (c.cut_at_255 && number.size() > 255)
                continue;
            QStringList expected = text.messages;
            // "abc" becomes "#" in the reference so it matches the replacement made on the hostile
            // messages.
            for (QString& m : expected)
                m.replace(QStringLiteral("abc"), QStringLiteral("#"));
            EXPECT_EQ(got.messages, expected) << name;
        }
    }
}
