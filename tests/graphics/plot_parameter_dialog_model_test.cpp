/*
 * Exercises the plot parameter dialog model, which holds every control of the parameter window as
 * text. copy_parameters formats an xy_plotparameter_object into the controls, and
 * set_new_parameters converts them back and reports whether the entries are valid. check_status
 * applies the logarithmic boxes, and the load and save buttons move the record through a file
 * dialog. edit_plotparameters is driven through scripted UI services that supply each dialog, file
 * dialog and message answer the test queues. Each test builds its own model, so no state carries
 * between tests apart from files in a temporary directory.
 */
#include "graphics/plot_parameter_dialog_model.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using graphics::plot_parameter_dialog_model;
using graphics::xy_plotparameter_object;

namespace {

// The record a real spectrum starts with.
xy_plotparameter_object spectrum_record()
{
    // Both axes use one decimal, a unit factor of 1 and text height 7; the x ticks of 0.1 and the
    // y range 0 to 2 are the values the display and conversion tests below compare against.
    xy_plotparameter_object p;
    p.title = QStringLiteral("Title of test plot");
    p.title_height = 7;
    p.frame_mode = 1;
    p.line_mode = 1;
    p.grid_line_mode = 3;
    p.pen_data = 4;
    p.pen_frame = 1;
    p.pen_grid = 2;
    p.x_axis.axis_name = p.x_axis.axis_text = QStringLiteral("x-axis");
    p.x_axis.decimals = 1;
    p.x_axis.minimum = 0;
    p.x_axis.maximum = 1;
    p.x_axis.tick_spacing = 0.1f;
    p.x_axis.offset = 50;
    p.x_axis.length = 200;
    p.x_axis.unit_factor = 1;
    p.x_axis.text_height = 7;
    p.y_axis.axis_name = p.y_axis.axis_text = QStringLiteral("y-axis");
    p.y_axis.decimals = 1;
    p.y_axis.minimum = 0;
    p.y_axis.maximum = 2;
    p.y_axis.tick_spacing = 1;
    p.y_axis.offset = 35;
    p.y_axis.length = 150;
    p.y_axis.unit_factor = 1;
    p.y_axis.text_height = 7;
    return p;
}

// Builds a model whose controls hold the text forms of p, the starting point of most tests; the
// model is returned by value, so each caller edits its own copy.
plot_parameter_dialog_model filled(const xy_plotparameter_object& p = spectrum_record())
{
    plot_parameter_dialog_model m;
    m.copy_parameters(p);
    return m;
}

// Installs scripted UI services for the lifetime of the object: services is declared first, so it
// is constructed before the scope that points at it and destroyed after it.
struct scripted_scope {
    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

}  // namespace

TEST(PlotParameterDialog, ControlsShowTheRecordInTheDesignedForms)
{
    const plot_parameter_dialog_model m = filled();
    EXPECT_EQ(m.title, QStringLiteral("Title of test plot"));
    // Numbers take fixed-width forms: heights have one decimal in width 4 (7 gives ' 7.0'), modes
    // and pens width 2, and the unit factor exponent form with four exponent digits.
    EXPECT_EQ(m.title_height, QStringLiteral(" 7.0"));
    EXPECT_EQ(m.Frame_mode, QStringLiteral(" 1"));
    EXPECT_EQ(m.grid_line_mode, QStringLiteral(" 3"));
    EXPECT_EQ(m.pen_data, QStringLiteral(" 4"));
    EXPECT_EQ(m.x.text, QStringLiteral("x-axis"));
    EXPECT_EQ(m.x.height, QStringLiteral(" 7.0"));
    EXPECT_EQ(m.x.factor, QStringLiteral(" 1.0E+0000"));
    EXPECT_EQ(m.x.minimum, QStringLiteral("     0.000"));  // decimals + 2
    EXPECT_EQ(m.x.maximum, QStringLiteral("     1.000"));
    EXPECT_EQ(m.x.ticks, QStringLiteral("     0.100"));
    EXPECT_EQ(m.x.decimals, QStringLiteral(" 1"));
    // Offset and length use two decimals in width 8 whatever the axis decimals are: 50 gives '
    // 50.00'.
    EXPECT_EQ(m.x.offset, QStringLiteral("   50.00"));
    EXPECT_EQ(m.y.length, QStringLiteral("  150.00"));
    // With non-negative decimals the axis is linear and its decimals, factor and ticks controls
    // stay visible.
    EXPECT_FALSE(m.x.log);
    EXPECT_TRUE(m.x.decimals_visible && m.x.factor_visible && m.x.ticks_visible);

    // A logarithmic axis in exponent form, its decimals, factor and ticks hidden; the
    // values are shown divided by the unit factor.
    xy_plotparameter_object p = spectrum_record();
    // Negative decimals mark the y axis logarithmic; its limits then take exponent form, 0.002
    // giving ' 2.0E-0003'.
    p.y_axis.decimals = -3;
    p.y_axis.minimum = 0.002f;
    p.y_axis.maximum = 500;
    // The x axis stays linear: 2500 divided by the factor 1000 gives 2.5, shown with three
    // decimals as '     2.500', while the factor itself appears in exponent form.
    p.x_axis.unit_factor = 1000;
    p.x_axis.maximum = 2500;
    const plot_parameter_dialog_model log = filled(p);
    EXPECT_TRUE(log.y.log);
    EXPECT_EQ(log.y.minimum, QStringLiteral(" 2.0E-0003"));
    EXPECT_EQ(log.y.maximum, QStringLiteral(" 5.0E+0002"));
    EXPECT_EQ(log.y.decimals, QStringLiteral("-3"));
    EXPECT_FALSE(log.y.decimals_visible || log.y.factor_visible || log.y.ticks_visible);
    EXPECT_EQ(log.x.factor, QStringLiteral(" 1.0E+0003"));
    EXPECT_EQ(log.x.maximum, QStringLiteral("     2.500"));
}

TEST(PlotParameterDialog, EntriesGoBackIntoTheRecord)
{
    const xy_plotparameter_object original = spectrum_record();
    xy_plotparameter_object p;
    // The target starts default, so every field compared below was written by set_new_parameters
    // from the unedited controls.
    EXPECT_TRUE(filled(original).set_new_parameters(p));
    EXPECT_EQ(p.title, original.title);
    EXPECT_EQ(p.pen_grid, 2);
    // 0.1 survives the trip through the text '     0.100' as the same float.
    EXPECT_EQ(p.x_axis.tick_spacing, 0.1f);
    EXPECT_EQ(p.y_axis.length, 150.0f);
    EXPECT_EQ(p.x_axis.unit_factor, 1.0f);

    // The unit factor is read before the limits, which are multiplied by it.
    plot_parameter_dialog_model m = filled(original);
    m.x.factor = QStringLiteral("1000");
    m.x.minimum = QStringLiteral("1");
    m.x.maximum = QStringLiteral("2.5");
    ASSERT_TRUE(m.set_new_parameters(p));
    EXPECT_EQ(p.x_axis.minimum, 1000.0f);
    EXPECT_EQ(p.x_axis.maximum, 2500.0f);
    // The ticks are multiplied too: the text '     0.100' left from filling becomes 0.1 × 1000 =
    // 100.
    EXPECT_EQ(p.x_axis.tick_spacing, 100.0f);

    // Integer controls take the low 16 bits.
    m.Frame_mode = QStringLiteral("65537");
    m.pen_data = QStringLiteral("-1");
    ASSERT_TRUE(m.set_new_parameters(p));
    // 65537 is 0x10001, so its low 16 bits give 1; '-1' fits and stays -1.
    EXPECT_EQ(p.frame_mode, 1);
    EXPECT_EQ(p.pen_data, -1);
}

TEST(PlotParameterDialog, Validity)
{
    struct entry {
        const char* minimum;
        const char* maximum;
        const char* ticks;
        bool valid;
    };
    // Each row sets only the y limits and ticks. Equal limits fail, reversed limits pass, an empty
    // tick spacing fails, a comma as decimal separator fails, and exponents convert in either
    // case.
    for (const entry e : {entry{"1", "1", "0", false}, entry{"1", "2", "0", true}, entry{"2", "1", "0", true},
                          entry{"1", "2", "", false}, entry{"1,5", "2", "0", false},
                          entry{" 1", "2 ", "0", false}, entry{"-1e3", "1E3", "1", true}}) {
        plot_parameter_dialog_model m = filled();
        // The row with ' 1' and '2 ' fails, although the space-padded display forms that
        // copy_parameters writes convert in the unedited model.
        m.y.minimum = QString::fromLatin1(e.minimum);
        m.y.maximum = QString::fromLatin1(e.maximum);
        m.y.ticks = QString::fromLatin1(e.ticks);
        xy_plotparameter_object p;
        // The streamed texts name the failing row in the test output.
        EXPECT_EQ(m.set_new_parameters(p), e.valid) << e.minimum << " " << e.maximum << " " << e.ticks;
    }
}

TEST(PlotParameterDialog, InvalidEntriesStillWriteTheOtherFields)
{
    plot_parameter_dialog_model m = filled();
    m.title = QStringLiteral("new title");
    // Only 'abc' fails to convert; the target's x minimum was preset to -5 to show that it is left
    // alone, and 9 above the y minimum 0 is a valid entry.
    m.x.minimum = QStringLiteral("abc");
    m.y.maximum = QStringLiteral("9");
    xy_plotparameter_object p = spectrum_record();
    p.x_axis.minimum = -5;
    EXPECT_FALSE(m.set_new_parameters(p));
    EXPECT_EQ(p.title, QStringLiteral("new title"));
    EXPECT_EQ(p.x_axis.minimum, -5.0f);  // the field whose text does not convert keeps its value
    EXPECT_EQ(p.x_axis.maximum, 1.0f);
    EXPECT_EQ(p.y_axis.maximum, 9.0f);  // fields behind it are written all the same
}

TEST(PlotParameterDialog, LogarithmicSwitching)
{
    struct step {
        bool log;
        const char* decimals;
        const char* result;
    };
    // Each row starts from a linear x axis with 1 decimal, sets the box and the decimals text,
    // then runs check_status. Switching on turns non-negative decimals d into -(d+1), so 2 becomes
    // -3 and 0 becomes -1, and leaves negative ones. Switching off turns negative d into -(d+1),
    // so -3 becomes 2, and leaves the rest. Text that does not convert counts as 0, so it ends as
    // '-1' or ' 0'.
    for (const step s : {step{true, "2", "-3"}, step{false, "-3", " 2"}, step{true, "0", "-1"},
                         step{true, "-3", "-3"}, step{false, "2", " 2"}, step{true, "abc", "-1"},
                         step{false, "abc", " 0"}, step{false, "", " 0"}}) {
        plot_parameter_dialog_model m = filled();
        m.x.log = s.log;
        m.x.decimals = QString::fromLatin1(s.decimals);
        m.check_status();
        EXPECT_EQ(m.x.decimals, QString::fromLatin1(s.result)) << s.decimals;
        EXPECT_EQ(m.x.decimals_visible, !s.log);
        EXPECT_EQ(m.x.factor_visible, !s.log);
        EXPECT_EQ(m.x.ticks_visible, !s.log);
        // Only the x axis changed, so the y controls stay visible.
        EXPECT_TRUE(m.y.decimals_visible);
    }
    // Checking and unchecking comes back to the same decimals.
    plot_parameter_dialog_model m = filled();
    m.x.decimals = QStringLiteral("2");
    m.x.log = true;
    m.check_status();
    m.x.log = false;
    m.check_status();
    // The two mappings undo each other: 2 becomes -3 and -3 becomes 2 again, shown in width 2.
    EXPECT_EQ(m.x.decimals, QStringLiteral(" 2"));
}

TEST(PlotParameterDialog, SaveAndLoadPlotParameterFiles)
{
    // The files go into a temporary directory below the sandbox root, which QTemporaryDir removes
    // when dir goes out of scope.
    QTemporaryDir dir(test_support::sandbox_root() + QStringLiteral("/2d-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("plot.2d"));
    // Every file dialog and message in this test goes through these scripted services.
    scripted_scope s;

    // An empty tick spacing saves nothing and says nothing.
    plot_parameter_dialog_model m = filled();
    m.x.ticks.clear();
    // The file dialog is still shown and recorded even though no file follows; its filter and
    // default extension are checked below.
    s.services.expect_save(file);
    m.Save_buttonClick();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(s.services.messages.isEmpty());
    ASSERT_EQ(s.services.file_dialogs.size(), 1);
    EXPECT_EQ(s.services.file_dialogs[0].filter, QStringLiteral("VEKTA 2d plot parameters|*.2d|all files|*.*"));
    EXPECT_EQ(s.services.file_dialogs[0].default_extension, QStringLiteral("2d"));

    // A valid entry writes exactly the 2380-byte block.
    m = filled();
    m.title = QStringLiteral("saved title");
    s.services.expect_save(dir.filePath(QStringLiteral("plot")));  // the extension is the file type's
    m.Save_buttonClick();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    xy_plotparameter_object expected;
    // The expected bytes come from converting the same entries and writing the fixed block, so the
    // file must match to_old_form byte for byte.
    ASSERT_TRUE(m.set_new_parameters(expected));
    EXPECT_EQ(bytes, expected.to_old_form());

    // A disk that fills up while the block is written leaves the previous file.
    {
        plot_parameter_dialog_model changed = filled();
        changed.title = QStringLiteral("lost");
        s.services.expect_save(file);
        {
            // While full_disk lives, files cannot grow past 1000 bytes, less than the 2380-byte
            // block, so the write fails part way.
            test_support::file_size_limit full_disk(1000);
            changed.Save_buttonClick();
        }
        EXPECT_EQ(s.services.messages, QStringList{QStringLiteral("Error - file not created!")});
        s.services.messages.clear();
        QFile again(file);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        EXPECT_EQ(again.readAll(), bytes);
        // Only plot.2d remains: the failed save leaves neither a partial file nor an extra one
        // beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plot.2d")});
    }

    // Loading fills the controls from the file.
    plot_parameter_dialog_model other;
    // A fresh model with no entries is filled entirely from the saved file.
    s.services.expect_open(file);
    other.load_buttonClick();
    EXPECT_EQ(other.title, QStringLiteral("saved title"));
    // Comparing against m's text shows the limits come back in the same display form.
    EXPECT_EQ(other.x.minimum, m.x.minimum);
    EXPECT_EQ(s.services.file_dialogs.back().filter, QStringLiteral("VEKTA 2D plot parameters|*.2d|all files|*.*"));

    // Trailing bytes are ignored; a file shorter than the block is refused with a message.
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appending makes the file longer than the block; the load below still succeeds.
    f.write("tail");
    f.close();
    s.services.expect_open(file);
    other.load_buttonClick();
    EXPECT_EQ(other.title, QStringLiteral("saved title"));
    const QString short_file = dir.filePath(QStringLiteral("short.2d"));
    QFile sf(short_file);
    ASSERT_TRUE(sf.open(QIODevice::WriteOnly));
    // 2000 bytes is less than the 2380-byte block.
    sf.write(bytes.left(2000));
    sf.close();
    // A marker title shows that the refused load leaves the controls as they were.
    other.title = QStringLiteral("kept");
    s.services.expect_open(short_file);
    other.load_buttonClick();
    EXPECT_EQ(other.title, QStringLiteral("kept"));
    ASSERT_EQ(s.services.messages.size(), 1);
    EXPECT_TRUE(s.services.messages[0].contains(QStringLiteral("short.2d")));
    // The services recorded no call that the script had not queued.
    EXPECT_TRUE(s.services.unexpected.isEmpty());
}

TEST(PlotParameterEditLoop, ReopensUntilValidWithTheEntriesAsTheyStand)
{
    scripted_scope s;
    // edit_plotparameters shows the dialog. On OK with entries that do not validate, it posts one
    // error message and shows the same dialog again without refilling it; a valid OK writes the
    // entries into both records.
    xy_plotparameter_object current = spectrum_record();
    xy_plotparameter_object saved;
    const plot_parameter_dialog_model* first = nullptr;
    s.services.expect_dialog([&](ui::modal_dialog_model& d) {
        auto& m = dynamic_cast<plot_parameter_dialog_model&>(d);
        first = &m;
        m.title = QStringLiteral("edited");
        m.x.maximum = m.x.minimum;  // invalid
        return true;
    });
    s.services.expect_dialog([&](ui::modal_dialog_model& d) {
        auto& m = dynamic_cast<plot_parameter_dialog_model&>(d);
        EXPECT_EQ(&m, first);  // the same dialog, entries as they stand
        EXPECT_EQ(m.title, QStringLiteral("edited"));
        m.x.maximum = QStringLiteral("3");
        return true;
    });
    // Both scripted dialogs are consumed by this one call, which returns once the second OK
    // validates.
    graphics::edit_plotparameters(current, saved);
    EXPECT_EQ(s.services.messages, QStringList{QStringLiteral("Error in graphics parameters - please correct!")});
    EXPECT_EQ(current.title, QStringLiteral("edited"));
    EXPECT_EQ(current.x_axis.maximum, 3.0f);
    EXPECT_EQ(saved.title, QStringLiteral("edited"));
    EXPECT_EQ(saved.x_axis.maximum, 3.0f);
    // An empty step list means every queued dialog was used.
    EXPECT_TRUE(s.services.steps.empty());
}

TEST(PlotParameterEditLoop, CancelKeepsWhatEarlierOkWrote)
{
    scripted_scope s;
    xy_plotparameter_object current = spectrum_record();
    xy_plotparameter_object saved;
    // The first OK fails validation yet still writes the convertible entries into current, so
    // Cancel on the reopened dialog keeps them.
    s.services.expect_dialog([](ui::modal_dialog_model& d) {
        auto& m = dynamic_cast<plot_parameter_dialog_model&>(d);
        m.title = QStringLiteral("written");
        m.y.minimum = m.y.maximum;
        return true;
    });
    s.services.expect_dialog([](ui::modal_dialog_model&) { return false; });
    graphics::edit_plotparameters(current, saved);
    EXPECT_EQ(s.services.messages.size(), 1);
    EXPECT_EQ(current.title, QStringLiteral("written"));
    // The y minimum now equals the old maximum 2, the very entry that made the first OK invalid.
    EXPECT_EQ(current.y_axis.minimum, 2.0f);
    // saved received the same entries on that failed OK.
    EXPECT_EQ(saved.title, QStringLiteral("written"));
}

TEST(PlotParameterEditLoop, LoadingAFileAndCancellingLeavesTheRecord)
{
    QTemporaryDir dir(test_support::sandbox_root() + QStringLiteral("/2d-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("other.2d"));
    xy_plotparameter_object other = spectrum_record();
    other.title = QStringLiteral("from file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A record with a different title is written in the old block form for the dialog to load.
    f.write(other.to_old_form());
    f.close();

    scripted_scope s;
    const xy_plotparameter_object original = spectrum_record();
    xy_plotparameter_object current = original;
    xy_plotparameter_object saved;
    s.services.expect_dialog([](ui::modal_dialog_model& d) {
        auto& m = dynamic_cast<plot_parameter_dialog_model&>(d);
        // Loading changes only the dialog's controls; the records are not touched without an OK.
        m.load_buttonClick();
        EXPECT_EQ(m.title, QStringLiteral("from file"));
        return false;
    });
    // The open dialog is answered inside the scripted dialog, when load_buttonClick asks for a
    // file.
    s.services.expect_open(file);
    graphics::edit_plotparameters(current, saved);
    EXPECT_EQ(current.title, original.title);
    EXPECT_EQ(saved.title, original.title);
    EXPECT_TRUE(s.services.unexpected.isEmpty());
}

TEST(PlotParameterEditLoop, NonInteractiveServiceEndsAfterOneMessage)
{
    // No user can correct the entries here, so the loop has to end after its single error message
    // instead of reopening.
    ui::noninteractive_ui_services services;
    services.quiet = true;
    ui::scoped_services scope(&services);
    xy_plotparameter_object current = spectrum_record();
    current.x_axis.maximum = current.x_axis.minimum;  // can never become valid unattended
    xy_plotparameter_object saved;
    graphics::edit_plotparameters(current, saved);
    // The call returning at all shows that the loop ended; the comparison then checks saved
    // against the limit left in current.
    EXPECT_EQ(saved.x_axis.maximum, current.x_axis.maximum);
}
