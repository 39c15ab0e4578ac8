// The column dialogs of the standard, table and DDSCAT exports, answered through the
// scripted UI services: what they are filled with, what OK, Cancel and a bad entry do.
#include "basics/units.h"
#include "optics/export_dialog_model.h"
#include "optics/formats/complex_format_registry.h"
#include "platform/ui_services.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace optics;

namespace {

QStringList lines_of_bytes(const QByteArray& bytes)
{
    // Files end with CRLF, so the last split part is empty and is dropped; empty input gives an
    // empty list.
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList file_lines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    return lines_of_bytes(f.readAll());
}

class ExportDialogTest : public testing::Test {
protected:
    ExportDialogTest()
    {
        f.spectral_unit = basics::unit_ev;
        f.set_number_of_points(2);
        f.x_min = 1;
        f.x_max = 2;
        f.real_part = {1.5f, -2};
        f.imaginary_part = {0.25f, 3};
        f.comment = QStringLiteral("old comment");
        // Each of the six settings gets a distinct value, so the assertions show which dialog
        // field fed which setting.
        f.x_columnsize = 11;
        f.x_decimals = 12;
        f.real_columnsize = 21;
        f.real_decimals = 22;
        f.imaginary_columnsize = 31;
        f.imaginary_decimals = 32;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::tuple<int, int, int, int, int, int> settings() const
    {
        return {f.x_columnsize, f.x_decimals, f.real_columnsize, f.real_decimals, f.imaginary_columnsize,
                f.imaginary_decimals};
    }

    QTemporaryDir dir;
    nv_generic_complex_field f{QStringLiteral("gold")};
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

TEST_F(ExportDialogTest, StandardExportAsksForRealImaginaryAndComment)
{
    QStringList shown;
    services.expect_dialog(
        [&](ui::modal_dialog_model& m) {
            auto& d = dynamic_cast<Tcomp_field_export_dialog_model&>(m);
            shown << d.caption << d.explanation << d.size_label << d.decimals_label << d.x_column_label
                  << d.column_label << d.comment_label << d.x_columnsize << d.x_decimals << d.columnsize
                  << d.decimals << d.comment_editor << QString::number(d.comment_visible);
            // In this dialog the x_ fields show and set the real-part settings (21, 22), and the
            // plain fields the imaginary ones. The x settings 11 and 12 are neither shown nor
            // changed.
            d.x_columnsize = QStringLiteral("6");
            d.x_decimals = QStringLiteral("2");
            d.columnsize = QStringLiteral("5");
            d.decimals = QStringLiteral("1");
            d.comment_editor = QStringLiteral("new comment");
            return true;
        },
        QStringLiteral("Tcomp_field_export_dialog"));
    ASSERT_TRUE(f.export_standard_file(path("a.std")));
    EXPECT_EQ(shown, (QStringList{"Export parameters", "Standard data format: Two columns (real part, imaginary part)",
                                  "Size", "Decimals", "Real part:", "Imaginary part:", "Comment:", "21", "22", "31",
                                  "32", "old comment", "1"}));
    EXPECT_EQ(settings(), std::make_tuple(11, 12, 6, 2, 5, 1));
    EXPECT_EQ(f.comment, QStringLiteral("new comment"));
    // The x column is written in scientific form whatever its settings. The imaginary 0.25 with
    // one decimal rounds to 0.3, and the real 1.5 with two decimals shows as 1.50.
    EXPECT_EQ(file_lines(path("a.std")),
              (QStringList{"0.0", "0.0", "2 2", "new comment", " 1.00000000000000E+0000   1.50   0.3 ",
                           " 2.00000000000000E+0000  -2.00   3.0 "}));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(services.unexpected.isEmpty());
}

TEST_F(ExportDialogTest, TableAndDdscatExportsAskForSixSettingsAndKeepTheComment)
{
    QStringList shown;
    auto answer = [&](ui::modal_dialog_model& m) {
        auto& d = dynamic_cast<Ttable_export_dialog_model&>(m);
        shown = QStringList{d.caption, d.explanation, d.size_label, d.decimals_label, d.x_column_label,
                            d.real_column_label, d.column_label, QString::number(d.comment_visible),
                            d.x_columnsize, d.x_decimals, d.real_columnsize, d.real_decimals, d.columnsize,
                            d.decimals};
        d.x_columnsize = QStringLiteral("6");
        d.x_decimals = QStringLiteral("1");
        d.real_columnsize = QStringLiteral("4");
        d.real_decimals = QStringLiteral("0");
        d.columnsize = QStringLiteral("5");
        d.decimals = QStringLiteral("2");
        // The table dialog hides the comment, so this text is never taken.
        d.comment_editor = QStringLiteral("not taken");
        return true;
    };
    services.expect_dialog(answer, QStringLiteral("Ttable_export_dialog"));
    ASSERT_TRUE(f.export_table(path("a.xy")));
    EXPECT_EQ(shown, (QStringList{"Table export", "Table format: Three columns (x, real part, imaginary part)",
                                  "Column size", "Decimals", "x", "Real part:", "Imaginary part:", "0", "11", "12",
                                  "21", "22", "31", "32"}));
    EXPECT_EQ(settings(), std::make_tuple(6, 1, 4, 0, 5, 2));
    EXPECT_EQ(f.comment, QStringLiteral("old comment"));
    // The real 1.5 with 0 decimals shows as 2, and the imaginary 0.25 keeps two decimals.
    EXPECT_EQ(file_lines(path("a.xy")), (QStringList{"   1.0    2  0.25 ", "   2.0   -2  3.00 "}));

    // DDSCAT takes the decimals from the same dialog (its x and real widths are fixed).
    services.expect_dialog(answer, QStringLiteral("Ttable_export_dialog"));
    ASSERT_TRUE(f.export_ddscat_file(path("a.tab")));
    // The first line is the object name. The rows use the dialog's decimals but wider x and real
    // columns than the table.
    EXPECT_EQ(file_lines(path("a.tab")), (QStringList{"gold", "1 0 0 2 3", "eV eps_real  eps_imag",
                                                      "         1.0            2  0.25 ",
                                                      "         2.0           -2  3.00 "}));
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(services.unexpected.isEmpty());
}

// Cancel or an entry that is no integer: "Warning: no output to file!" and no file. A bad
// entry still lets the others (and the standard dialog's comment) through.
TEST_F(ExportDialogTest, CancelOrBadEntryWritesNothing)
{
    using export_call = std::function<bool(nv_generic_complex_field&, const QString&)>;
    struct row {
        const char* name;
        const char* kind;
        export_call call;
    };
    const row rows[] = {
        {"a.std", "Tcomp_field_export_dialog",
         [](nv_generic_complex_field& g, const QString& p) { return g.export_standard_file(p); }},
        {"a.xy", "Ttable_export_dialog", [](nv_generic_complex_field& g, const QString& p) { return g.export_table(p); }},
        {"a.tab", "Ttable_export_dialog",
         [](nv_generic_complex_field& g, const QString& p) { return g.export_ddscat_file(p); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        f.comment = QStringLiteral("old comment");
        services.messages.clear();
        services.expect_dialog(
            [](ui::modal_dialog_model& m) {
                // The table dialogs are cast to the same model type, so they share these fields. A
                // cancelled dialog discards even the comment typed into it.
                dynamic_cast<Tcomp_field_export_dialog_model&>(m).comment_editor = QStringLiteral("cancelled");
                return false;
            },
            QString::fromLatin1(r.kind));
        EXPECT_FALSE(r.call(f, path(r.name)));
        EXPECT_EQ(settings(), std::make_tuple(11, 12, 21, 22, 31, 32));
        EXPECT_EQ(f.comment, QStringLiteral("old comment"));

        services.expect_dialog(
            [](ui::modal_dialog_model& m) {
                auto& d = dynamic_cast<Tcomp_field_export_dialog_model&>(m);
                d.columnsize = QStringLiteral("7");
                // "2.5" is not an integer, so the imaginary decimals keep 32 while the width 7 is
                // still taken. Only the standard dialog passes the typed comment through.
                d.decimals = QStringLiteral("2.5");
                d.comment_editor = QStringLiteral("typed");
                return true;
            },
            QString::fromLatin1(r.kind));
        EXPECT_FALSE(r.call(f, path(r.name)));
        EXPECT_EQ(f.imaginary_columnsize, 7);
        EXPECT_EQ(f.imaginary_decimals, 32);
        EXPECT_EQ(f.comment, QString::fromLatin1(r.kind == QLatin1String("Ttable_export_dialog") ? "old comment" : "typed"));
        EXPECT_FALSE(QFile::exists(path(r.name)));
        // Messages are cleared per row, so the two warnings come from the cancel and the bad entry
        // of this row.
        EXPECT_EQ(services.messages, QStringList(2, QStringLiteral("Warning: no output to file!")));
        // This restores the width, so the next row's cancel check again expects 31.
        f.imaginary_columnsize = 31;
    }
    EXPECT_TRUE(services.unexpected.isEmpty());
}

// The registry's rows ask only when told to; tracto-cli writes with the settings as they are.
TEST_F(ExportDialogTest, RegistryRowsAskOnlyWhenTold)
{
    for (const complex_format* format : {&standard_complex_format(), &data_table_format(), &ddscat_format()}) {
        SCOPED_TRACE(format->cli_name);
        const QString file = path("silent");
        // Without asking, the file holds exactly what write produces from the current settings.
        ASSERT_TRUE(format->export_to(f, file, false));
        EXPECT_EQ(file_lines(file), lines_of_bytes(format->write(f)));
        services.expect_dialog({}, {});
        ASSERT_TRUE(format->export_to(f, path("asked"), true));
        // The queued step is used up, which shows that asking opens a dialog.
        EXPECT_TRUE(services.steps.empty());
    }
    EXPECT_TRUE(services.unexpected.isEmpty());
}

}  // namespace
