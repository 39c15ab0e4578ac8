/*
 * Checks what nv_generic_vekta_object does before any data class overrides it: default geometry
 * taken from the screen, virtual defaults that change nothing, moving a window back onto the
 * screen, windows made by a registered factory, delete checks and views passed along the owner
 * chain, tree node bookkeeping, reports into a workbook sheet and printing. The fixture fixes a
 * 1000 x 800 screen and captures UI messages through scripted services. TearDown removes the
 * window factory, workbook and printer, so no test sees another's fakes. Windows exist only after
 * use_fake_windows registers the factory under core_window_kind.
 */
#include "objects/nv_generic_vekta_object.h"
#include "objects/object_tree.h"
#include "objects/screen.h"
#include "test_objects.h"

#include "platform/ui_services.h"

#include <gtest/gtest.h>

using namespace objects;
using test_objects::fake_window;

namespace {

// A fixed 1000 x 800 screen and scripted UI services for each test.
class ObjectCore : public testing::Test {
protected:
    // Default geometry and position clamping depend on this screen size.
    void SetUp() override { set_screen_size(QSize(1000, 800)); }
    void TearDown() override
    {
        set_screen_size(QSize());
        // Removes the fake factory whether or not the test registered it.
        unregister_window_factory(QString::fromLatin1(nv_generic_vekta_object::core_window_kind));
        install_workbook(nullptr);
        install_printer(nullptr);
        // On failure the unexpected entries are printed joined by "; ".
        EXPECT_TRUE(services.unexpected.isEmpty()) << services.unexpected.join(QStringLiteral("; ")).toStdString();
    }

    // Every object asking for a core window then gets a new fake_window; the test below shows the
    // object frees it with itself.
    void use_fake_windows()
    {
        register_window_factory(QString::fromLatin1(nv_generic_vekta_object::core_window_kind),
                                [](nv_generic_vekta_object&) { return new fake_window; });
    }

    ui::scripted_ui_services services;
    ui::scoped_services scope{&services};
};

// Owner whose delete answer is set by the test, and which counts how often it is asked to show its
// view.
class full_window_owner : public full_object_window {
public:
    int views = 0;
    bool answer = false;
    void show_view() override { ++views; }
    // Ignores the argument and returns the answer the test set.
    bool can_this_object_be_deleted(int) override { return answer; }
};

// Owner that allows deletion only when asked with 7, and counts show_view calls.
class refusing_object : public nv_generic_vekta_object {
public:
    using nv_generic_vekta_object::nv_generic_vekta_object;
    int views = 0;
    bool delete_ok(int x) override { return x == 7; }
    void show_view() override { ++views; }
};

}  // namespace

TEST_F(ObjectCore, CreationDefaults)
{
    nv_generic_vekta_object o(QStringLiteral("Field 1"));
    EXPECT_EQ(o.object_name, QStringLiteral("Field 1"));
    EXPECT_EQ(o.object_type_text(), QStringLiteral("Vekta object"));
    // "Vekta object" is 12 characters; the rest of the type field up to index 30 is zero, matching
    // the 31-byte type field of the file format.
    EXPECT_EQ(o.object_type[12], '\0');
    EXPECT_EQ(o.object_type[30], '\0');
    // A quarter of 1000 and of 800 for the position, half of each for the size.
    EXPECT_EQ(o.left, 250);
    EXPECT_EQ(o.top, 200);
    EXPECT_EQ(o.width, 500);
    EXPECT_EQ(o.height, 400);
    EXPECT_EQ(o.required_generation, 1.0f);
    EXPECT_EQ(o.border_style, 2);
    EXPECT_EQ(o.background_colour, basics::button_face);
    EXPECT_EQ(o.visible, 0);
    EXPECT_EQ(o.redraw_off, 0);
    EXPECT_EQ(o.changed, 0);
    EXPECT_TRUE(o.owner.none());
    EXPECT_TRUE(o.config_file_name.isEmpty());
    EXPECT_EQ(o.window(), nullptr);
    EXPECT_EQ(o.tree_node(), nullptr);
    EXPECT_FALSE(o.destroying());

    // The first 11 palette entries are given; all further entries must be black.
    const object_palette_t expected = {
        basics::rgb(0, 0, 0),       basics::rgb(0, 0, 0),       basics::rgb(255, 0, 0),
        basics::rgb(0, 255, 0),     basics::rgb(0, 0, 255),     basics::rgb(255, 255, 0),
        basics::rgb(0, 255, 255),   basics::rgb(255, 0, 255),   basics::rgb(255, 255, 255),
        basics::rgb(100, 100, 100), basics::rgb(192, 192, 192)};  // the rest black
    EXPECT_EQ(o.object_palette, expected);

    // Odd screen sizes divide towards zero.
    set_screen_size(QSize(1023, 767));
    nv_generic_vekta_object odd{QString()};
    EXPECT_EQ(odd.left, 255);
    EXPECT_EQ(odd.top, 191);
    EXPECT_EQ(odd.width, 511);
    EXPECT_EQ(odd.height, 383);
}

TEST_F(ObjectCore, VirtualDefaultsAreHarmless)
{
    nv_generic_vekta_object o(QStringLiteral("o"));
    EXPECT_EQ(o.no_of_fit_parameters(), 0);
    EXPECT_EQ(o.name_of_fit_parameter(3), QStringLiteral("noname"));
    EXPECT_EQ(o.get_fit_parameter(0).kind, 3);
    EXPECT_EQ(o.get_fit_parameter(0).value, 0u);
    EXPECT_TRUE(o.delete_ok(0));
    EXPECT_EQ(o.function_evaluation(1).result, 0);
    EXPECT_EQ(o.function_evaluation(1).value, 0);
    EXPECT_EQ(o.function_evaluation_by_number(5), 0.0);
    EXPECT_EQ(o.int_value(), 0.0);
    EXPECT_TRUE(o.cursor_position(0.5, 0.5).isEmpty());
    EXPECT_EQ(o.reasonable_field_width(), 297);
    EXPECT_EQ(o.reasonable_field_height(), 210);
    EXPECT_EQ(o.process_command(), 0);
    std::vector<float> values{1, 2};
    // The default refuses and leaves the vector at its two entries.
    EXPECT_FALSE(o.fill_field(QStringLiteral("o"), 5, values, 0, 1, 2));
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(o.object_from_name(QStringLiteral("o")), nullptr);
    EXPECT_TRUE(o.name_from_object(&o).isEmpty());
    // The operations that only data classes give a meaning leave the object as it was.
    o.update_after_loading();
    o.update_data();
    o.update_plot();
    o.update_lists();
    o.restore_graphics_parameters();
    o.set_fit_parameter(0, 0x3f800000u);
    o.move_graphic_view_up();
    o.move_graphic_view_right_down();
    o.auto_scale_graphics();
    o.key_zoom();
    o.key_dezoom();
    o.mouse_zoom(10, 10, 0);
    o.mouse_dezoom(10, 10, 0);
    o.rescale_graph(50, 50, 50, 50);
    o.edit_plotparameters();
    o.process_automation_step(1, 2);
    // None of the calls above moved the object, marked it changed or spoke to the UI.
    EXPECT_EQ(o.left, 250);
    EXPECT_EQ(o.changed, 0);
    EXPECT_TRUE(services.log.isEmpty());
}

TEST_F(ObjectCore, CheckPositionOnScreen)
{
    struct step {
        int left, top, new_left, new_top;
    };
    // Screen 1000 x 800: left clamps at 980 (within 20 pixels of the edge), top at 720.
    for (const step s : {step{-5, -7, 1, 1}, step{0, 0, 0, 0}, step{980, 720, 980, 720},
                         step{981, 721, 100, 720}, step{5000, 5000, 100, 720}, step{-40000, 10, 1, 10}}) {
        // A fresh object per row, so rows do not affect each other.
        nv_generic_vekta_object o(QStringLiteral("o"));
        o.left = s.left;
        o.top = s.top;
        // Per the rows: a left past 980 goes back to 100 rather than stopping at 980, a top past
        // 720 becomes 720, any negative value becomes 1, and 0 is kept.
        o.check_position_on_screen();
        EXPECT_EQ(o.left, s.new_left) << s.left;
        EXPECT_EQ(o.top, s.new_top) << s.top;
    }
}

TEST_F(ObjectCore, NoFactoryNoWindow)
{
    nv_generic_vekta_object o(QStringLiteral("o"));
    // Without a factory no window is made, and the window calls below do nothing.
    o.show_window();
    // show_window_modal returns 0 when no window exists.
    EXPECT_EQ(o.show_window_modal(), 0);
    o.close_window();
    o.set_name(QStringLiteral("renamed"));
    // With no window the geometry stays as it was.
    o.save_window_geometry();
    EXPECT_EQ(o.window(), nullptr);
    EXPECT_EQ(o.object_name, QStringLiteral("renamed"));
    EXPECT_EQ(o.left, 250);
}

TEST_F(ObjectCore, ShowWindowPlacesAndBindsTheWindow)
{
    use_fake_windows();
    // A static count shared by all fake windows, so it is reset before counting.
    fake_window::released = 0;
    {
        nv_generic_vekta_object o(QStringLiteral("Spectrum"));
        o.left = 10;
        o.border_style = 3;
        o.show_window();
        auto* w = dynamic_cast<fake_window*>(o.window());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->g.left, 10);
        EXPECT_EQ(w->g.top, 200);
        EXPECT_EQ(w->g.width, 500);
        EXPECT_EQ(w->g.height, 400);
        EXPECT_EQ(w->border, 3);
        EXPECT_EQ(w->caption, QStringLiteral("Spectrum"));
        EXPECT_EQ(w->object, &o);
        // The window is checked before it is shown.
        EXPECT_EQ(w->calls, (QStringList{QStringLiteral("check"), QStringLiteral("show")}));

        // Shown again: the same window, placed anew.
        o.left = 20;
        // Showing again reuses the window, moves it to the new left and returns 1.
        EXPECT_EQ(o.show_window_modal(), 1);
        EXPECT_EQ(o.window(), w);
        EXPECT_EQ(w->g.left, 20);

        o.set_name(QStringLiteral("New name"));
        // set_name also updates the window's caption.
        EXPECT_EQ(w->caption, QStringLiteral("New name"));

        // close_window keeps the window's last geometry.
        w->g = {33, 44, 555, 666};
        o.close_window();
        EXPECT_EQ(o.window(), nullptr);
        EXPECT_EQ(fake_window::released, 1);
        // The window's last geometry is copied back into the object.
        EXPECT_EQ(o.left, 33);
        EXPECT_EQ(o.height, 666);

        // A window the user closed is forgotten; the next show makes a new one at the
        // last geometry.
        o.show_window();
        auto* second = dynamic_cast<fake_window*>(o.window());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->g.left, 33);
        // The object drops its pointer when the user closes the window, so it never uses a window
        // it no longer has.
        second->user_closes();
        EXPECT_EQ(o.window(), nullptr);
        o.show_window();
        ASSERT_NE(o.window(), nullptr);
    }
    // The object frees its window with itself.
    EXPECT_EQ(fake_window::released, 2);
    EXPECT_TRUE(fake_window::alive.empty());
}

TEST_F(ObjectCore, OwnerChain)
{
    nv_generic_vekta_object o(QStringLiteral("o"));
    EXPECT_TRUE(o.can_this_object_be_deleted(0));  // no owner: delete_ok
    // Without an owner show_view has no one to pass the request to.
    o.show_view();

    refusing_object parent(QStringLiteral("parent"));
    o.owner = &parent;
    // The parent's delete_ok sees the argument: 0 is refused, 7 allowed.
    EXPECT_FALSE(o.can_this_object_be_deleted(0));
    EXPECT_TRUE(o.can_this_object_be_deleted(7));
    o.show_view();
    EXPECT_EQ(parent.views, 1);

    full_window_owner window;
    o.owner = &window;
    // The window owner ignores the argument, so even 7 is refused while its answer is false.
    EXPECT_FALSE(o.can_this_object_be_deleted(7));
    window.answer = true;
    EXPECT_TRUE(o.can_this_object_be_deleted(0));
    o.show_view();
    EXPECT_EQ(window.views, 1);

    // A chain: the grandparent is asked through the parent.
    nv_generic_vekta_object child(QStringLiteral("child"));
    child.owner = &o;
    window.answer = false;
    // child asks o, and o asks the window, whose answer is false.
    EXPECT_FALSE(child.can_this_object_be_deleted(0));
    child.show_view();
    // show_view climbs the same chain up to the window.
    EXPECT_EQ(window.views, 2);
}

TEST_F(ObjectCore, TreeNodeBookkeeping)
{
    object_tree tree;
    object_tree_node loose(QStringLiteral("loose"));
    {
        nv_generic_vekta_object o(QStringLiteral("Field 1"));
        // A node outside any tree, or none, makes no tree node for the object.
        o.create_treeview_item(&loose);  // not part of a tree
        o.create_treeview_item(nullptr);
        EXPECT_EQ(o.tree_node(), nullptr);

        // With the tree feature off no node is made; it is turned back on for the rest of the
        // test.
        set_tree_feature(false);
        o.create_treeview_item(&tree.root());
        EXPECT_EQ(o.tree_node(), nullptr);
        set_tree_feature(true);

        o.create_treeview_item(&tree.root());
        ASSERT_NE(o.tree_node(), nullptr);
        object_tree_node* node = o.tree_node();
        EXPECT_EQ(node->text, QStringLiteral("Field 1"));
        EXPECT_EQ(node->object(), &o);
        EXPECT_EQ(node->parent(), &tree.root());
        EXPECT_EQ(node->tree(), &tree);

        // change_name renames both object and node; a direct write to object_name needs
        // update_my_tree_node to reach the node.
        o.change_name(QStringLiteral("Renamed"));
        EXPECT_EQ(node->text, QStringLiteral("Renamed"));
        o.object_name = QStringLiteral("Direct");
        o.update_my_tree_node();
        EXPECT_EQ(node->text, QStringLiteral("Direct"));
        // set_name changes the caption only, not the node text.
        o.set_name(QStringLiteral("Caption only"));
        EXPECT_EQ(node->text, QStringLiteral("Direct"));

        // A second item moves the object; the first node lets go of it.
        o.create_treeview_item(node);
        EXPECT_EQ(o.tree_node()->parent(), node);
        EXPECT_EQ(node->object(), nullptr);
    }
    // The node outlives its object and forgets it.
    ASSERT_EQ(tree.root().children().size(), 1u);
    EXPECT_EQ(tree.root().children()[0]->children()[0]->object(), nullptr);

    // An object outlives its tree.
    nv_generic_vekta_object survivor(QStringLiteral("survivor"));
    {
        object_tree short_lived;
        survivor.create_treeview_item(&short_lived.root());
        EXPECT_NE(survivor.tree_node(), nullptr);
    }
    // Destroying the tree clears the object's node pointer, so the rename below touches no freed
    // node.
    EXPECT_EQ(survivor.tree_node(), nullptr);
    survivor.change_name(QStringLiteral("still fine"));
}

TEST_F(ObjectCore, ReportWithoutWorkbook)
{
    nv_generic_vekta_object o(QStringLiteral("o"));
    // With no workbook installed the report fails and says the sheet is missing.
    EXPECT_FALSE(o.write_report(nullptr, 1));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Worksheet Object info not found")});
    o.Report_line(QStringLiteral("nowhere"));  // nothing to write to, nothing breaks
}

TEST_F(ObjectCore, ReportIntoTheObjectInfoSheet)
{
    test_objects::fake_workbook book;
    install_workbook(&book);
    test_objects::sample_object o(QStringLiteral("Field 1"));

    // A level other than 1 creates the sheet but writes nothing.
    EXPECT_TRUE(o.write_report(nullptr, 2));
    // Level 2 still makes the "Object info" sheet once, but leaves it empty.
    ASSERT_EQ(book.sheets.count(QStringLiteral("Object info")), 1u);
    EXPECT_TRUE(book.sheets[QStringLiteral("Object info")].isEmpty());

    // operator[] makes an empty "Other" sheet, made current so the test shows the report goes to
    // "Object info" and not to the current sheet.
    book.sheets[QStringLiteral("Other")];
    book.current = QStringLiteral("Other");
    EXPECT_TRUE(o.write_report(&book, 1));
    // A level-1 report writes a title, an empty line, the name and the type text.
    EXPECT_EQ(book.sheets[QStringLiteral("Object info")],
              (QStringList{QStringLiteral("_____ VEKTA object report _____"), QString(),
                           QStringLiteral("Name: Field 1"), QStringLiteral("Type: Sample field")}));
    EXPECT_TRUE(book.sheets[QStringLiteral("Other")].isEmpty());
    EXPECT_TRUE(services.messages.isEmpty());

    // A sheet that cannot be created.
    test_objects::fake_workbook stubborn;
    // A workbook that refuses new sheets makes the report fail with the same message as having no
    // workbook.
    stubborn.can_create = false;
    install_workbook(&stubborn);
    EXPECT_FALSE(o.write_report(nullptr, 1));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("Worksheet Object info not found")});
    EXPECT_TRUE(stubborn.sheets.empty());
}

TEST_F(ObjectCore, PrintChecksThePaperFirst)
{
    nv_generic_vekta_object o(QStringLiteral("Printed"));
    o.print();  // no printer: nothing happens
    test_objects::fake_printer printer;
    install_printer(&printer);

    // The printer's paper differs from the program's paper, so nothing is printed and the user is
    // told.
    printer.width = 210;
    printer.height = 297;
    o.print();
    EXPECT_EQ(printer.documents, 0);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral(
                                     "Printer paper dimensions different from paper dimensions in program! "
                                     "Do printer setup!")});

    // After printer setup the program's paper is the printer's.
    graphics::drawing_target().paper_width_mm = 210;
    graphics::drawing_target().paper_height_mm = 297;
    o.print();
    // Reset before the checks, so an ASSERT that returns early cannot leave the changed paper for
    // later tests.
    graphics::reset_drawing_target();
    EXPECT_EQ(printer.documents, 1);
    const auto texts = printer.canvas.texts();
    // Five texts: the name, then left, top, width and height, each at x 1 on its own line below
    // the one before.
    ASSERT_EQ(texts.size(), 5u);
    const QString expected[] = {QStringLiteral("Printed"), QStringLiteral("250"), QStringLiteral("200"),
                                QStringLiteral("500"), QStringLiteral("400")};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(texts[k].at.x(), 1);
        if (k > 0) {
            EXPECT_GT(texts[k].at.y(), texts[k - 1].at.y());  // one line under the other
        }
        EXPECT_EQ(texts[k].text, expected[k]);
    }
}
