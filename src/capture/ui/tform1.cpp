/*
 * The capture main window. The constructor builds the panels, menus, figure controls and zoom
 * controls around a scrolling picture_view, then oncreate connects model_ to a memo wrapper around
 * thedata and to this window as its view. From then on each button, menu item and mouse signal of
 * Image1 becomes a call on model_, and model_ reports back through the view methods at the end of
 * the file (reference_point_changed, position_changed, background_changed, picture_changed and
 * others), which only copy text, colours and areas into widgets. The spectra and optical-constant
 * objects that the right-panel buttons use live until FormDestroy, which the destructor and an
 * accepted close both call.
 */
#include "capture/ui/tform1.h"

#include "basics/file_names.h"
#include "basics/number_text.h"
#include "capture/auto_digitize.h"
#include "capture/picture_files.h"
#include "capture/ui/picture_view.h"
#include "optics/nv_dielectric_function.h"
#include "platform/platform.h"
#include "platform/ui_services.h"
#include "objects/workbook_cells.h"
#include "workbook/ui/treport_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace capture::ui {

namespace {

// Background colour of every panel made by panel().
const QColor silver(0xC0, 0xC0, 0xC0);

// A raised frame with a silver background; autoFillBackground is needed, otherwise the palette's
// Window colour is never painted behind the children.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, silver);
    f->setPalette(pal);
    return f;
}

// Names a widget and gives it a fixed geometry. It returns the same pointer, so a widget can be
// created, named, placed and stored in one expression. Panels built this way have no layout, so
// positions are absolute pixels.
template <typename W>
W* placed(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// Labels all get a height of 17 and a default width of 60.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int width = 60)
{
    return placed(new QLabel(text, parent), name, x, y, width, 17);
}

// Line edits all get a height of 22.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int width)
{
    return placed(new QLineEdit(text, parent), name, x, y, width, 22);
}

// Names a button but places nothing: callers pass it through placed() or add it to a layout.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The local picture file a drag carries, if any.
QString dropped_picture(const QMimeData* data)
{
    // The first URL that is a local file and whose name passes is_picture_file_name wins;
    // non-local URLs are skipped. A null mime object, no URLs or no matching file give an empty
    // string, which the drag and drop handlers take as "nothing to load".
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && is_picture_file_name(url.toLocalFile()))
            return url.toLocalFile();
    return {};
}

}  // namespace

// The build order matters. build_figure_controls places widgets on the left and bottom panels and
// reads scan. build_figure_controls and build_zoom_controls both insert their menus before the
// Calibrate action made by build_menu, so the bar reads Bitmap, Edit, View, Calibrate and so on.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(designed_caption());
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The side panels have fixed widths and the bottom panel a fixed height, so only the scroll
    // area grows with the window.
    left_panel = panel(client, "Panel1");
    left_panel->setFixedWidth(105);
    build_left_panel();

    ScrollBox1 = new QScrollArea(client);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With widget resizing off, the scroll area leaves Image1 at its own (zoomed) size and shows
    // scroll bars when that is larger than the viewport.
    ScrollBox1->setWidgetResizable(false);
    // Created without a parent; setWidget below makes the scroll area its parent and owner.
    Image1 = new picture_view;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);

    right_panel = panel(client, "Panel3");
    right_panel->setFixedWidth(189);
    build_right_panel();

    bottom_panel = panel(client, "Panel2");
    bottom_panel->setFixedHeight(50);
    build_bottom_panel();

    // Row 0 holds left panel, picture and right panel; row 1 is the bottom panel spanning all
    // three columns.
    grid->addWidget(left_panel, 0, 0);
    grid->addWidget(ScrollBox1, 0, 1);
    grid->addWidget(right_panel, 0, 2);
    grid->addWidget(bottom_panel, 1, 0, 1, 3);
    setCentralWidget(client);
    build_menu();
    build_figure_controls();
    build_zoom_controls();

    // Image1 emits picture-pixel coordinates. Image1MouseUp takes none of the released signal's
    // arguments, which Qt allows.
    connect(Image1, &picture_view::pressed, this, &TForm1::mousedown);
    connect(Image1, &picture_view::moved, this, &TForm1::mousemove);
    connect(Image1, &picture_view::released, this, &TForm1::Image1MouseUp);

    // oncreate hands this window to model_ as its view, so it runs only after every widget a model
    // callback may touch exists.
    oncreate();
    // The client area is meant to be 929 × 643, so the heights of the menu bar, zoom tool bar and
    // status bar are added on top.
    resize(929, 643 + menuBar()->sizeHint().height() + zoom_bar->sizeHint().height() +
                    statusBar()->sizeHint().height());
}

// FormDestroy is safe to run a second time after closeEvent: it only resets pointers and deletes a
// pointer it has already cleared. Detaching memo and view leaves model_ without pointers into this
// window while the members are torn down.
TForm1::~TForm1()
{
    FormDestroy();
    model_.set_memo(nullptr);
    model_.set_view(nullptr);
}

void TForm1::build_left_panel()
{
    QWidget* p = left_panel;
    // One row of the table names the member pointers and object names for one reference point, so
    // the three identical blocks come from one loop.
    struct row {
        QLabel** point;
        const char* point_name;
        QPushButton** select;
        const char* select_name;
        QLabel** bitmap;
        const char* bitmap_name;
        QLabel** xb;
        const char* xb_name;
        QLabel** yb;
        const char* yb_name;
        QLabel** real;
        const char* real_name;
        QLineEdit** xr;
        const char* xr_name;
        QLineEdit** yr;
        const char* yr_name;
    };
    const row rows[3] = {
        {&Label3, "Label3", &select1, "select1", &Label6, "Label6", &p_xb1, "p_xb1", &p_yb1, "p_yb1",
         &Label9, "Label9", &p_xr1, "p_xr1", &p_yr1, "p_yr1"},
        {&Label4, "Label4", &Select2, "Select2", &Label7, "Label7", &p_xb2, "p_xb2", &p_yb2, "p_yb2",
         &Label10, "Label10", &p_xr2, "p_xr2", &p_yr2, "p_yr2"},
        {&Label5, "Label5", &Select3, "Select3", &Label8, "Label8", &p_xb3, "p_xb3", &p_yb3, "p_yb3",
         &Label11, "Label11", &p_xr3, "p_xr3", &p_yr3, "p_yr3"},
    };
    // Blocks are 150 pixels apart: tops at 8, 158 and 308. For P3 the second real-value edit sits
    // at 308 + 115 = 423 and ends at 445.
    for (int i = 0; i < 3; ++i) {
        const row& r = rows[i];
        const int top = 8 + i * 150;
        *r.point = label(p, r.point_name, QStringLiteral("P%1").arg(i + 1), 8, top + 4, 24);
        // The P1–P3 captions are shown in bold.
        QFont bold = (*r.point)->font();
        bold.setBold(true);
        (*r.point)->setFont(bold);
        *r.select = placed(button(p, r.select_name, QStringLiteral("Select")), r.select_name, 34, top, 63, 25);
        *r.bitmap = label(p, r.bitmap_name, QStringLiteral("Bitmap"), 8, top + 32);
        *r.xb = label(p, r.xb_name, QStringLiteral("x"), 8, top + 50, 42);
        *r.yb = label(p, r.yb_name, QStringLiteral("y"), 54, top + 50, 42);
        *r.real = label(p, r.real_name, QStringLiteral("Real"), 8, top + 72);
        *r.xr = edit(p, r.xr_name, QString(), 8, top + 90, 89);
        *r.yr = edit(p, r.yr_name, QString(), 8, top + 115, 89);
    }
    // Each Select button has its own handler, which passes the point number 1, 2 or 3 to the
    // model.
    connect(select1, &QPushButton::clicked, this, &TForm1::select_p1);
    connect(Select2, &QPushButton::clicked, this, &TForm1::Select2Click);
    connect(Select3, &QPushButton::clicked, this, &TForm1::Select3Click);
}

// Absolutely placed controls of the bottom panel. The texts given here ("2", "100", "0") are the
// values the model first receives or shows.
void TForm1::build_bottom_panel()
{
    QWidget* p = bottom_panel;
    Label1 = label(p, "Label1", QStringLiteral("Bitmap"), 8, 6, 50);
    x_bitmap = label(p, "x_bitmap", QStringLiteral("x"), 62, 6, 56);
    y_bitmap = label(p, "y_bitmap", QStringLiteral("y"), 122, 6, 56);
    Label2 = label(p, "Label2", QStringLiteral("Reality"), 8, 27, 50);
    x_reality = label(p, "x_reality", QStringLiteral("x_reality"), 62, 27, 96);
    y_reality = label(p, "y_reality", QStringLiteral("y_reality"), 162, 27, 96);
    scan = placed(new QCheckBox(QStringLiteral("Scan"), p), "scan", 270, 5, 70, 20);
    Label13 = label(p, "Label13", QStringLiteral("Width"), 270, 27, 40);
    // The width text goes unparsed to model_.mousedown with each press.
    width = edit(p, "width", QStringLiteral("2"), 312, 25, 36);
    set_background = placed(button(p, "set_background", QStringLiteral("Background")), "set_background",
                            360, 3, 100, 25);
    background_color = placed(new QFrame(p), "background_color", 360, 30, 100, 16);
    background_color->setFrameShape(QFrame::Box);
    background_color->setAutoFillBackground(true);
    // Shows the model's current background colour at once. background_changed writes to
    // background_color with no check, so it must be created on the line before.
    background_changed(model_.background());
    Button1 = placed(button(p, "Button1", QStringLiteral("Clear")), "Button1", 472, 3, 80, 25);
    Button2 = placed(button(p, "Button2", QStringLiteral("Process")), "Button2", 564, 3, 80, 25);
    // Number of output points, read as text by Process (Button2Click).
    output_points = edit(p, "output_points", QStringLiteral("100"), 564, 27, 80);
    // Right-aligned so the count model_ reports lines up at the panel's right side.
    scan_count = label(p, "scan_count", QStringLiteral("0"), 656, 8, 80);
    scan_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    connect(set_background, &QPushButton::clicked, this, &TForm1::set_backgroundClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
}

void TForm1::build_right_panel()
{
    // The only panel built with a layout: the memo takes all the height that the labels and
    // buttons leave.
    auto* v = new QVBoxLayout(right_panel);
    v->setContentsMargins(8, 6, 8, 8);
    v->setSpacing(4);
    Label12 = new QLabel(QStringLiteral("The data"), right_panel);
    Label12->setObjectName(QStringLiteral("Label12"));
    v->addWidget(Label12);

    thedata = new QPlainTextEdit(right_panel);
    thedata->setObjectName(QStringLiteral("thedata"));
    // Without wrapping and with a permanent scroll bar, each data line stays on one line of the
    // memo.
    thedata->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    thedata->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont memo_font(QStringLiteral("Times New Roman"));
    memo_font.setPixelSize(13);
    thedata->setFont(memo_font);
    QPalette pal = thedata->palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    thedata->setPalette(pal);
    // Stretch factor 1 gives the memo every extra pixel when the window gets taller.
    v->addWidget(thedata, 1);

    auto* digits_row = new QHBoxLayout;
    Digits = new QLabel(QStringLiteral("Digits:"), right_panel);
    Digits->setObjectName(QStringLiteral("Digits"));
    digits_x = new QLineEdit(QStringLiteral("4"), right_panel);
    digits_x->setObjectName(QStringLiteral("digits_x"));
    digits_y = new QLineEdit(QStringLiteral("4"), right_panel);
    digits_y->setObjectName(QStringLiteral("digits_y"));
    digits_x->setFixedWidth(40);
    digits_y->setFixedWidth(40);
    digits_row->addWidget(Digits);
    digits_row->addStretch();
    digits_row->addWidget(digits_x);
    digits_row->addWidget(digits_y);
    v->addLayout(digits_row);

    // The hand-off to the spectra and the optical constants.
    const std::pair<QPushButton**, const char*> hand_off[] = {
        {&Button3, "Button3"}, {&Button4, "Button4"}, {&Button5, "Button5"}, {&Button6, "Button6"},
        {&Button7, "Button7"}, {&Button8, "Button8"}, {&Button9, "Button9"}, {&Button10, "Button10"},
    };
    // hand_off, captions and actions are parallel arrays: entry i of each gives one button's
    // object name, caption and handler, so all three must keep the same order and length of 8.
    const QString captions[] = {
        QStringLiteral("Show"),           QStringLiteral("Data to field 1"),
        QStringLiteral("Field 1"),        QStringLiteral("Data to field 2"),
        QStringLiteral("Field 2"),        QStringLiteral("Optical constants"),
        QStringLiteral("Import as n and k"), QStringLiteral("Import as dielectric func."),
    };
    using handler = void (TForm1::*)();
    const handler actions[] = {&TForm1::Button3Click, &TForm1::Button4Click, &TForm1::Button5Click,
                               &TForm1::Button6Click, &TForm1::Button7Click, &TForm1::Button8Click,
                               &TForm1::Button9Click, &TForm1::Button10Click};
    for (int i = 0; i < 8; ++i) {
        QPushButton* b = button(right_panel, hand_off[i].second, captions[i]);
        connect(b, &QPushButton::clicked, this, actions[i]);
        *hand_off[i].first = b;
        v->addWidget(b);
        // A gap after "Show" sets it apart from the field and optical-constant buttons.
        if (i == 0)
            v->addSpacing(6);
    }

    // textChanged carries the new text, which the handlers ignore; they read the edits themselves
    // and pass the raw text to the model.
    connect(digits_x, &QLineEdit::textChanged, this, &TForm1::change_digits_x);
    connect(digits_y, &QLineEdit::textChanged, this, &TForm1::digits_yChange);
}

void TForm1::build_menu()
{
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu(QStringLiteral("Bitmap"));
    File1->setObjectName(QStringLiteral("File1"));
    // Names an action and connects its triggered signal to a handler of this window.
    auto item = [this](QAction* a, const char* name, void (TForm1::*handler)()) {
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    Pastebitmap1 = item(File1->addAction(QStringLiteral("Load from file")), "Pastebitmap1", &TForm1::Open1Click);
    Pastefromclipboard1 = item(File1->addAction(QStringLiteral("Paste from clipboard")), "Pastefromclipboard1",
                               &TForm1::Pastefromclipboard1Click);
    // Calibrate, Export data, Clear data, ? and Test are actions placed straight on the menu bar,
    // not menus. Calibrate also serves as the anchor before which the Edit and View menus are
    // inserted later.
    Calibrate = item(bar->addAction(QStringLiteral("&Calibrate")), "Calibrate", &TForm1::CalibrateClick);
    Exportdata2 = item(bar->addAction(QStringLiteral("&Export data")), "Exportdata2", &TForm1::Exportdata2Click);
    Cleardata1 = item(bar->addAction(QStringLiteral("&Clear data")), "Cleardata1", &TForm1::Cleardata);
    N1 = item(bar->addAction(QStringLiteral("?")), "N1", &TForm1::N1Click);
    est1 = item(bar->addAction(QStringLiteral("Test")), "est1", &TForm1::est1Click);
    // Test stays hidden on the bar; Preview1 in the Edit menu runs the model's scan preview
    // instead.
    est1->setVisible(false);
    // The window's help context.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // The standard help key opens the same help as the ? item.
    connect(help, &QShortcut::activated, this, &TForm1::N1Click);
}

// ---- capture of real figures --------------------------------------------------------

namespace {

// colour_value holds red in the lowest byte, green in the next and blue in the one above. For
// example, 0x0080FF gives red 255, green 128 and blue 0.
QPalette colour_palette(const QPalette& base, basics::colour_value c)
{
    QPalette pal = base;
    pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    return pal;
}

}  // namespace

void TForm1::build_figure_controls()
{
    // Curve colour scan, at the right end of the bottom panel.
    QWidget* p = bottom_panel;
    // Starts at x 745, to the right of scan_count, which ends at 736.
    curve_colour_scan = placed(new QCheckBox(QStringLiteral("Curve colour"), p), "curve_colour_scan", 745, 5, 110, 20);
    curve_colour_scan->setToolTip(QStringLiteral("Scan collects the pixels near the curve colour, not those that "
                                                 "differ from the background"));
    set_curve_colour = placed(button(p, "set_curve_colour", QStringLiteral("Curve")), "set_curve_colour", 858, 3, 64, 25);
    set_curve_colour->setToolTip(QStringLiteral("Pick the curve colour from the picture: move over the curve, then click"));
    curve_color = placed(new QFrame(p), "curve_color", 745, 30, 50, 16);
    curve_color->setFrameShape(QFrame::Box);
    curve_color->setAutoFillBackground(true);
    curve_colour_changed(model_.curve_colour());
    curve_distance_label = label(p, "curve_distance_label", QStringLiteral("Distance"), 800, 28, 54);
    curve_distance = placed(new QSpinBox(p), "curve_distance", 856, 25, 66, 22);
    // The largest distance between two RGB colours is √(3·255²) ≈ 441.7, so 0..442 covers every
    // possible distance.
    curve_distance->setRange(0, 442);
    curve_distance->setValue(int(model_.curve_distance));
    curve_distance->setToolTip(QStringLiteral("Largest RGB distance from the curve colour"));
    // These two controls write straight into model_'s fields, with no handler in between.
    connect(curve_colour_scan, &QCheckBox::toggled, this, [this](bool on) { model_.curve_colour_mode = on; });
    connect(set_curve_colour, &QPushButton::clicked, this, &TForm1::set_curve_colourClick);
    connect(curve_distance, &QSpinBox::valueChanged, this, [this](int d) { model_.curve_distance = d; });

    // Logarithmic axes (read by "&Calibrate") and the loupe, below P3.
    QWidget* left = left_panel;
    // Placed below P3's block, which ends at 445.
    log_x = placed(new QCheckBox(QStringLiteral("Log x"), left), "log_x", 8, 462, 90, 20);
    log_y = placed(new QCheckBox(QStringLiteral("Log y"), left), "log_y", 8, 484, 90, 20);
    log_x->setToolTip(QStringLiteral("Logarithmic x axis: takes effect with the next Calibrate"));
    log_y->setToolTip(QStringLiteral("Logarithmic y axis: takes effect with the next Calibrate"));
    magnifier = placed(new QCheckBox(QStringLiteral("Loupe"), left), "magnifier", 8, 514, 90, 20);
    magnifier->setToolTip(QStringLiteral("Show the pixels around the cursor enlarged while placing points"));
    // Loupe visibility depends on both the Loupe box and Scan, so toggling either re-evaluates it.
    connect(magnifier, &QCheckBox::toggled, this, &TForm1::update_loupe);
    connect(scan, &QCheckBox::toggled, this, &TForm1::update_loupe);

    // Zero-click digitizing, after the other controls of the left panel.
    automatic = placed(button(left, "automatic", QStringLiteral("Automatic")), "automatic", 8, 538, 89, 24);
    automatic->setToolTip(QStringLiteral("Calibrate from the picture's axes and tick labels and find its curves"));
    // Disabled until Automatic has filled it with curves. activated fires only on a user choice,
    // so the clear and setCurrentIndex(-1) in AutomaticClick take no curve.
    found_curves = placed(new QComboBox(left), "found_curves", 8, 565, 89, 22);
    found_curves->setToolTip(QStringLiteral("The curves found by Automatic: choose one to take its points"));
    found_curves->setEnabled(false);
    connect(automatic, &QPushButton::clicked, this, &TForm1::AutomaticClick);
    connect(found_curves, &QComboBox::activated, this, &TForm1::take_found_curve);

    // Undo and redo.
    model_.set_undo_enabled(true);
    // The stack is taken only after undo has been turned on for the model.
    QUndoStack& stack = model_.undo_stack();
    Edit1 = new QMenu(QStringLiteral("Edit"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Undo1 = Edit1->addAction(QStringLiteral("Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    // Starts disabled; from here on canUndoChanged keeps the state, and undoTextChanged adds the
    // command's text to the caption.
    Undo1->setEnabled(false);
    connect(Undo1, &QAction::triggered, this, [this] { model_.undo(); });
    connect(&stack, &QUndoStack::canUndoChanged, Undo1, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, Undo1, [this](const QString& what) {
        Undo1->setText(what.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + what);
    });
    Redo1 = Edit1->addAction(QStringLiteral("Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    // Both common redo keys are bound.
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    Redo1->setEnabled(false);
    connect(Redo1, &QAction::triggered, this, [this] { model_.redo(); });
    connect(&stack, &QUndoStack::canRedoChanged, Redo1, &QAction::setEnabled);
    connect(&stack, &QUndoStack::redoTextChanged, Redo1, [this](const QString& what) {
        Redo1->setText(what.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + what);
    });
    Edit1->addSeparator();
    // The hidden "Test" within reach, without its size messages: it shows what a scan
    // would take, and Undo takes it back.
    Preview1 = Edit1->addAction(QStringLiteral("Show what a scan takes"));
    // Runs the model's scan preview, which the comment above says Undo can take back.
    Preview1->setObjectName(QStringLiteral("Preview1"));
    connect(Preview1, &QAction::triggered, this, [this] { model_.scan_preview(); });
    // Edit goes before Calibrate. Adding Undo and Redo to the window keeps their shortcuts active
    // wherever the focus is in it.
    menuBar()->insertMenu(Calibrate, Edit1);
    addAction(Undo1);
    addAction(Redo1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // First hint; later texts come from the model through status_changed.
    statusBar()->showMessage(QStringLiteral("Load a picture, then place P1, P2 and P3 with Select"));
}

// ---- zoom -------------------------------------------------------------------------------

void TForm1::build_zoom_controls()
{
    // Every zoom action goes into the View menu and is also added to the window, so its shortcuts
    // work anywhere in it. The same actions appear again on the zoom tool bar.
    View1 = new QMenu(QStringLiteral("View"), this);
    View1->setObjectName(QStringLiteral("View1"));
    const auto action = [this](const char* name, const QString& text, const QString& icon, const QString& tip) {
        QAction* a = View1->addAction(QIcon::fromTheme(icon), text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        addAction(a);
        return a;
    };
    ZoomIn1 = action("ZoomIn1", QStringLiteral("Zoom in"), QStringLiteral("zoom-in"),
                     QStringLiteral("Enlarge the picture (Ctrl++, Ctrl+wheel)"));
    // Ctrl+= is bound too, because Plus needs Shift on many keyboards; the keypad variant needs
    // its own sequence.
    ZoomIn1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                           QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus)});
    ZoomOut1 = action("ZoomOut1", QStringLiteral("Zoom out"), QStringLiteral("zoom-out"),
                      QStringLiteral("Reduce the picture (Ctrl+-, Ctrl+wheel)"));
    ZoomOut1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus),
                            QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Minus)});
    FitToWindow1 = action("FitToWindow1", QStringLiteral("Fit to window"), QStringLiteral("zoom-fit-best"),
                          QStringLiteral("Show the whole picture (Ctrl+0)"));
    FitToWindow1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_0),
                                QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_0)});
    ActualSize1 = action("ActualSize1", QStringLiteral("Actual size"), QStringLiteral("zoom-original"),
                         QStringLiteral("One picture pixel per screen pixel"));
    // One step of next_zoom each way from the current zoom, anchored at the viewport centre.
    connect(ZoomIn1, &QAction::triggered, this, [this] { set_zoom(next_zoom(Image1->zoom(), 1)); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { set_zoom(next_zoom(Image1->zoom(), -1)); });
    connect(FitToWindow1, &QAction::triggered, this, &TForm1::zoom_to_fit);
    connect(ActualSize1, &QAction::triggered, this, [this] { set_zoom(1.0); });
    menuBar()->insertMenu(Calibrate, View1);

    zoom_bar = addToolBar(QStringLiteral("Zoom"));
    zoom_bar->setObjectName(QStringLiteral("zoom_bar"));
    zoom_bar->setMovable(false);
    zoom_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    zoom_bar->addActions({ZoomOut1, ZoomIn1, FitToWindow1, ActualSize1});
    // Matches the starting zoom of 1; set_zoom rewrites it on each change.
    zoom_label = new QLabel(QStringLiteral("100 %"), zoom_bar);
    zoom_label->setObjectName(QStringLiteral("zoom_label"));
    zoom_label->setMinimumWidth(60);
    zoom_label->setAlignment(Qt::AlignCenter);
    zoom_bar->addWidget(zoom_label);

    // Ctrl+wheel over the picture zooms around the cursor; the plain wheel scrolls.
    ScrollBox1->viewport()->installEventFilter(this);
}

// k counts quarter-octaves, and whole values of k are the steps. Zoom 1 gives k = 0, and one step
// in gives 2^(1/4) ≈ 1.189. A fit zoom of 0.7 gives k ≈ −2.06: zooming in floors to −3 and steps
// to −2, which is 0.707; zooming out ceils to −2 and steps to −3, which is 0.595. The 1e-9
// tolerance keeps a step value that came back slightly off through rounding counted as being on
// that step. Results are clamped to 1/16..32, which is k from −16 to 20.
double TForm1::next_zoom(double zoom, int steps)
{
    // Steps of 2^(1/4): 100 %, 200 %, 50 % are steps, and exact. A zoom between steps
    // (fit to window) goes to the next step in the direction asked.
    const double k = 4 * std::log2(zoom);
    const double from = steps > 0 ? std::floor(k + 1e-9) : std::ceil(k - 1e-9);
    return std::clamp(std::exp2((from + steps) / 4), picture_view::min_zoom, picture_view::max_zoom);
}

void TForm1::set_zoom(double zoom, std::optional<QPoint> anchor)
{
    QScrollBar* h = ScrollBox1->horizontalScrollBar();
    QScrollBar* v = ScrollBox1->verticalScrollBar();
    // The anchor is in viewport coordinates; without one it is the viewport centre.
    const QPoint at = anchor.value_or(ScrollBox1->viewport()->rect().center());
    const double old_zoom = Image1->zoom();
    // The picture position (in picture pixels, fractional) under the anchor.
    const QPointF picture_at((h->value() + at.x()) / old_zoom, (v->value() + at.y()) / old_zoom);
    // The view clamps the factor, so the value actually applied is read back before anything else
    // is updated.
    Image1->set_zoom(zoom);
    const double z = Image1->zoom();
    // Percent with one decimal: 1.189207 gives 118.9 %.
    zoom_label->setText(QStringLiteral("%1 %").arg(std::round(z * 1000) / 10));
    ZoomIn1->setEnabled(z < picture_view::max_zoom);
    ZoomOut1->setEnabled(z > picture_view::min_zoom);
    // The scroll ranges follow the new size at once, so the anchor can be kept.
    ScrollBox1->widget()->adjustSize();
    h->setRange(0, std::max(0, Image1->width() - ScrollBox1->viewport()->width()));
    v->setRange(0, std::max(0, Image1->height() - ScrollBox1->viewport()->height()));
    h->setValue(int(std::lround(picture_at.x() * z - at.x())));
    v->setValue(int(std::lround(picture_at.y() * z - at.y())));
    update_loupe();
}

void TForm1::zoom_to_fit()
{
    // With no picture there is nothing to fit.
    const QImage& picture = model_.picture();
    if (picture.isNull())
        return;
    // maximumViewportSize is the room without scroll bars, and the smaller ratio makes both sides
    // fit. For example, 800 × 600 of room and a 1600 × 900 picture give min(0.5, 0.667) = 0.5.
    const QSize room = ScrollBox1->maximumViewportSize();
    set_zoom(std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Only wheel events on the scroll area's viewport are looked at. Their position is already in
    // viewport coordinates, which is what set_zoom expects as its anchor.
    if (ScrollBox1 && watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // angleDelta is in eighths of a degree, so 120 is one notch. The integer division
            // turns a smaller delta into 0 notches, which changes no zoom; the event is still
            // consumed.
            const int notches = wheel->angleDelta().y() / 120;
            if (notches != 0)
                set_zoom(next_zoom(Image1->zoom(), notches), wheel->position().toPoint());
            return true;
        }
    }
    // A wheel without Ctrl goes on to the scroll area and scrolls.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::AutomaticClick()
{
    const QImage& picture = model_.picture();
    // Automatic needs a picture; without one it only says so.
    if (picture.isNull()) {
        statusBar()->showMessage(QStringLiteral("Load a picture first"));
        return;
    }
    // The wait cursor stays up only while auto_digitize runs.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto_digitize_result r = auto_digitize(picture);
    QGuiApplication::restoreOverrideCursor();
    // On failure the reasons are shown one per line in a message box and joined with semicolons in
    // the status bar.
    if (!r.ok) {
        // The manual calibration stays as it was.
        ::ui::show_message(r.reasons.join(QLatin1Char('\n')));
        statusBar()->showMessage(r.reasons.join(QStringLiteral("; ")));
        return;
    }
    // P1 and P2 on the ends of the x axis's ticks, P3 at the top of the y axis's, each at
    // a whole pixel with the fitted value there.
    auto ends = [](const axis_fit& fit) {
        // Smallest and largest tick pixel position on an axis. Picture rows grow downward, so for
        // the y axis the smaller value is the top.
        double lo = fit.ticks.front().first, hi = lo;
        for (const auto& t : fit.ticks) {
            lo = std::min(lo, t.first);
            hi = std::max(hi, t.first);
        }
        return std::pair<int, int>(int(std::lround(lo)), int(std::lround(hi)));
    };
    const auto [x_lo, x_hi] = ends(r.axes.x);
    const auto [y_top, y_bottom] = ends(r.axes.y);
    // P1 is at the lower left, P2 at the lower right and P3 at the upper left of the tick span,
    // all on whole pixels.
    const std::array<QPoint, 3> pixels = {QPoint(x_lo, y_bottom), QPoint(x_hi, y_bottom), QPoint(x_lo, y_top)};
    // Ordered x1, y1, x2, y2, x3, y3, the same order as the edits below and as the texts
    // CalibrateClick sends, with 8 significant digits.
    std::array<QString, 6> reals;
    for (std::size_t i = 0; i < 3; ++i) {
        reals[2 * i] = QString::number(axis_value(r.axes.x, pixels[i].x()), 'g', 8);
        reals[2 * i + 1] = QString::number(axis_value(r.axes.y, pixels[i].y()), 'g', 8);
    }
    // The edits, log boxes and curve list change only when the calibration has been done.
    if (model_.calibrate_automatically(pixels, reals, r.axes.x.log, r.axes.y.log) != calibration_outcome::done)
        return;
    QLineEdit* edits[] = {p_xr1, p_yr1, p_xr2, p_yr2, p_xr3, p_yr3};
    for (std::size_t i = 0; i < 6; ++i)
        edits[i]->setText(reals[i]);
    log_x->setChecked(r.axes.x.log);
    log_y->setChecked(r.axes.y.log);

    // auto_curves_ and the combo are cleared and filled in the same loop, so combo row i is always
    // auto_curves_[i].
    auto_curves_.clear();
    found_curves->clear();
    for (const auto_series& s : r.series) {
        QPixmap swatch(12, 12);
        swatch.fill(s.curve.colour);
        const QString name = s.curve.name.isEmpty() ? s.curve.colour.name() : s.curve.name;
        found_curves->addItem(QIcon(swatch), name + QStringLiteral(" (") + curve_style_name(s.curve.kind)
                                                 + (s.curve.doubt.isEmpty() ? QString() : QStringLiteral(", unsure"))
                                                 + QLatin1Char(')'));
        // A curve with a doubt gets "unsure" in its caption, and the doubt text as the row's
        // tooltip.
        if (!s.curve.doubt.isEmpty())
            found_curves->setItemData(found_curves->count() - 1, s.curve.doubt, Qt::ToolTipRole);
        auto_curves_.push_back(s.curve);
    }
    // No row is chosen in advance: a curve is taken only when the user picks it.
    found_curves->setCurrentIndex(-1);
    found_curves->setEnabled(!auto_curves_.empty());
    statusBar()->showMessage(
        auto_curves_.empty()
            ? QStringLiteral("Calibrated from the picture; no curve found: capture it by hand")
            : QStringLiteral("Calibrated from the picture; %1 curve(s) found: choose one in the list to take it")
                  .arg(auto_curves_.size()));
}

void TForm1::take_found_curve(int index)
{
    // −1 (nothing chosen) and indices beyond the found curves are ignored.
    if (index < 0 || std::size_t(index) >= auto_curves_.size())
        return;
    const found_curve& c = auto_curves_[std::size_t(index)];
    // The series is named by the curve's name in quotes, or by its colour as "#rrggbb" when it has
    // none.
    model_.take_curve(c.pixels, QLatin1Char('"') + (c.name.isEmpty() ? c.colour.name() : c.name) + QLatin1Char('"'));
}

void TForm1::set_curve_colourClick()
{
    // Picking changes the capture mode, so the loupe is re-evaluated.
    model_.start_curve_colour_pick();
    update_loupe();
}

// The loupe helps where one pixel matters: placing a reference point, picking a colour
// and clicking points.
void TForm1::update_loupe()
{
    // Placing is true while choosing P1–P3, while picking a background or curve colour, and while
    // idle with Scan off, when clicks take single points. The loupe shows only when Loupe is also
    // checked.
    const int mode = model_.capture_mode;
    const bool placing = (mode >= mode_select_p1 && mode <= mode_select_p3) || mode == mode_background_pick
                         || mode == mode_curve_colour_pick || (mode == mode_idle && !scan->isChecked());
    Image1->set_loupe_visible(magnifier->isChecked() && placing);
}

void TForm1::curve_colour_changed(basics::colour_value c)
{
    // Does nothing while curve_color has not been created.
    if (curve_color)
        curve_color->setPalette(colour_palette(curve_color->palette(), c));
}

void TForm1::status_changed(const QString& text) { statusBar()->showMessage(text); }

// The view copies the marks from the model's current list.
void TForm1::reference_marks_changed() { Image1->set_marks(model_.reference_marks()); }

// -----------------------------------------------------------------------------------

void TForm1::oncreate()
{
    // The view gets the model's picture by address, so the model's picture must stay at one place
    // for the window's lifetime; later changes reach the screen through picture_changed.
    memo_ = std::make_unique<memo_control>(thedata);
    model_.set_memo(memo_.get());
    model_.set_view(this);
    model_.pen_colour = basics::rgb(0, 0, 255);
    help_file_ = basics::program_folder_file_short(QStringLiteral("Tracto.hlp"));
    Image1->set_image(&model_.picture());

    output_field_ = std::make_unique<spectra::nv_y_field>(QStringLiteral("Tracto output"));
    field_1_ = std::make_unique<spectra::nv_y_field>(QStringLiteral("Field 1"));
    field_2_ = std::make_unique<spectra::nv_y_field>(QStringLiteral("Field 2"));
    // The raw pointers are what the buttons test. They mirror the unique_ptr owners and are
    // cleared with them in FormDestroy.
    output_field = output_field_.get();
    field_1 = field_1_.get();
    field_2 = field_2_.get();
    optical_constants_ = std::make_unique<optics::nv_dielectric_function>(QStringLiteral("Optical constants"));
    optical_constants = optical_constants_.get();
    // A report window is made only when no workbook exists.
    if (!objects::workbook())
        report_window_ = new ::workbook::Treport_window(this);
}

void TForm1::FormDestroy()
{
    // Each object frees its window with itself.
    output_field = field_1 = field_2 = nullptr;
    optical_constants = nullptr;
    // The raw pointers are already null here, so a handler running during these resets finds
    // nothing to use.
    output_field_.reset();
    field_1_.reset();
    field_2_.reset();
    optical_constants_.reset();
    delete report_window_;
    report_window_ = nullptr;
}

void TForm1::Button3Click()
{
    if (!output_field)
        return;
    // The memo's text goes through a temporary file, which is removed after the import; with no
    // temporary name nothing is written or removed.
    const QString temp = basics::temp_file_name();
    if (!temp.isEmpty())
        model_.write_memo(temp);
    output_field->import_xy_file(temp);
    if (!temp.isEmpty())
        QFile::remove(temp);
    // Scales the graph to the imported data before the window appears.
    output_field->auto_scale_graphics();
    output_field->show_window();
}

void TForm1::data_to_field(spectra::nv_y_field& target)
{
    // The target gets the output's grid (point count, unit, x range) and then as many values as
    // both arrays hold.
    const spectra::nv_y_field& source = *output_field;
    target.set_grid(source.number_of_points, source.spectral_unit, source.x_min, source.x_max);
    for (std::size_t i = 0; i < target.values.size() && i < source.values.size(); ++i)
        target.values[i] = source.values[i];
}

// After FormDestroy (the window closed) the objects are gone and the buttons do nothing.
void TForm1::Button4Click()
{
    // Button4 fills field 1 and Button6 fills field 2; Button5 and Button7 only show them.
    if (field_1)
        data_to_field(*field_1);
}

void TForm1::Button6Click()
{
    if (field_2)
        data_to_field(*field_2);
}

void TForm1::Button5Click()
{
    if (field_1)
        field_1->show_window();
}

void TForm1::Button7Click()
{
    if (field_2)
        field_2->show_window();
}

void TForm1::Button8Click()
{
    if (optical_constants)
        optical_constants->show_window();
}

// Button9 reads the fields as n and k; Button10 takes them directly as the real and imaginary
// parts.
void TForm1::Button9Click() { make_optical_constants(true); }

void TForm1::Button10Click() { make_optical_constants(false); }

void TForm1::make_optical_constants(bool n_and_k)
{
    optics::nv_dielectric_function* d = optical_constants;
    if (!d || !field_1 || !field_2)
        return;
    // A cancelled or refused range keeps the grid; the constants are computed on it all the
    // same.
    d->edit_range(0);
    // optical_constants changes only in FormDestroy, so a different value after edit_range means
    // the objects were freed meanwhile and d can no longer be used.
    if (optical_constants != d)
        return;
    // A negative point count counts as 0, and neither array is indexed past its size.
    const std::size_t count = std::min({std::size_t(std::max(d->number_of_points, 0)), d->real_part.size(),
                                        d->imaginary_part.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const float w = d->wavenumber_at_index(int(i));
        const long double n = field_1->value_at_wavenumber(w);
        const long double k = field_2->value_at_wavenumber(w);
        // For n and k: ε₁ = n² − k² and ε₂ = 2nk; for example n = 2 and k = 0.5 give 3.75 and 2.
        // The products are formed in long double and stored as float.
        d->real_part[i] = float(n_and_k ? n * n - k * k : n);
        d->imaginary_part[i] = float(n_and_k ? 2 * n * k : k);
    }
    d->auto_scale_graphics();
    d->show_window();
}

// A PDF page: the user picks the page (when there are several) and the resolution.
QImage TForm1::read_pdf_picture(const QString& file_name, QString& error)
{
    // A count below 1 returns a null image and leaves the reason set by pdf_page_count in error.
    const int pages = pdf_page_count(file_name, error);
    if (pages < 1)
        return QImage();
    int page = 1;
    if (pages > 1) {
        const auto answer = ::ui::services().input_box(QStringLiteral("PDF page"),
                                                       QStringLiteral("Page (1 to %1):").arg(pages), QStringLiteral("1"));
        // A cancelled dialog returns a null image with error left empty, which load_picture_file
        // takes as a cancel.
        if (!answer)
            return QImage();
        int status = 0;
        page = basics::text_to_int(answer->trimmed(), status);
        if (status != 0)
            page = 0;  // refused below with the valid range
    }
    const auto dpi_text = ::ui::services().input_box(QStringLiteral("PDF page"), QStringLiteral("Resolution (dpi):"),
                                                     QString::number(default_pdf_dpi));
    // Cancelling the resolution dialog is a cancel too.
    if (!dpi_text)
        return QImage();
    int status = 0;
    const double dpi = double(basics::text_to_real(dpi_text->trimmed(), status));
    // Text that does not parse as a number is passed on as 0.0.
    return read_pdf_page(file_name, page, status == 0 ? dpi : 0.0, error);
}

bool TForm1::load_picture_file(const QString& file_name)
{
    QString error;
    const bool pdf = is_pdf_file(file_name);
    const QImage picture = pdf ? read_pdf_picture(file_name, error) : read_picture(file_name, error);
    // Only a PDF can be cancelled: a null picture with no error means the user backed out, and
    // nothing is shown.
    if (pdf && picture.isNull() && error.isEmpty())
        return false;  // cancelled
    if (picture.isNull()) {
        ::ui::show_message(error);
        return false;
    }
    // The title shows the absolute path of the loaded file.
    model_.set_picture(picture);
    setWindowTitle(designed_caption() + QStringLiteral(": ") + QFileInfo(file_name).absoluteFilePath());
    return true;
}

// ---- handlers ---------------------------------------------------------------------

void TForm1::select_p1()
{
    // Each Select puts the model in its placing mode for that point, and the loupe follows that
    // mode.
    model_.select_point(1);
    update_loupe();
}
void TForm1::Select2Click()
{
    model_.select_point(2);
    update_loupe();
}
void TForm1::Select3Click()
{
    model_.select_point(3);
    update_loupe();
}
void TForm1::set_backgroundClick()
{
    model_.start_background_pick();
    update_loupe();
}

void TForm1::mousedown(int X, int Y)
{
    // Scan state and width are read at each press, so changing them between clicks takes effect at
    // once. The press may end a placing mode, so the loupe is re-evaluated.
    model_.mousedown(X, Y, scan->isChecked(), width->text());
    update_loupe();
}
// Moves do not change the mode, so the loupe is left as it is.
void TForm1::mousemove(int X, int Y) { model_.mousemove(X, Y); }
void TForm1::Image1MouseUp()
{
    model_.mouseup();
    update_loupe();
}
// Not connected here: a direct entry into the model's point taking.
void TForm1::take_point(int X, int Y) { model_.take_point(X, Y); }

void TForm1::CalibrateClick()
{
    // The log boxes are read only here, which is why toggling them has no effect before the next
    // Calibrate.
    model_.calibrate({p_xr1->text(), p_yr1->text(), p_xr2->text(), p_yr2->text(), p_xr3->text(),
                      p_yr3->text()},
                     log_x->isChecked(), log_y->isChecked());
}

void TForm1::Open1Click()
{
    ::ui::file_dialog_spec spec;
    spec.filter = picture_open_filter();
    spec.filter_index = all_pictures_filter_index();
    const auto choice = ::ui::services().open_file(spec);
    // A cancelled dialog or an empty name loads nothing.
    if (choice && !choice->file_name.isEmpty())
        load_picture_file(choice->file_name);
}

void TForm1::Pastefromclipboard1Click()
{
    platform::platform_services& p = platform::current();
    // Without an image on the clipboard nothing changes; a pasted picture leaves the window title
    // as it was.
    if (!p.clipboard_has_image())
        return;
    const QImage picture = p.clipboard_image();
    if (!picture.isNull())
        model_.set_picture(picture);
}

void TForm1::N1Click()
{
    // Opens help topic 1 of the help file in the program folder and reports when that fails.
    if (!platform::current().open_help(help_file_, 1))
        ::ui::show_message(QStringLiteral("The help file \"%1\" is not available.").arg(help_file_));
}

// These handlers pass their edit text to the model unparsed or simply forward the command.
void TForm1::Button1Click() { model_.clear_points(); }
void TForm1::Button2Click() { model_.process(output_points->text()); }
void TForm1::Cleardata() { model_.clear_memo(); }
void TForm1::change_digits_x() { model_.set_digits_x(digits_x->text()); }
void TForm1::digits_yChange() { model_.set_digits_y(digits_y->text()); }
void TForm1::Exportdata2Click() { model_.export_data(); }
void TForm1::est1Click() { model_.test_pass(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    // A close that the base class ignores leaves everything in place.
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The spectrum windows are top-level windows of their own and would keep the program
    // running; they go with their objects, and the program ends with this window.
    FormDestroy();
    QCoreApplication::quit();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag carrying a local picture file is accepted, so other drops are not offered.
    if (!dropped_picture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    // The drop repeats the check, because the data is read again from the event.
    const QString file = dropped_picture(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    load_picture_file(file);
}

// ---- what the model reports -------------------------------------------------------

void TForm1::reference_point_changed(int point, const QString& x, const QString& y)
{
    // Point numbers outside 1..3 are ignored; row point − 1 holds that point's x and y labels.
    QLabel* labels[3][2] = {{p_xb1, p_yb1}, {p_xb2, p_yb2}, {p_xb3, p_yb3}};
    if (point < 1 || point > 3)
        return;
    labels[point - 1][0]->setText(x);
    labels[point - 1][1]->setText(y);
}

void TForm1::position_changed(const QString& xb, const QString& yb, const QString& xr, const QString& yr)
{
    // Bitmap and real coordinates of the cursor arrive as text ready for display.
    x_bitmap->setText(xb);
    y_bitmap->setText(yb);
    x_reality->setText(xr);
    y_reality->setText(yr);
}

void TForm1::scan_count_changed(const QString& text) { scan_count->setText(text); }

void TForm1::background_changed(basics::colour_value c)
{
    // Same byte order as colour_palette: red in the lowest byte.
    QPalette pal = background_color->palette();
    pal.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    background_color->setPalette(pal);
}

// The area is in picture pixels; the view maps it to the zoomed widget.
void TForm1::picture_changed(const QRect& area) { Image1->refresh(area); }

}  // namespace capture::ui
