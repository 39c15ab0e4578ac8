/*
 * Builds a modal Qt form for the two-axis plot parameters and keeps it in step with a
 * plot_parameter_dialog_model, which holds every value as text plus a few flags. Data goes one way
 * at a time: to_controls copies the model into the widgets and from_controls copies the widgets
 * back. Each action first pulls the entries into the model, lets the model act, then refreshes the
 * controls. The model is the dialog's own member until bind or run points it elsewhere.
 * register_plotparameter_dialog hands out one dialog per model, kept alive by a view object stored
 * in the model's window slot.
 */
#include "graphics/ui/plotparameter_dialog.h"

#include "platform/ui/qt_ui_services.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace graphics {

namespace {

// Puts a captioned line edit into a grid cell pair: the label goes at column and the edit at
// column + 1, spanning span columns. The edit gets name as its object name and becomes the label's
// buddy. When label is non-null it receives the created label, so callers can hide or show it
// together with the edit.
QLineEdit* add_edit(QWidget* owner, QGridLayout* grid, int row, int column, const QString& name,
                    const QString& caption, QLabel** label = nullptr, int span = 1)
{
    auto* l = new QLabel(caption, owner);
    auto* e = new QLineEdit(owner);
    e->setObjectName(name);
    l->setBuddy(e);
    // Hidden controls keep their place, so the fixed-size dialog does not jump.
    for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(e)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    grid->addWidget(l, row, column);
    grid->addWidget(e, row, column + 1, 1, span);
    if (label)
        *label = l;
    return e;
}

void show_with_label(QLineEdit* edit, QLabel* label, bool visible)
{
    edit->setVisible(visible);
    label->setVisible(visible);
}

}  // namespace

// Layout: row 0 holds the title edit across columns 1 to 5 and its height at columns 6 and 7. Rows
// 1 and 2 hold three caption and edit pairs each, at columns 0, 2 and 4. The two axis group boxes
// sit side by side below, with the buttons under them.
Tplotparameter_dialog::Tplotparameter_dialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("plotparameter_dialog"));
    setWindowTitle(plot_parameter_dialog_caption);
    setModal(true);

    auto* main = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    title = add_edit(this, top, 0, 0, QStringLiteral("title"), QStringLiteral("Title:"), nullptr, 5);
    title->setMinimumWidth(360);
    title_height = add_edit(this, top, 0, 6, QStringLiteral("title_height"), QStringLiteral("Height:"));
    Frame_mode = add_edit(this, top, 1, 0, QStringLiteral("Frame_mode"), QStringLiteral("Frame mode:"));
    Line_mode = add_edit(this, top, 1, 2, QStringLiteral("Line_mode"), QStringLiteral("Line mode:"));
    grid_line_mode =
        add_edit(this, top, 1, 4, QStringLiteral("grid_line_mode"), QStringLiteral("Grid line mode:"));
    pen_data = add_edit(this, top, 2, 0, QStringLiteral("pen_data"), QStringLiteral("Pen data:"));
    pen_frame = add_edit(this, top, 2, 2, QStringLiteral("pen_frame"), QStringLiteral("Pen frame:"));
    pen_grid = add_edit(this, top, 2, 4, QStringLiteral("pen_grid"), QStringLiteral("Pen grid:"));
    for (QLineEdit* e : {title_height, Frame_mode, Line_mode, grid_line_mode, pen_data, pen_frame, pen_grid})
        e->setMaximumWidth(70);
    main->addLayout(top);

    auto* axes = new QHBoxLayout;
    build_axis(x_axis, QStringLiteral("x_"), QStringLiteral("x-axis"));
    build_axis(y_axis, QStringLiteral("y_"), QStringLiteral("y-axis"));
    axes->addWidget(x_axis.panel);
    axes->addWidget(y_axis.panel);
    main->addLayout(axes);

    auto* buttons = new QHBoxLayout;
    load_button = new QPushButton(QStringLiteral("Load"), this);
    load_button->setObjectName(QStringLiteral("load_button"));
    Save_button = new QPushButton(QStringLiteral("Save"), this);
    Save_button->setObjectName(QStringLiteral("Save_button"));
    OK_button = new QPushButton(QStringLiteral("OK"), this);
    OK_button->setObjectName(QStringLiteral("OK_button"));
    OK_button->setDefault(true);
    Cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel_button->setObjectName(QStringLiteral("Cancel_button"));
    buttons->addWidget(load_button);
    buttons->addWidget(Save_button);
    buttons->addStretch(1);
    buttons->addWidget(OK_button);
    buttons->addWidget(Cancel_button);
    main->addLayout(buttons);
    // Fixed border.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(OK_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    connect(load_button, &QPushButton::clicked, this, &Tplotparameter_dialog::load_buttonClick);
    connect(Save_button, &QPushButton::clicked, this, &Tplotparameter_dialog::Save_buttonClick);
    // Toggling either log check box runs a full round trip through the model, which may change
    // values or visibility flags.
    connect(x_axis.log, &QCheckBox::clicked, this, &Tplotparameter_dialog::check_status);
    connect(y_axis.log, &QCheckBox::clicked, this, &Tplotparameter_dialog::check_status);

    // Fills the controls from own_model_, so a dialog never bound to another model still shows
    // consistent contents.
    to_controls();
}

// Builds one axis group box with ten captioned edits in rows 0 to 9 and the log check box across
// both columns of row 10. Object names are prefix plus field, e.g. "x_minimum". Only the factor,
// ticks and decimals labels are kept, because those three rows can be hidden.
void Tplotparameter_dialog::build_axis(axis_widgets& w, const QString& prefix, const QString& caption)
{
    w.panel = new QGroupBox(caption, this);
    w.panel->setObjectName(prefix + QStringLiteral("panel"));
    auto* g = new QGridLayout(w.panel);
    QWidget* p = w.panel;
    w.text = add_edit(p, g, 0, 0, prefix + QStringLiteral("text"), QStringLiteral("Text:"));
    w.unit = add_edit(p, g, 1, 0, prefix + QStringLiteral("unit"), QStringLiteral("Unit:"));
    w.factor = add_edit(p, g, 2, 0, prefix + QStringLiteral("factor"), QStringLiteral("Unit factor:"),
                        &w.factor_label);
    w.height = add_edit(p, g, 3, 0, prefix + QStringLiteral("height"), QStringLiteral("Height:"));
    w.minimum = add_edit(p, g, 4, 0, prefix + QStringLiteral("minimum"), QStringLiteral("Minimum:"));
    w.maximum = add_edit(p, g, 5, 0, prefix + QStringLiteral("maximum"), QStringLiteral("Maximum:"));
    w.ticks = add_edit(p, g, 6, 0, prefix + QStringLiteral("ticks"), QStringLiteral("Tick spacing:"),
                       &w.ticks_label);
    w.decimals = add_edit(p, g, 7, 0, prefix + QStringLiteral("decimals"), QStringLiteral("Decimals:"),
                          &w.decimals_label);
    w.offset = add_edit(p, g, 8, 0, prefix + QStringLiteral("offset"), QStringLiteral("Offset:"));
    w.length = add_edit(p, g, 9, 0, prefix + QStringLiteral("length"), QStringLiteral("Length:"));
    w.log = new QCheckBox(QStringLiteral("logarithmic scale"), p);
    w.log->setObjectName(prefix + QStringLiteral("log"));
    g->addWidget(w.log, 10, 0, 1, 2);
}

void Tplotparameter_dialog::bind(plot_parameter_dialog_model* model)
{
    // A null model falls back to own_model_, so model_ is never null.
    model_ = model ? model : &own_model_;
    to_controls();
}

void Tplotparameter_dialog::to_controls()
{
    plot_parameter_dialog_model& m = *model_;
    title->setText(m.title);
    title_height->setText(m.title_height);
    Frame_mode->setText(m.Frame_mode);
    Line_mode->setText(m.Line_mode);
    grid_line_mode->setText(m.grid_line_mode);
    pen_data->setText(m.pen_data);
    pen_frame->setText(m.pen_frame);
    pen_grid->setText(m.pen_grid);
    for (auto [w, c] : {std::pair{&x_axis, &m.x}, std::pair{&y_axis, &m.y}}) {
        w->text->setText(c->text);
        w->height->setText(c->height);
        w->unit->setText(c->unit);
        w->factor->setText(c->factor);
        w->minimum->setText(c->minimum);
        w->maximum->setText(c->maximum);
        w->ticks->setText(c->ticks);
        w->decimals->setText(c->decimals);
        w->offset->setText(c->offset);
        w->length->setText(c->length);
        w->log->setChecked(c->log);
        // Visibility comes only from the model's flags. from_controls never writes it back, so the
        // model alone decides which of these rows show.
        show_with_label(w->decimals, w->decimals_label, c->decimals_visible);
        show_with_label(w->factor, w->factor_label, c->factor_visible);
        show_with_label(w->ticks, w->ticks_label, c->ticks_visible);
    }
}

void Tplotparameter_dialog::from_controls()
{
    plot_parameter_dialog_model& m = *model_;
    m.title = title->text();
    m.title_height = title_height->text();
    m.Frame_mode = Frame_mode->text();
    m.Line_mode = Line_mode->text();
    m.grid_line_mode = grid_line_mode->text();
    m.pen_data = pen_data->text();
    m.pen_frame = pen_frame->text();
    m.pen_grid = pen_grid->text();
    for (auto [w, c] : {std::pair{&x_axis, &m.x}, std::pair{&y_axis, &m.y}}) {
        c->text = w->text->text();
        c->height = w->height->text();
        c->unit = w->unit->text();
        c->factor = w->factor->text();
        c->minimum = w->minimum->text();
        c->maximum = w->maximum->text();
        c->ticks = w->ticks->text();
        c->decimals = w->decimals->text();
        c->offset = w->offset->text();
        c->length = w->length->text();
        c->log = w->log->isChecked();
    }
}

// The model translates the plot object into its fields; the controls are refreshed afterwards so
// they match.
void Tplotparameter_dialog::copy_parameters(const xy_plotparameter_object& p)
{
    model_->copy_parameters(p);
    to_controls();
}

bool Tplotparameter_dialog::set_new_parameters(xy_plotparameter_object& p)
{
    // The current entries must reach the model before it converts them into the plot object. The
    // model's result is returned unchanged.
    from_controls();
    return model_->set_new_parameters(p);
}

void Tplotparameter_dialog::check_status()
{
    from_controls();
    model_->check_status();
    to_controls();
}

void Tplotparameter_dialog::load_buttonClick()
{
    from_controls();
    model_->load_buttonClick();
    to_controls();
}

void Tplotparameter_dialog::Save_buttonClick()
{
    from_controls();
    // The controls are not refreshed after saving, so any change the model makes here stays
    // invisible until the next to_controls.
    model_->Save_buttonClick();
}

bool Tplotparameter_dialog::run(plot_parameter_dialog_model& model)
{
    // bind also refills the controls, so a reused dialog shows the new model's values.
    bind(&model);
    adjustSize();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    const int result = exec();
    // Entries are copied into the model for OK and Cancel alike; only the return value tells them
    // apart.
    from_controls();
    return result == QDialog::Accepted;
}

namespace {
// Keeps the dialog for as long as its model lives.
class qt_view : public plot_parameter_dialog_model::view {
public:
    // QPointer turns null if the dialog is destroyed elsewhere, for instance with its parent. The
    // delete in the destructor is then a no-op.
    QPointer<Tplotparameter_dialog> dialog;
    ~qt_view() override { delete dialog.data(); }
};
}  // namespace

void register_plotparameter_dialog()
{
    ui::register_dialog(QString::fromLatin1(plot_parameter_dialog_model::dialog_kind),
                        [](QWidget* parent, ui::modal_dialog_model& m) {
                            // Any model of another type is declined by returning false.
                            auto* model = dynamic_cast<plot_parameter_dialog_model*>(&m);
                            if (!model)
                                return false;
                            auto* v = dynamic_cast<qt_view*>(model->window.get());
                            // Reuses the dialog stored in the model's window when it is a qt_view
                            // whose dialog still exists. Otherwise a new one is made and its view
                            // replaces whatever the window held, so the model owns the dialog from
                            // then on.
                            if (!v || !v->dialog) {
                                auto made = std::make_unique<qt_view>();
                                made->dialog = new Tplotparameter_dialog(parent);
                                v = made.get();
                                model->window = std::move(made);
                            }
                            return v->dialog->run(*model);
                        });
}

}  // namespace graphics
