/*
 * Tests a spectrum field whose values come from a formula: X is each grid position and Y is the
 * field's values before the run. A formula that is empty or fails to parse leaves the values as
 * they were, and a parse failure reports one message. The helper run sets the formula,
 * recalculates and returns the values, and the fixture installs scripted UI services that collect
 * messages in a list. Other tests check that the formula section is stored in the layout chosen by
 * the generation in force, and that a registered window factory lets a fake editor supply the
 * stored formula.
 */
#include "spectra/nv_y_field.h"

#include "basics/generation.h"
#include "objects/configuration.h"
#include "platform/ui_services.h"
#include "spectra_fakes.h"

#include <gtest/gtest.h>

using spectra::nv_y_field;

namespace {

// Returns a copy of the values after recalculating, so each formula's result can be compared while
// the field keeps those values as Y for the next formula.
std::vector<float> run(nv_y_field& f, const QString& formula)
{
    f.formula = formula;
    f.recalculate();
    return f.values;
}

class FormulaSpectrum : public ::testing::Test {
protected:
    ui::scripted_ui_services services;
    // Declared after services so the scope gets a pointer to an object that is already built;
    // members are destroyed in reverse order, so the scope ends before services does.
    ui::scoped_services use{&services};
};

}  // namespace

TEST_F(FormulaSpectrum, GeneratesAndTransforms)
{
    nv_y_field f(QStringLiteral("Field 1"));
    // Five points from 1000 to 5000, a spacing of 1000, so X alone yields 1000, 2000, 3000, 4000,
    // 5000.
    f.set_grid(5, 0, 1000, 5000);
    EXPECT_EQ(run(f, QStringLiteral("X")), (std::vector<float>{1000, 2000, 3000, 4000, 5000}));
    // The test expects changed to be 1 after one successful recalculation.
    EXPECT_EQ(f.changed, 1);
    // This first Y*2 turns 1000..5000 into 2000..10000; the checked run below doubles those again
    // to 4000..20000.
    run(f, QStringLiteral("Y*2"));
    EXPECT_EQ(run(f, QStringLiteral("Y*2")), (std::vector<float>{4000, 8000, 12000, 16000, 20000}));

    // Reset so the next check can show that an empty formula does not mark the field changed.
    f.changed = 0;
    EXPECT_EQ(run(f, QString()), (std::vector<float>{4000, 8000, 12000, 16000, 20000}));  // empty: nothing
    EXPECT_EQ(f.changed, 0);
    EXPECT_TRUE(services.messages.isEmpty());

    // The sign rule makes "2*-X" unparsable: the name and the error, values kept.
    EXPECT_EQ(run(f, QStringLiteral("2*-X")), (std::vector<float>{4000, 8000, 12000, 16000, 20000}));
    // Exactly one message, prefixed with the field's object name and a colon.
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Field 1: Error in formula")});
}

TEST_F(FormulaSpectrum, RecomputesOnANewGridWithTheOldValuesAsY)
{
    nv_y_field f(QStringLiteral("F"));
    f.set_grid(3, 1, 400, 600);
    f.values = {1, 2, 3};
    f.set_grid(4, 1, 400, 700);  // one more point, holding 0
    // X is 400, 500, 600, 700 and Y is the kept 1, 2, 3 plus the new 0, so Y+X/100 gives 1+4, 2+5,
    // 3+6 and 0+7.
    EXPECT_EQ(run(f, QStringLiteral("Y+X/100")), (std::vector<float>{5, 7, 9, 7}));
}

TEST_F(FormulaSpectrum, FormulaSectionByGeneration)
{
    const QByteArray text("SIN(X)+Y");
    QByteArray block(256, '\0');  // a length byte and the 8-bit characters
    // The first byte holds the text length, 8 for "SIN(X)+Y". The characters follow from offset 1,
    // and the rest of the 256 bytes stays zero.
    block[0] = char(text.size());
    block.replace(1, text.size(), text);
    // Builds the two-byte form by following each ASCII byte with a zero byte, 16 bytes for the
    // eight characters.
    QByteArray utf16;
    for (char c : text)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    struct row {
        float generation;
        QByteArray section;  // the end of the stream
    } rows[] = {
        {3.70001f, QByteArray("\x10\0\0\0", 4) + utf16},  // stream text, new form
        {1.62f, QByteArray("\x08\0\0\0", 4) + block},     // stream text, old block form
        {1.5f, block},                                         // the bare 256-byte block
    };
    // For each generation, the test checks the tail of the stored bytes and then loads them into a
    // field made under another name. Both the formula and the object name must come back.
    for (const row& r : rows) {
        nv_y_field f(QStringLiteral("F"));
        f.formula = QString::fromLatin1(text);
        QByteArray bytes;
        {
            // Scoped in its own block so only the storing runs under the row's generation; loading
            // below runs after the override has ended.
            basics::generation_override g(r.generation);
            bytes = objects::configuration_bytes(f);
        }
        // Checked with endsWith because the formula section is expected to be the last part of the
        // stored configuration.
        EXPECT_TRUE(bytes.endsWith(r.section)) << r.generation;
        nv_y_field back(QStringLiteral("other"));
        ASSERT_TRUE(objects::load_configuration_bytes(back, bytes)) << r.generation;
        EXPECT_EQ(back.formula, QString::fromLatin1(text));
        EXPECT_EQ(back.object_name, QStringLiteral("F"));
    }
}

TEST_F(FormulaSpectrum, EditorFollowsTheFormula)
{
    // A fake window that keeps the editor's text in a plain string, so the test can read what
    // show_window put there and change it by hand.
    struct formula_window : spectra_fakes::fake_spectrum_window_t<spectra::formula_spectrum_window> {
        using fake_spectrum_window_t::fake_spectrum_window_t;
        QString formula_text() const override { return editor; }
        void set_formula_text(const QString& t) override { editor = t; }
        QString editor;
    };
    formula_window* made = nullptr;
    // The factory captures made by reference and records the window it creates, so the test can
    // reach the editor that show_window opened for this object type.
    objects::register_window_factory(QStringLiteral("Tv_y_field"), [&](objects::nv_generic_vekta_object&) {
        made = new formula_window(QSize(600, 300));
        return made;
    });
    {
        nv_y_field f(QStringLiteral("F"));
        f.formula = QStringLiteral("X*2");
        f.show_window();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->editor, QStringLiteral("X*2"));
        // Lower-case text goes into the editor, so the check below shows that the formula is taken
        // from the editor rather than kept from before.
        made->editor = QStringLiteral("sin(x)");
        objects::configuration_bytes(f);  // storing takes the editor's text, upper case
        EXPECT_EQ(f.formula, QStringLiteral("SIN(X)"));
    }
    // Removed after the block holding the field has ended, so later tests do not get this fake
    // window.
    objects::unregister_window_factory(QStringLiteral("Tv_y_field"));
}

TEST_F(FormulaSpectrum, GridPositionsAreThoseOfXAtIndex)
{
    nv_y_field f(QStringLiteral("F"));
    // Seven points over an uneven range test that X at each index equals x_at_index(i) exactly,
    // with no tolerance.
    f.set_grid(7, 0, 0.1f, 12345.678f);
    const std::vector<float> values = run(f, QStringLiteral("X"));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values[std::size_t(i)], f.x_at_index(i)) << i;
    // With a single point there is no spacing, and the upper end 50 has no effect on the result.
    f.set_grid(1, 0, 42.5f, 50);
    EXPECT_EQ(run(f, QStringLiteral("X")), std::vector<float>{42.5f});  // one point: x_min
}
