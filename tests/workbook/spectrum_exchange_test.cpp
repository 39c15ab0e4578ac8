// Spectra write their tables into the workbook and read them back at its active cell.
#include "platform/ui_services.h"
#include "spectra/nv_generic_y_field.h"
#include "workbook/sheet_book.h"

#include <gtest/gtest.h>

namespace {

// Makes its own book the installed workbook for the object's lifetime. The member order matters:
// `previous` is initialised after `book` exists, from what install_workbook hands back, and the
// destructor reinstalls exactly that.
struct installed_book {
    workbook::sheet_book book;
    objects::workbook_cells* previous = objects::install_workbook(&book);
    ~installed_book() { objects::install_workbook(previous); }
};

void fill_sample(spectra::nv_generic_y_field& s)
{
    // The test relies on this giving eleven points from 1000 to 2000, so x steps by 100 and the
    // second x is 1100; values[i] = i*i/7, so values[1] is 1/7.
    s.set_grid(11, 0, 1000, 2000);
    for (int i = 0; i < 11; ++i)
        s.values[std::size_t(i)] = float(i * i) / 7;
}

}  // namespace

TEST(spectrum_exchange, a_spectrum_written_as_columns_or_rows_reads_back)
{
    struct row {
        bool rows;
        int x_r, x_c;  // where the second x lands; its y is at (4, 4) either way
    } const cases[] = {{false, 4, 3}, {true, 3, 4}};
    for (const auto& x : cases) {
        installed_book w;
        w.book.set_active_cell(3, 3);
        spectra::nv_generic_y_field s("sample");
        fill_sample(s);
        x.rows ? s.export_xy_to_workbook_rows() : s.export_xy_to_workbook();
        EXPECT_EQ(w.book.numeric_value(0, x.x_r, x.x_c), 1100.0) << x.rows;
        // The float's shortest decimal, which reads back as the same float.
        EXPECT_EQ(*w.book.numeric_value(0, 4, 4), 0.14285715) << x.rows;
        // Narrowed back to float, the written value equals float(1/7), so writing the float as a
        // decimal loses nothing.
        EXPECT_EQ(float(*w.book.numeric_value(0, 4, 4)), float(1.0 / 7)) << x.rows;
        spectra::nv_generic_y_field back("back");
        // The active cell is still (3, 3), and the import uses the same layout the export wrote.
        ASSERT_EQ(x.rows ? back.import_xy_from_workbook_rows() : back.import_xy_from_workbook(), spectra::import_result::ok);
        ASSERT_EQ(back.number_of_points, 11);
        EXPECT_EQ(back.x_min, 1000.0f);
        EXPECT_EQ(back.x_max, 2000.0f);
        for (int i = 0; i < 11; ++i)
            EXPECT_NEAR(back.values[std::size_t(i)], s.values[std::size_t(i)], 1e-5) << i;
    }
}

TEST(spectrum_exchange, y_comes_from_the_selections_last_column_or_the_given_offset)
{
    installed_book w;
    for (int r = 1; r <= 4; ++r) {
        // Column 1 holds x = 100 to 400, and columns 2, 3 and 4 hold the constants 1, 2 and 3, so
        // a read y value names the column it came from.
        w.book.set_number(0, r, 1, 100 * r);
        w.book.set_number(0, r, 2, 1);
        w.book.set_number(0, r, 3, 2);
        w.book.set_number(0, r, 4, 3);
    }
    spectra::nv_generic_y_field s("s");
    // The selection reaches column 3, so y comes from there (value 2) and not from column 4.
    w.book.set_selection({1, 1, 1, 3});
    ASSERT_EQ(s.import_xy_from_workbook(), spectra::import_result::ok);
    EXPECT_EQ(s.values[0], 2.0f);
    ASSERT_EQ(s.import_xy_from_workbook_column(2), spectra::import_result::ok);
    EXPECT_EQ(s.values[0], 3.0f);
}

TEST(spectrum_exchange, fewer_than_three_cells_leave_the_spectrum_unchanged)
{
    ui::scripted_ui_services ui;
    ui::scoped_services use(&ui);
    installed_book w;
    w.book.set_number(0, 1, 1, 1);
    w.book.set_number(0, 2, 1, 2);
    spectra::nv_generic_y_field s("sample");
    fill_sample(s);
    EXPECT_EQ(s.import_xy_from_workbook(), spectra::import_result::problem);
    // The scripted services collect the warning instead of showing it; the spectrum keeps its 11
    // points.
    EXPECT_EQ(ui.messages, QStringList{"Warning: not enough data points!"});
    EXPECT_EQ(s.number_of_points, 11);

    objects::install_workbook(nullptr);
    // With no workbook installed, the import reports unsupported instead of a problem.
    EXPECT_EQ(s.import_xy_from_workbook(), spectra::import_result::unsupported);
    objects::install_workbook(&w.book);
}
