// The spectrum format registry: the import dialog's entries and their operations, the
// CLI names, the content checks, the fuzz list, and the shared resampling helpers.
#include "platform/ui_services.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/spectrum_binary_exports.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using spectra::import_result;
using spectra::spectrum_format;

namespace {

// Records which import operation a dispatch reached, and with what.
class recording_spectrum : public spectra::nv_generic_y_field {
public:
    // Every import override records its operation's name and its extra integer instead of reading
    // anything. -100 marks an operation that takes no number, so a wrong route shows up as a
    // mismatched name or number.
    recording_spectrum() : nv_generic_y_field(QStringLiteral("r")) {}
    QString called;
    int number = -100;
    QString type = QStringLiteral("unset");
    float angle = 99;

    // Returning ok means any reached operation makes import_file report ok, so the test can tell
    // reaching an operation apart from being refused.
    import_result note(const char* op, int n = -100)
    {
        called = QLatin1String(op);
        number = n;
        return import_result::ok;
    }
    import_result import_standard_file(const QString&) override { return note("import_standard_file"); }
    import_result import_standard_file_column(const QString&, int c) override { return note("import_standard_file_column", c); }
    import_result import_hitachi(const QString&) override { return note("import_hitachi"); }
    import_result import_xy_file(const QString&) override { return note("import_xy_file"); }
    import_result import_window_text_file(const QString&, int kind) override { return note("import_window_text_file", kind); }
    import_result import_xy_file_columns(const QString&, int c) override { return note("import_xy_file_columns", c); }
    import_result import_jcamp(const QString&) override { return note("import_jcamp"); }
    import_result import_minolta(const QString&, int s) override { return note("import_minolta", s); }
    import_result import_jasco(const QString&) override { return note("import_jasco"); }
    import_result import_spc(const QString&) override { return note("import_spc"); }
    import_result import_perkin_elmer(const QString&) override { return note("import_perkin_elmer"); }
    import_result import_perkin_elmer_ascii(const QString&) override { return note("import_perkin_elmer_ascii"); }
    import_result import_opus(const QString&) override { return note("import_opus"); }
    import_result import_zeiss(const QString&) override { return note("import_zeiss"); }
    import_result import_customer_1(const QString&) override { return note("import_customer_1"); }
    import_result import_customer_2(const QString&) override { return note("import_customer_2"); }
    import_result import_customer_3(const QString&) override { return note("import_customer_3"); }
    import_result import_nanospec(const QString&) override { return note("import_nanospec"); }
    import_result import_nanocalc(const QString&) override { return note("import_nanocalc"); }
    import_result import_ultrascan(const QString&, int s) override { return note("import_ultrascan", s); }
    import_result import_customer_4(const QString&, int s) override { return note("import_customer_4", s); }
    import_result import_customer_5(const QString&, int s) override { return note("import_customer_5", s); }
    // WVASE32 also takes a spectrum type and an angle, so these are kept for the check on row 17.
    import_result import_wvase32(const QString&, const QString& t, float a) override
    {
        type = t;
        angle = a;
        return note("import_wvase32");
    }
    import_result import_keyword_csv(const QString&, const QString&, int c) override { return note("import_keyword_csv", c); }
};

}  // namespace

TEST(FormatRegistry, EveryDialogEntryReachesItsOperation)
{
    struct entry {
        const char* caption;
        const char* pattern;
        const char* operation;
        int number;  // what the operation gets besides the file (-100: nothing)
    } const entries[] = {
        {"VEKTA standard format", "*.std", "import_standard_file", -100},
        {"xy-format (spreadsheet)", "*.*", "import_xy_file", -100},
        {"JCAMP format", "*.dx;*.jdx;*.jcm", "import_jcamp", -100},
        {"SpectraCalc format", "*.spc", "import_spc", -100},
        {"Perkin-Elmer format", "*.sp", "import_perkin_elmer", -100},
        {"Zeiss format", "*.*", "import_zeiss", -100},
        {"Opus format (Bruker)", "*.*", "import_opus", -100},
        {"Customer format 1", "*.*", "import_customer_1", -100},
        {"Perkin-Elmer ASCII format", "*.asc;*.sp", "import_perkin_elmer_ascii", -100},
        {"NanoSpec DAT format", "*.dat", "import_nanospec", -100},
        {"Customer format 2", "*.spe", "import_customer_2", -100},
        {"Customer format 3", "*.*", "import_customer_3", -100},
        {"NanoCalc format", "*.nan", "import_nanocalc", -100},
        {"HunterLab UltraScan", "*.csv", "import_ultrascan", 7},
        {"Customer format 4", "*.dat", "import_customer_4", 7},
        {"JASCO text file", "*.*", "import_jasco", -100},
        {"Woollam WVASE32 text file", "*.dat", "import_wvase32", -100},
        {"Hitachi ASCII format", "*.asp", "import_hitachi", -100},
        {"Customer format 5", "*.*", "import_customer_5", 7},
        {"Minolta", "*.*", "import_minolta", 7},
        {"Window text file, transmission", "*.*", "import_window_text_file", 1},
        {"Window text file, reflectance front", "*.*", "import_window_text_file", 2},
        {"Window text file, reflectance back", "*.*", "import_window_text_file", 3},
    };
    QStringList filter;
    for (int i = 0; i < int(std::size(entries)); ++i) {
        const entry& e = entries[i];
        // Dialog indexes are one-based: entries[0] is index 1.
        const int index = i + 1;
        const spectrum_format* f = spectra::format_by_dialog_index(index);
        ASSERT_NE(f, nullptr) << index;
        EXPECT_STREQ(f->caption, e.caption);
        EXPECT_STREQ(f->pattern, e.pattern);
        recording_spectrum s;
        // The third argument, 7, reaches only the operations that take a spectrum number:
        // UltraScan, customer formats 4 and 5, and Minolta. The window text rows pass their own
        // kind, 1 to 3, instead.
        EXPECT_EQ(s.import_file(QStringLiteral("f"), index, 7), import_result::ok) << index;
        EXPECT_EQ(s.called, QLatin1String(e.operation)) << index;
        EXPECT_EQ(s.number, e.number) << index;
        // Row 17 is the WVASE32 entry. Dispatch gives it no spectrum type and a negative angle
        // rather than passing on the 7.
        if (index == 17) {
            EXPECT_TRUE(s.type.isEmpty());  // asked
            EXPECT_LT(s.angle, 0);          // asked
        }
        // The expected filter is a flat list of caption and pattern pairs that is joined with '|'
        // below.
        filter << QLatin1String(e.caption) << QLatin1String(e.pattern);
    }
    // The specified entries keep their places; the appended ones and "All spectrum files" follow.
    const QString dialog_filter = spectra::import_dialog_filter();
    // The trailing '|' stops the 23rd pattern from matching merely as a prefix of a longer
    // pattern.
    EXPECT_TRUE(dialog_filter.startsWith(filter.join(QLatin1Char('|')) + QLatin1Char('|'))) << dialog_filter.toStdString();
    EXPECT_TRUE(dialog_filter.endsWith(QStringLiteral("|All spectrum files|") + spectra::all_files_pattern()));
    // 0, negatives, anything past the "All spectrum files" index, and 1000 reach no operation and
    // give unsupported. The all-files index itself is valid.
    for (int index : {0, -1, spectra::all_files_dialog_index() + 1, 1000}) {
        recording_spectrum s;
        EXPECT_EQ(s.import_file(QStringLiteral("f"), index, 0), import_result::unsupported) << index;
        EXPECT_TRUE(s.called.isEmpty()) << index;
    }
    // Only four formats are offered for export, in this fixed order.
    EXPECT_EQ(spectra::export_dialog_filter(),
              QStringLiteral("VEKTA standard format|*.std|xy-format (spreadsheet)|*.xy|SpectraCalc format|*.spc|"
                             "Perkin-Elmer format|*.sp"));
}

TEST(FormatRegistry, AppendedEntriesFollowAndAllFilesDecidesByContentThenExtension)
{
    // Every appended row has the next entry, in table order, and the filter lists them so.
    QStringList appended;
    // 24 is the first index after the 23 rows with fixed dialog places.
    int expected = 24;
    for (const spectrum_format* f : spectra::spectrum_formats()) {
        // Rows with their own dialog index were checked by the previous test.
        if (f->dialog_index != spectra::appended_dialog_entry)
            continue;
        EXPECT_EQ(spectra::dialog_index_of(*f), expected) << f->cli_name;
        EXPECT_EQ(spectra::format_by_dialog_index(expected), f) << f->cli_name;
        appended << QLatin1String(f->caption) << QLatin1String(f->pattern);
        ++expected;
    }
    // Each appended row adds two strings, caption and pattern, so this requires at least 7
    // appended formats.
    EXPECT_GE(appended.size(), 14);
    EXPECT_EQ(spectra::all_files_dialog_index(), expected);
    // The all-files entry has no row of its own; import_file decides which reader to use from the
    // file.
    EXPECT_EQ(spectra::format_by_dialog_index(expected), nullptr);
    EXPECT_TRUE(spectra::import_dialog_filter().contains(appended.join(QLatin1Char('|')) + QStringLiteral("|All spectrum files|")));
    EXPECT_TRUE(spectra::all_files_pattern().startsWith(QStringLiteral("*.std;*.xy;*.txt;*.csv;*.dx;")));
    EXPECT_TRUE(spectra::all_files_pattern().contains(QStringLiteral("*.procspec")));

    // "All spectrum files": an SPC file named .txt is read as SPC (its first bytes), a JCAMP
    // file without a signature line by its extension, an unknown file is unsupported.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The QFile closes when the lambda returns, so the bytes are on disk before import_file reads
    // them. The lambda returns the path for the next call.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    };
    const int all = spectra::all_files_dialog_index();
    recording_spectrum a;
    // These are SPC bytes for the values 1, 2 and 3 over 400 to 4000. The .txt name shows that the
    // content check wins over the extension.
    EXPECT_EQ(a.import_file(write(QStringLiteral("a.txt"), spectra::spc_bytes({1, 2, 3}, 400, 4000)), all, 0), import_result::ok);
    EXPECT_EQ(a.called, QLatin1String("import_spc"));
    recording_spectrum b;
    // "1 2" carries no JCAMP signature, so no content check claims it and the .dx extension
    // decides.
    EXPECT_EQ(b.import_file(write(QStringLiteral("b.dx"), "1 2\n"), all, 0), import_result::ok);
    EXPECT_EQ(b.called, QLatin1String("import_jcamp"));
    recording_spectrum c;
    // Unknown content and an unknown extension leave nothing to dispatch to, so no operation is
    // called.
    EXPECT_EQ(c.import_file(write(QStringLiteral("c.unknown"), "1 2\n"), all, 0), import_result::unsupported);
    EXPECT_TRUE(c.called.isEmpty());
}

TEST(FormatRegistry, CliNamesRoundTripAndRowsAreComplete)
{
    QSet<QString> names;
    for (const spectrum_format* f : spectra::spectrum_formats()) {
        const QString name = QLatin1String(f->cli_name);
        ASSERT_FALSE(name.isEmpty());
        // Duplicates are checked before insertion, so the second holder of a name is the one
        // reported.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        EXPECT_EQ(spectra::format_by_cli_name(name), f) << name.toStdString();
        EXPECT_NE(f->import, nullptr) << name.toStdString();
        EXPECT_FALSE(QByteArray(f->description).isEmpty()) << name.toStdString();
        // A format counts as writable exactly when it has an export function.
        EXPECT_EQ(f->writable(), f->export_to != nullptr);
        // An export index of 0 or less means the format has no export dialog entry.
        if (f->export_index > 0) {
            EXPECT_EQ(spectra::format_by_export_index(f->export_index), f);
        }
        // Extensions are a space-separated list written in lower case. The lookup must still find
        // "A.DX" in upper case, so matching ignores case.
        for (const QString& ext : QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            EXPECT_EQ(ext, ext.toLower());
            EXPECT_EQ(spectra::format_by_extension(QStringLiteral("A.") + ext.toUpper()), f) << ext.toStdString();
        }
    }
    EXPECT_EQ(spectra::format_by_cli_name(QStringLiteral("jpeg")), nullptr);
    // A name without any dot has no extension to match.
    EXPECT_EQ(spectra::format_by_extension(QStringLiteral("noextension")), nullptr);
    // Dialog rows come first, in dialog order.
    const auto rows = spectra::spectrum_formats();
    // The first 23 rows of the table are the dialog rows, numbered 1 to 23 in order.
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(rows[std::size_t(i)]->dialog_index, i + 1);
}

TEST(FormatRegistry, ContentChecksClaimOnlyTheirOwnFiles)
{
    QByteArray keyword_table;
    // Thirty metadata lines push the keyword table's data far from the start of the file. The
    // sample then expects no content check to claim it.
    for (int i = 0; i < 30; ++i)
        keyword_table += "meta\r\n";
    keyword_table += "data\r\nx,s\r\n1,0,0,0,11\r\n";
    struct sample {
        const char* format;  // the format the bytes are in
        QByteArray bytes;
        const char* claimed_by;  // what the content checks say ("" nobody)
    } const samples[] = {
        {"std", " 1.00000000000000E+0003\r\n 2.00000000000000E+0003\r\n3 1\r\ncomment\r\n1\r\n2\r\n3\r\n", "std"},
        {"std", "400\n600\n3 2\n\n400 1 2\n500 3 4\n600 5 6\n", "std"},
        {"clipboard", "VEKTA data\r\nx-min\r\n 1.000E+0003\r\nx-max\r\n 2.000E+0003\r\nNumber of points\r\n2\r\n", "clipboard"},
        {"xy", "1 10\n2 20\n3 30\n4 40\n", ""},
        {"xy", "1;1,5\n2;2,5\n3;3,5\n", ""},
        {"xy-columns", "1,5,50\n2,6,60\n3,7,70\n", ""},
        {"window-t", "{ window }\n0.5 0.9 0.1 0.1\n0.75 0.8 0.2 0.2\n", ""},
        {"keyword-csv", keyword_table, ""},
        {"jcamp", "##TITLE= t\r\n##JCAMP-DX= 4.24\r\n##XYDATA=(X++(Y..Y))\r\n1 +1+2\r\n", "jcamp"},
        {"std", "", ""},
        {"opus", QByteArray("\x0A\x0A\xFE\xFE\0\0\0\0\x5C\x18\x2C\x41\x18\0\0\0", 16), "opus"},
        {"pe", QByteArray("PEPE2D constant interval DataSet file\0\0\0\0\0\0\0x\0\0\0\0\0", 50), "pe"},
        {"pe", "PE IR       SUBTECH     SPECTRUM    BINARY\r\n#GR\r\nnm\r\n", "pe"},
        {"pe-ascii", "PE UV       SUBTECH     SPECTRUM    ASCII       PEDS        4.00\n   -1\n#DATA\n1500\t0.3\n", "pe-ascii"},
        {"wvase32", "title\r\nVASEmethod[EllipsometerType=4]\r\nAngstroms\r\nE\t1930\t50\t40\t142\r\n", "wvase32"},
        {"nanospec", "NanoSpec\nheader\n1 400 a 0.1\n2 500 a 0.2\n3 600 a 0.3\n", ""},
        {"nanocalc", "[header]\n[data]\n400,0.1\n500,0.2\n", ""},
        {"spc", spectra::spc_bytes({1, 2, 3}, 400, 4000), "spc"},
        {"zeiss", QByteArray("TYP=0\r\nFIRSTX=1\r\nLASTX=2\r\nNPOINTS=2\r\nXYDATA\r\n") + QByteArray(8, '\x3f'), "zeiss"},
        {"jasco", "TITLE\t\r\nDELTAX\t-1\r\nXUNITS\tNANOMETERS\r\nFIRSTX\t3\r\nNPOINTS\t1\r\nXYDATA\r\n3\t1\r\n", "jasco"},
        {"jasco", "TITLE,r\nXUNITS,1/CM\nFIRSTX,  5\nLASTX, 6\nNPOINTS,2\nXYDATA\n5,1\n6,2\n", "jasco"},
        {"hitachi", "3\r\n4000\r\n400\r\n3\r\n\r\n\r\n1\r\n2\r\n3\r\n", ""},
        {"minolta", "No\tName\t360nm\t370nm\t380nm\n1\ta\t1\t2\t3\n", "minolta"},
        {"ultrascan", "Name,\"360 nm\",\"370 nm\",\"380 nm\"\na,1,2,3\n", "ultrascan"},
        {"ultrascan", "a,1,2,3,4,5\nb,1,2,3,4,5\n", ""},
        {"procspec", QByteArray("PK\x03\x04\x14\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x08\0\0\0ps_0.xml", 38), "procspec"},
        {"ocean-txt", "Data from x\r\nXAxis mode: Wavelengths\r\n>>>>>Begin Spectral Data<<<<<\r\n1\t2\r\n", "ocean-txt"},
        {"sif", "Andor Technology Multi-Channel File\n65538 1\n", "sif"},
        {"avantes", QByteArray("AVS84\x01\0\0", 8), "avantes"},
        {"avantes-txt", "0606052U1- \r\nWave   ;Sample\r\n[nm]   ;[counts]\r\n1;2\r\n", "avantes-txt"},
        {"labspec", "#Acq. time (s)=\t1\n#Spectro (nm)=\t600\n1\t2\n", "labspec"},
    };
    // Each sample is checked twice. format_by_content must name the expected claimant, or none.
    // Then no other format's looks_like may accept the bytes.
    for (const sample& s : samples) {
        const spectrum_format* f = spectra::format_by_content(s.bytes);
        // The raw bytes are streamed so that a failure shows which sample was misjudged.
        EXPECT_EQ(f ? QString::fromLatin1(f->cli_name) : QString(), QLatin1String(s.claimed_by)) << s.bytes.toStdString();
        // No check but the format's own may claim it.
        for (const spectrum_format* other : spectra::spectrum_formats())
            if (other->looks_like && QByteArray(other->cli_name) != s.format) {
                EXPECT_FALSE(other->looks_like(s.bytes)) << other->cli_name << " claims " << s.format;
            }
    }
}

TEST(FormatRegistry, FuzzTargetsCoverEveryReader)
{
    // TRACTO_SOURCE_DIR is a compile definition pointing at the source tree, so the test reads the
    // live fuzz list.
    QFile list(QStringLiteral(TRACTO_SOURCE_DIR "/fuzz/spectra.cmake"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // This captures everything between "set(spectra_fuzz_formats" and the first closing
    // parenthesis.
    const QRegularExpression set(QStringLiteral(R"(set\(spectra_fuzz_formats\s+([^)]*)\))"));
    const auto m = set.match(QString::fromLatin1(list.readAll()));
    ASSERT_TRUE(m.hasMatch());
    // Names are split on any run of whitespace, and empty pieces are dropped.
    QStringList listed = m.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList readers;
    for (const spectrum_format* f : spectra::spectrum_formats())
        if (f->read)
            readers << QLatin1String(f->cli_name);
    // Both lists are sorted so that only membership matters, not order. A duplicate entry would
    // still make them differ.
    listed.sort();
    readers.sort();
    EXPECT_EQ(listed, readers);
    // fuzz_name turns xy-columns into xy_columns.
    EXPECT_EQ(spectra::fuzz_name(*spectra::format_by_cli_name(QStringLiteral("xy-columns"))), QStringLiteral("xy_columns"));
}

TEST(FormatRegistry, RowsWithoutReaderChangeNothing)
{
    ui::scripted_ui_services services;
    ui::scoped_services scope(&services);
    // Every registered row reads today, so the rule is shown on a row of our own.
    const spectrum_format unreadable{.caption = "No reader", .cli_name = "none"};
    ASSERT_FALSE(unreadable.readable());
    spectra::nv_generic_y_field s(QStringLiteral("s"));
    // These markers change the spectrum's defaults, so any write by a refused import would be
    // visible afterwards.
    s.values[3] = 7;
    s.x_min = 11;
    spectra::preset_answers questions;
    // {} passes default import options, since nothing should be read.
    EXPECT_EQ(spectra::import_from_bytes(s, unreadable, "1 2\n3 4\n", {}, questions), import_result::unsupported);
    // A file that is not there is not even opened.
    EXPECT_EQ(spectra::import_from_file(s, unreadable, QStringLiteral("/nonexistent/file.xy")),
              import_result::unsupported);
    // Both refusals leave every marker as set, ask no questions, and show no message.
    EXPECT_EQ(s.number_of_points, 20);
    EXPECT_EQ(s.values[3], 7.0f);
    EXPECT_EQ(s.x_min, 11.0f);
    EXPECT_EQ(questions.asked, 0);
    EXPECT_TRUE(services.messages.isEmpty());
    EXPECT_TRUE(services.unexpected.isEmpty());
}

TEST(FormatRegistry, AppliedResultLeavesWhatWasNotSet)
{
    spectra::nv_generic_y_field s(QStringLiteral("s"));
    s.values.assign(20, 5.0f);
    spectra::import_data d;
    // The data declares 4 points but only 2 values were read. Resizing to 4 keeps the old 5s after
    // the two new values, giving 1, 2, 5, 5.
    d.points = 4;
    d.values = {1, 2};  // a reading that stopped half way
    d.unit = 3;
    // The problem status is returned by apply_import, and the message goes to the UI services.
    d.status = import_result::problem;
    d.message(QStringLiteral("stopped"));
    ui::scripted_ui_services services;
    ui::scoped_services scope(&services);
    EXPECT_EQ(spectra::apply_import(s, d), import_result::problem);
    EXPECT_EQ(s.values, (std::vector<float>{1, 2, 5, 5}));
    EXPECT_EQ(s.spectral_unit, 3);
    EXPECT_EQ(s.x_min, 1000.0f);  // untouched
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("stopped")});

    // Only data that called set_grid changes the grid. That is why x_min above stayed at the
    // default 1000, while this one sets 3 points, 400 to 600, and the axis texts for unit 0.
    spectra::import_data grid;
    grid.set_grid(3, 0, 400, 600);
    spectra::apply_import(s, grid);
    EXPECT_EQ(s.number_of_points, 3);
    EXPECT_EQ(s.x_max, 600.0f);
    EXPECT_EQ(s.plot_parameters.x_axis.unit_text, QStringLiteral("1/cm"));  // set_grid's axis texts
}

// ---- shared helpers ---------------------------------------------------------------------

TEST(FormatHelpers, EquidistantResampling)
{
    using spectra::pair_order;
    struct case_t {
        const char* name;
        std::vector<float> x, y;
        float x_min, x_max;
        pair_order order;
        std::vector<float> expected;
    } cases[] = {
        {"ascending", {1, 2, 4}, {10, 20, 40}, 1, 4, pair_order::reverse_and_sort, {10, 25, 40}},
        {"descending is reversed", {4, 2, 1}, {40, 20, 10}, 1, 4, pair_order::reverse_and_sort, {10, 25, 40}},
        {"unordered is sorted", {2, 1, 4}, {20, 10, 40}, 1, 4, pair_order::reverse_and_sort, {10, 25, 40}},
        // Taken as read: the search starts at pair 1 and only moves forward.
        {"as read", {1, 3, 2}, {0, 30, 20}, 1, 3, pair_order::as_read, {0, 15, 30}},
        // A target beyond the last pair extrapolates from the last two.
        {"range of the format's own", {0, 1}, {0, 10}, 0, 2, pair_order::as_read, {0, 20}},
        {"equal x: no division by zero", {1, 1, 1}, {1, 2, 3}, 1, 1, pair_order::reverse_and_sort, {1, 1, 1}},
        {"single pair", {5}, {7}, 5, 5, pair_order::reverse_and_sort, {7}},
    };
    for (case_t& c : cases) {
        // The result has one value per pair, evenly spaced from x_min to x_max. For example, x 1,
        // 2, 4 with y 10, 20, 40 sampled at 1, 2.5 and 4 gives 10, 25, 40. In "as read", x 1, 3, 2
        // at targets 1, 2, 3 gives 0, 15, 30.
        const std::vector<float> out = spectra::resample_equidistant(c.x, c.y, c.x_min, c.x_max, c.order);
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // Sorting without the reversal keeps equal x in their order.
    std::vector<float> x{3, 2, 2, 1}, y{30, 21, 22, 10};
    // The pairs are sorted in place and equal x keep their order: x 3, 2, 2, 1 becomes 1, 2, 2, 3,
    // with 21 still before 22.
    spectra::resample_equidistant(x, y, 1, 3, pair_order::sort_only);
    EXPECT_EQ(y, (std::vector<float>{10, 21, 22, 30}));

    spectra::xy_pairs pairs;
    for (float v : {3.0f, 1.0f, 2.0f})
        pairs.add(v, v * 10);
    spectra::import_data d;
    // take_equidistant sorts the pairs and fills the count, the range and the resampled values.
    // The pairs 3, 1, 2 become 1 to 3 with values 10, 20, 30.
    spectra::take_equidistant(d, pairs);
    EXPECT_EQ(d.points, 3);
    EXPECT_EQ(d.x_min, 1.0f);
    EXPECT_EQ(d.x_max, 3.0f);
    EXPECT_EQ(d.values, (std::vector<float>{10, 20, 30}));
}

TEST(FormatHelpers, DescendingFiles)
{
    struct case_t {
        float x_min, x_max;
        std::vector<float> values, expected;
        float expected_min, expected_max;
    } cases[] = {
        {5, 1, {1, 2, 3}, {3, 2, 1}, 1, 5},
        {5, 1, {1, 2, 3, 4}, {4, 3, 2, 1}, 1, 5},
        {1, 5, {1, 2, 3}, {1, 2, 3}, 1, 5},
        {2, 2, {1, 2}, {1, 2}, 2, 2},
    };
    for (case_t& c : cases) {
        // When x_min > x_max, the bounds are swapped and the values reversed, whether the count is
        // odd or even. Equal or ascending bounds leave everything as it is.
        spectra::apply_descending_rule(c.x_min, c.x_max, c.values);
        EXPECT_EQ(c.values, c.expected);
        EXPECT_EQ(c.x_min, c.expected_min);
        EXPECT_EQ(c.x_max, c.expected_max);
    }
}

TEST(FormatHelpers, QuestionsRepeatUntilAnsweredAndEndWithoutAnAnswer)
{
    ui::scripted_ui_services services;
    ui::scoped_services scope(&services);
    // The script answers a non-number, then 9, which is outside 1 to 3, then cancels. Each refusal
    // asks again, so three prompts are logged and the cancel returns the preset 2.
    services.expect_input(QStringLiteral("x"));
    services.expect_input(QStringLiteral("9"));
    services.expect_input(std::nullopt);  // cancelled: the preset
    spectra::ui_questions asked;
    EXPECT_EQ(spectra::ask_integer(asked, QStringLiteral("Select input spectrum"), QStringLiteral("Select"),
                                   QStringLiteral("2"), 1, 3),
              2);
    EXPECT_EQ(services.log.size(), 3);
    // A preset that is refused, answered without a user, does not loop for ever.
    spectra::preset_answers presets;
    // Preset answers keep giving "0", which is below 1. The asking gives up with no answer after
    // more than one try instead of looping.
    EXPECT_EQ(spectra::ask_integer(presets, QString(), QString(), QStringLiteral("0"), 1, 3), std::nullopt);
    EXPECT_GT(presets.asked, 1);
    services.expect_choice(std::nullopt);  // closed: the current item
    EXPECT_EQ(asked.choose(QString(), QString(), {QStringLiteral("a"), QStringLiteral("b")}, 1), 1);
}

TEST(FormatRegistry, FileFormatByContentThenExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray jcamp = "##TITLE=t\r\n##JCAMP-DX=4.24\r\n##XUNITS=1/CM\r\n##XYDATA=(X++(Y..Y))\r\n1 2 3\r\n##END=\r\n";
    const QByteArray unknown("\x01\x02\x03 not a format anyone claims \x04");
    struct file_case {
        const char* name;
        QByteArray bytes;  // empty: the file does not exist
        const char* expected;  // CLI name; empty: no row
    };
    const file_case cases[] = {
        {"spectrum.txt", jcamp, "jcamp"},    // the content wins over the extension
        {"bytes.xy", unknown, "xy"},          // nothing claims the bytes: the extension
        {"missing.std", {}, "std"},           // no file to look into: the extension
        {"bytes.abc", unknown, ""},           // neither
        {"spectrum.abc", jcamp, "jcamp"},
    };
    for (const file_case& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        // An empty byte sample writes no file, which is how the missing.std case is made.
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // The content is tried first, and the extension is used only when no check claims the
        // bytes or the file cannot be read.
        const spectrum_format* row = spectra::format_for_file(path);
        EXPECT_EQ(row ? QString::fromLatin1(row->cli_name) : QString(), QLatin1String(c.expected)) << c.name;
    }
}
