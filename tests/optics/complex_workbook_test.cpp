// The workbook layouts of complex fields and dielectric functions, written into and read
// back from an in-memory workbook at its active cell.
#include "fake_workbook.h"
#include "objects/workbook_cells.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"

#include <gtest/gtest.h>

using optics::nv_dielectric_function;
using optics::nv_generic_complex_field;
using spectra::import_result;

namespace {

// Fixture that installs an in-memory workbook with its active cell at row 3, column 2, and puts
// the previous workbook back after each test.
class ComplexWorkbookTest : public testing::Test {
protected:
    void SetUp() override
    {
        previous = objects::install_workbook(&book);
        book.row = 3;
        book.column = 2;
    }
    void TearDown() override
    {
        objects::install_workbook(previous);
        // The workbook counts update brackets, so a nonzero count means one was opened and never
        // closed.
        EXPECT_EQ(book.updates, 0);  // every bracket closed
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QLatin1Char('\n')).toStdString();
    }
    // Returns count cells of row r, starting at column from, as text.
    QStringList row(int r, int from, int count) const
    {
        QStringList t;
        for (int c = from; c < from + count; ++c)
            t << book.cell(r, c);
        return t;
    }

    test_support::memory_workbook book;
    objects::workbook_cells* previous = nullptr;
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// Five points over 1000 .. 5000 1/cm.
template <class F>
void fill(F& f, std::vector<float> re, std::vector<float> im)
{
    // Unit 0 with five points from 1000 to 5000 gives a step of 1000 1/cm.
    f.set_grid(5, 0, 1000.0f, 5000.0f);
    f.real_part = std::move(re);
    f.imaginary_part = std::move(im);
}

TEST_F(ComplexWorkbookTest, XRealImaginaryGoOutAndComeBack)
{
    nv_generic_complex_field f("out");
    fill(f, {1, 2, 3, 4, 5}, {0.5f, -1, 0, 2.25f, 7});
    book.set(2, 2, "above");  // the row above the active cell stays
    // One row per point is written from the active cell down, as x, real and imaginary: rows 3 to
    // 7. Row 8 stays empty.
    f.export_to_workbook();
    EXPECT_EQ(book.cell(2, 2), "above");
    EXPECT_EQ(row(3, 2, 3), (QStringList{"1000", "1", "0.5"}));
    EXPECT_EQ(row(7, 2, 3), (QStringList{"5000", "5", "7"}));
    EXPECT_EQ(book.cell(8, 2), "");

    nv_generic_complex_field g("in");
    // Import reads from the same active cell, row 3.
    EXPECT_EQ(g.import_from_workbook(&book), import_result::ok);
    EXPECT_EQ(g.number_of_points, 5);
    EXPECT_EQ(g.x_min, 1000.0f);
    EXPECT_EQ(g.x_max, 5000.0f);
    EXPECT_EQ(g.real_part, f.real_part);
    EXPECT_EQ(g.imaginary_part, f.imaginary_part);
    EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(ComplexWorkbookTest, ImportSkipsRowsWithoutNumbersReadsCommasAndStopsAtAnEmptyX)
{
    const char* rows[][3] = {
        {"3", "30", "-3"}, {"1", "10", "-1"}, {"x", "0", "0"}, {"2", "2,5e1", "-2"}, {"4", "", "0"}, {"5", "50", "-5"},
    };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            book.set(3 + r, 2 + c, rows[r][c]);
    // Row 9 is left empty in x, so reading stops there.
    book.set(10, 2, "9");  // after the empty x of row 9: not read
    book.set(10, 3, "90");
    book.set(10, 4, "-9");
    nv_generic_complex_field f("in");
    EXPECT_EQ(f.import_from_workbook(&book), import_result::ok);
    // Rows 3, 1, 2, 5 sorted by x; the step of 1 gives 5 points, x = 4 interpolated.
    EXPECT_EQ(f.number_of_points, 5);
    EXPECT_EQ(f.x_min, 1.0f);
    EXPECT_EQ(f.x_max, 5.0f);
    // The x = 2 row reads its comma decimal as 25. The x = 4 row has no real part and is skipped,
    // so 40 and -4 come from halfway between the rows at 3 and 5.
    EXPECT_EQ(f.real_part, (std::vector<float>{10, 25, 30, 40, 50}));
    EXPECT_EQ(f.imaginary_part, (std::vector<float>{-1, -2, -3, -4, -5}));
}

TEST_F(ComplexWorkbookTest, FewerThanThreeRowsChangeNothing)
{
    book.set(3, 2, "1");
    book.set(3, 3, "1");
    book.set(3, 4, "1");
    book.set(4, 2, "2");
    book.set(4, 3, "one");
    book.set(4, 4, "1");
    book.set(5, 2, "3");
    book.set(5, 3, "1");
    book.set(5, 4, "1");
    nv_generic_complex_field f("few");
    const std::vector<float> before = f.real_part;
    // The "one" row is skipped, which leaves two usable rows, fewer than three. That gives a
    // warning and a problem result, and the field keeps its defaults.
    EXPECT_EQ(f.import_from_workbook(&book), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{"Warning: not enough data points!"});
    EXPECT_EQ(f.number_of_points, 20);
    EXPECT_EQ(f.real_part, before);
    // A null workbook is reported as unsupported.
    EXPECT_EQ(f.import_from_workbook(nullptr), import_result::unsupported);
}

TEST_F(ComplexWorkbookTest, NkLayoutHasAHeaderAndComesBackAsTheDielectricFunction)
{
    nv_dielectric_function d("nk");
    // eps = 4 + 0i (n 2, k 0), then -1 + 0i (n 0, k 1), then 0 + 2i (n 1, k 1).
    fill(d, {4, 4, -1, 0, 0}, {0, 0, 0, 2, 2});
    // A header row is written at the active cell, then one row of n and k per point. sqrt(4) gives
    // n 2; -1 gives n 0, k 1; 2i gives n 1, k 1.
    d.export_nk_to_workbook();
    EXPECT_EQ(row(3, 2, 3), (QStringList{"1/cm", "n", "k"}));
    EXPECT_EQ(row(4, 2, 3), (QStringList{"1000", "2", "0"}));
    EXPECT_EQ(book.cell(6, 2), "3000");
    EXPECT_NEAR(book.cell(6, 3).toDouble(), 0.0, 1e-6);
    EXPECT_EQ(book.cell(6, 4), "1");
    EXPECT_EQ(book.cell(8, 2), "5000");
    EXPECT_EQ(book.cell(8, 3).toDouble(), 1.0);
    EXPECT_NEAR(book.cell(8, 4).toDouble(), 1.0, 1e-6);

    nv_dielectric_function back("back");
    // Reading starts below the header.
    book.row = 4;  // the numbers, below the header
    EXPECT_EQ(back.import_nk_from_workbook(&book), import_result::ok);
    ASSERT_EQ(back.number_of_points, 5);
    const float expected_re[] = {4, 4, -1, 0, 0}, expected_im[] = {0, 0, 0, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(back.real_part[i], expected_re[i], 1e-5) << i;
        EXPECT_NEAR(back.imaginary_part[i], expected_im[i], 1e-5) << i;
    }
}

TEST_F(ComplexWorkbookTest, NkRowsBeyondAFloatOnceSquaredAreRefused)
{
    // Rows 3 to 5 have x 300, 400 and 500. Row 4 has n = 1e30, whose square does not fit a float.
    for (int r = 3; r <= 5; ++r) {
        book.set(r, 2, QString::number(r * 100));
        book.set(r, 3, r == 4 ? QStringLiteral("1e30") : QStringLiteral("2"));
        book.set(r, 4, QStringLiteral("1"));
    }
    nv_dielectric_function d("nk");
    fill(d, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10});
    const std::vector<float> re = d.real_part, im = d.imaginary_part;
    const int points = d.number_of_points;
    // The bad row rejects the whole import: one input error, and count and values unchanged.
    EXPECT_EQ(d.import_nk_from_workbook(&book), import_result::problem);
    EXPECT_EQ(services.messages, QStringList{"Input error"});
    EXPECT_EQ(d.number_of_points, points);
    EXPECT_EQ(d.real_part, re);
    EXPECT_EQ(d.imaginary_part, im);
}

TEST_F(ComplexWorkbookTest, FullSetLayoutClearsItsEmptyColumns)
{
    nv_dielectric_function d("all");
    d.set_grid(2, 2, 1.0f, 2.0f);  // eV
    d.real_part = {-1, -1};
    d.imaginary_part = {0, 0};
    for (int r = 3; r <= 5; ++r)
        for (int c = 2; c <= 11; ++c)
            book.set(r, c, "old");
    // Ten columns are written. The spacer columns 3, 6 and 8 (counted from column 2) are cleared
    // even though they held old text.
    d.export_all_to_workbook();
    EXPECT_EQ(row(3, 2, 10),
              (QStringList{"eV", "e1", "e2", "", "n", "k", "", "alpha [1/cm]", "", "energy loss"}));
    for (int r : {4, 5}) {
        const QStringList cells = row(r, 2, 10);
        EXPECT_EQ(cells.mid(0, 3), (QStringList{QString::number(r - 3), "-1", "0"}));
        for (int empty : {3, 6, 8})
            EXPECT_EQ(cells[empty], "");
        EXPECT_NEAR(cells[4].toDouble(), 0.0, 1e-6);  // eps = -1: n 0, k 1
        EXPECT_EQ(cells[5], "1");
        // alpha = 4 pi k w, w = 8065 1/cm per eV.
        EXPECT_NEAR(cells[7].toDouble(), 12.566370614359172954 * 8065 * (r - 3), 0.05);
        // For eps = -1 + 0i the energy loss column reads 0.
        EXPECT_EQ(cells[9], "0");
    }
}

TEST_F(ComplexWorkbookTest, WithoutAWorkbookTheExportsDoNothing)
{
    // With no workbook installed, each export returns without writing; the book is reinstalled
    // only to check that it stayed empty.
    objects::install_workbook(nullptr);
    nv_dielectric_function d("none");
    d.export_to_workbook();
    d.export_nk_to_workbook();
    d.export_all_to_workbook();
    objects::install_workbook(&book);
    EXPECT_EQ(book.cell(3, 2), "");
}

}  // namespace
