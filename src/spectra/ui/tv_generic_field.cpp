/*
 * Implements the field window: a light object window whose client is a panel filled by a stretched
 * picture. It adds a Range command and a Graphics menu for metafile and clipboard output to the
 * inherited menu bar. The field draws into picture_, whose changed callback pushes each new image
 * into Image1, and picture() sizes picture_ to Image1 before it is handed out. Handlers look up
 * the bound object at each call and return when it is missing. Key and mouse input on the picture
 * go on to the inherited window handling.
 */
#include "spectra/ui/tv_generic_field.h"

#include "basics/language.h"
#include "graphics/drawing_target.h"
#include "graphics/plot_output.h"
#include "spectra/nv_generic_field.h"

#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace spectra {

namespace {
// Logical size of the metafile the graph is written as.
constexpr QSize metafile_size(10000, 6000);
}  // namespace

Tv_generic_field::Tv_generic_field(QWidget* parent) : Tv_generic_vekta_object(parent)
{
    setObjectName(QStringLiteral("Tv_generic_field"));
    setWindowTitle(QStringLiteral("v_generic_field"));
    resize(540, 366);

    // Panel3 fills the client area, Image1 fills Panel3. Qt paints double buffered.
    Panel3 = new QWidget;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Image1 sits in Panel3's zero-margin layout, so it covers the whole client area.
    Image1 = new objects::ui::stretched_picture(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(Image1);
    set_client(Panel3);
    // Each change of picture_ replaces the shown image; picture_ is a member, so the callback
    // lives no longer than the window.
    picture_.changed = [this] { Image1->set_image(picture_.image()); };

    QMenuBar* bar = menuBar();
    Range1 = new QAction(QStringLiteral("Range"), this);
    Range1->setObjectName(QStringLiteral("Range1"));
    // Inserting before Update1 puts Range and then Graphics ahead of the inherited Update entry.
    bar->insertAction(Update1, Range1);
    Graphics1 = new QMenu(QStringLiteral("Graphics"), this);
    Graphics1->setObjectName(QStringLiteral("Graphics1"));
    bar->insertMenu(Update1, Graphics1);
    tosimplemetafile1 = add_item(Graphics1, "tosimplemetafile1", QStringLiteral("to EMF metafile"));
    N5 = add_separator(Graphics1, "N5");
    toclipboard1 = add_item(Graphics1, "toclipboard1", QStringLiteral("to clipboard"));

    // on_trigger runs each handler inside a handler_scope for this window.
    on_trigger(Range1, &Tv_generic_field::Range1Click);
    on_trigger(tosimplemetafile1, &Tv_generic_field::tosimplemetafile1Click);
    on_trigger(toclipboard1, &Tv_generic_field::toclipboard1Click);

    // The filter uses the description|pattern form; the file name starts as the wildcard until a
    // save is made.
    metafile_dialog.filter = QStringLiteral("Metafile|*.emf");
    metafile_dialog.default_extension = QStringLiteral("emf");
    metafile_dialog.file_name = QStringLiteral("*.emf");
}

Tv_generic_field::~Tv_generic_field() = default;

QAction* Tv_generic_field::add_item(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

QAction* Tv_generic_field::add_separator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

spectra::nv_generic_field* Tv_generic_field::field() const
{
    return dynamic_cast<spectra::nv_generic_field*>(object());
}

spectra::window_picture& Tv_generic_field::picture()
{
    // Resized on every call, so the field draws at Image1's current size however the window was
    // resized since the last drawing.
    picture_.set_control_size(Image1->size());
    return picture_;
}

void Tv_generic_field::process_key_input(std::uint16_t& key, std::uint8_t shift)
{
    // With no field bound, the key still goes on unchanged. Otherwise H or Y set zoom_x_axis to 0
    // and V or X set it to 1, and other keys leave it alone.
    if (spectra::nv_generic_field* f = field()) {
        if (key == 'H' || key == 'Y')
            f->zoom_x_axis = 0;
        else if (key == 'V' || key == 'X')
            f->zoom_x_axis = 1;
    }
    Tv_generic_vekta_object::process_key_input(key, shift);
}

void Tv_generic_field::translate_controls()
{
    Tv_generic_vekta_object::translate_controls();
    // When basics::sprachen() is false, the captions set in the constructor stay.
    if (!basics::sprachen())
        return;
    // The key is also the caption when the table has no entry for it.
    const auto tr = [](const char* key) { return basics::caption(QLatin1String(key), QLatin1String(key)); };
    Range1->setText(tr("Range"));
    Graphics1->setTitle(tr("Graphics"));
    tosimplemetafile1->setText(tr("to simple metafile"));
    toclipboard1->setText(tr("to clipboard"));
}

void Tv_generic_field::Range1Click()
{
    // Nothing happens when the bound object is not a field.
    spectra::nv_generic_field* f = field();
    if (!f)
        return;
    // A formula spectrum recomputes itself on the new grid; a cancelled dialog leaves
    // the values alone (a transforming formula would otherwise be applied once more).
    if (f->edit_range(0) && object() == f)
        f->recalculate();
    // The plot is redrawn even after a cancel. Comparing with object() skips the work when the
    // modal dialog left the window bound to another object.
    if (object() == f)
        f->update_plot();
}

void Tv_generic_field::tosimplemetafile1Click()
{
    // The chosen name and filter are remembered for the next save, even when no object turns out
    // to be bound.
    const auto choice = ::ui::choose_save_file(metafile_dialog);
    if (!choice || choice->file_name.isEmpty())
        return;
    metafile_dialog.file_name = choice->file_name;
    metafile_dialog.filter_index = choice->filter_index;
    objects::nv_generic_vekta_object* o = object();
    if (!o)
        return;
    // save_emf calls the lambda to draw; the object plots onto the device drawing_target offers at
    // that moment, and nothing is drawn when there is none.
    const bool saved = graphics::save_emf(choice->file_name, metafile_size, [o] {
        if (graphics::drawing_device* device = graphics::drawing_target().device)
            o->do_plot(*device);
    });
    // On a false result a message is shown, and the remembered file name stays as chosen.
    if (!saved)
        ::ui::show_message(QStringLiteral("Error - file not created!"));
}

void Tv_generic_field::toclipboard1Click()
{
    if (spectra::nv_generic_field* f = field())
        f->copy_graphic_to_clipboard();
}

// Presses on the picture go to the inherited mouse handling, which does the zoom.
void Tv_generic_field::Image1MouseDown(QMouseEvent* event) { forward_mouse_press(event); }

bool Tv_generic_field::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks on the picture are treated as presses as well.
    if (watched == Image1 &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        Image1MouseDown(static_cast<QMouseEvent*>(event));
        return true;  // handled here, not again by the panel beneath
    }
    // Other events, and events of other watched objects, go to the inherited filter.
    return Tv_generic_vekta_object::eventFilter(watched, event);
}

}  // namespace spectra
