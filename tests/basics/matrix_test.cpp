/*
 * Tests invert_matrix on the 1-based 3×3 block of a matrix10. Known inverses and determinants must
 * come out to within 1e-12, and entries outside the block must stay untouched. Singular input must
 * leave the matrix as it was, set the determinant to 0 and report one message per failure through
 * scripted UI services. Near-singular input whose pivot shrinks to rounding level must fail the
 * same way, while well-conditioned matrices scaled from 1e-25 to 1e12 must still invert.
 */
#include "basics/matrix.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>

using namespace basics;

namespace {
matrix10 make(std::initializer_list<std::initializer_list<double>> rows)
{
    matrix10 m;
    int r = 1;
    for (auto row : rows) {
        int c = 1;
        for (double v : row)
            m(r, c++) = v;
        ++r;
    }
    return m;
}
}  // namespace

TEST(InvertMatrix, KnownInverses)
{
    struct row {
        matrix10 in, expected;
        double determinant;
    } rows[] = {
        {make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), make({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 1},
        {make({{1, 0, 0}, {1, 100, 0}, {1, 0, 100}}),
         make({{1, 0, 0}, {-0.01, 0.01, 0}, {-0.01, 0, 0.01}}), 10000},
        // zero in the corner: the pivot search moves a non-zero element there
        {make({{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}), make({{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5}}), -2},
        {make({{2, 1, 1}, {1, 3, 2}, {1, 0, 0}}), make({{0, 0, 1}, {-2, 1, 3}, {3, -1, -5}}), -1},
    };
    for (row& r : rows) {
        matrix10 m = r.in;
        // (5,5) lies outside the 3×3 block, so any write beyond the block shows here.
        m(5, 5) = 42;  // outside the block: untouched
        double det = 0;
        invert_matrix(m, 3, det);
        EXPECT_NEAR(det, r.determinant, 1e-9);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                EXPECT_NEAR(m(i, j), r.expected(i, j), 1e-12) << i << "," << j;
        EXPECT_EQ(m(5, 5), 42);
    }
}

TEST(InvertMatrix, SingularLeavesMatrixAndReports)
{
    ui::scripted_ui_services s;
    // While use lives, messages go to s.messages instead of being shown.
    ui::scoped_services use(&s);
    const matrix10 collinear = make({{1, 0, 0}, {1, 1, 1}, {1, 2, 2}});
    // The determinant is 1e-93, not zero, yet the inversion must be refused; with collinear that
    // gives two messages.
    const matrix10 tiny = make({{1e-31, 0, 0}, {0, 1e-31, 0}, {0, 0, 1e-31}});  // full rank, too small
    for (const matrix10& in : {collinear, tiny}) {
        matrix10 m = in;
        // The preset 5 shows that a failure writes 0 rather than leaving det as it was.
        double det = 5;
        invert_matrix(m, 3, det);
        EXPECT_EQ(det, 0);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                EXPECT_EQ(m(i, j), in(i, j));
    }
    EXPECT_EQ(s.messages, QStringList(2, QStringLiteral("Matrix inversion: vanishing determinant!")));
}

// Dependent rows rarely cancel exactly: what is left at the rounding level counts as a
// vanishing pivot, while well-conditioned matrices of any scale still invert.
TEST(InvertMatrix, RoundingLevelPivotVanishes)
{
    ui::scripted_ui_services s;
    ui::scoped_services use(&s);
    // (0, 5), (3, 6), (6, 7) lie on one line; elimination leaves a pivot of about 3e-17.
    const matrix10 collinear = make({{1, 0, 5}, {1, 3, 6}, {1, 6, 7}});
    matrix10 m = collinear;
    double det = 5;
    invert_matrix(m, 3, det);
    EXPECT_EQ(det, 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(m(i, j), collinear(i, j));
    EXPECT_EQ(s.messages, QStringList{QStringLiteral("Matrix inversion: vanishing determinant!")});

    s.messages.clear();
    for (double scale : {1e-25, 1e-8, 1e12}) {
        // The base matrix has determinant -1 and an inverse whose (3,3) entry is -5. Scaling every
        // entry by s multiplies the determinant by s³ and the inverse by 1/s, which the two checks
        // undo. At s = 1e-25 the determinant is about -1e-75, and it must still invert without a
        // message.
        m = make({{2 * scale, scale, scale}, {scale, 3 * scale, 2 * scale}, {scale, 0, 0}});
        invert_matrix(m, 3, det);
        EXPECT_NEAR(det / (scale * scale * scale), -1, 1e-12) << scale;
        EXPECT_NEAR(m(3, 3) * scale, -5, 1e-12) << scale;
    }
    EXPECT_TRUE(s.messages.isEmpty());
}
