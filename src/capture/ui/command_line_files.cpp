/*
 * Decides what each file named on the command line holds and opens it where it belongs.
 * classify_file checks the content first (spectrum headers, then configuration streams, then
 * picture formats) and falls back to the name's suffix. open reports unreadable files itself, then
 * hands each kind to its opener: the main window for pictures, a format import for spectra,
 * load_configuration for configurations, and the output spectrum's plot for *.2d records. Objects
 * are kept in objects_, in opening order, only if they get a window. configuration_kind changes
 * the global basics::file_generation and sets it back before it returns.
 */
#include "capture/ui/command_line_files.h"

#include "basics/byte_stream.h"
#include "basics/generation.h"
#include "capture/picture_files.h"
#include "capture/ui/tform1.h"
#include "graphics/plot_parameters.h"
#include "objects/configuration.h"
#include "optics/nv_dielectric_function.h"
#include "platform/ui_services.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_generic_y_field.h"
#include "spectra/nv_y_field.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <exception>

namespace capture::ui {

namespace {

// The object type stored in both a spectrum's configuration and a formula spectrum's; the type
// block is compared against it.
const QString spectrum_type = QStringLiteral("Single data column field");

QString cannot_read(const QString& file_name)
{
    return QStringLiteral("The file \"%1\" cannot be read.").arg(file_name);
}

QString suffix_of(const QString& file_name) { return QFileInfo(file_name).suffix().toLower(); }

// Configuration files have no magic: a plausible generation, then the object type of
// the core section. A spectrum's configuration and a formula spectrum's share the type;
// the formula spectrum's has a section behind the spectrum's.
opened_as configuration_kind(const QByteArray& bytes)
{
    try {
        basics::byte_reader stream(bytes);
        const float head = stream.f32();
        // The negated test also rejects a NaN head, because a NaN fails both comparisons.
        if (!(head >= 1.0f && head <= basics::program_generation))
            return opened_as::nothing;
        const QByteArray type_block = stream.bytes(objects::object_type_size);
        const qsizetype end = type_block.indexOf('\0');
        // The type text ends at the first NUL, or fills the whole fixed-size block when there is
        // none.
        const QString type = QString::fromLatin1(end < 0 ? type_block : type_block.first(end));
        if (type == optics::dielectric_function_type)
            return opened_as::dielectric_function;
        if (type != spectrum_type)
            return opened_as::nothing;
        // Read as a plain spectrum: whatever is left is the formula section.
        const float saved_generation = basics::file_generation;
        // The probe loads under the file's own generation; the global value is put back at 210 on
        // both inner paths.
        basics::file_generation = head;
        spectra::nv_generic_y_field probe(QStringLiteral("probe"));
        basics::byte_reader whole(bytes);
        // A fresh reader skips the generation float, so the probe starts where the type block
        // starts.
        whole.f32();
        bool formula = false;
        try {
            probe.load_config(whole);
            // Bytes left over after a complete plain-spectrum load mean a formula section follows
            // it.
            formula = !whole.at_end();
        } catch (const std::exception&) {
            formula = true;  // not a plain spectrum's whole stream; the formula spectrum may read it
        }
        basics::file_generation = saved_generation;
        return formula ? opened_as::formula_spectrum : opened_as::spectrum_config;
    } catch (const std::exception&) {
        // A stream that ends too early for the generation or the type block lands here.
        return opened_as::nothing;
    }
}

}  // namespace

opened_as classify_file(const QString& file_name)
{
    QFile f(file_name);
    // The isFile test keeps directories and missing paths out before the open is tried.
    if (!QFileInfo(file_name).isFile() || !f.open(QIODevice::ReadOnly))
        return opened_as::nothing;
    const QString suffix = suffix_of(file_name);
    // *.2d records are bare 2380-byte blocks: only the name tells them.
    if (suffix == QLatin1String("2d"))
        return opened_as::plot_parameters;
    // Only the first format_head_size bytes are given to the content check.
    const QByteArray head = f.read(spectra::format_head_size);
    if (spectra::format_by_content(head))
        return opened_as::spectrum;
    // Configurations are small; the type check reads the whole spectrum section.
    if (f.size() <= 64 * 1024 * 1024) {
        // Rewinds, because the head read has moved the position.
        f.seek(0);
        if (const opened_as kind = configuration_kind(f.readAll()); kind != opened_as::nothing)
            return kind;
    }
    // Picture detection, by content or by suffix, comes before the df/idf and v98/vko suffix
    // checks.
    if (!QImageReader::imageFormat(file_name).isEmpty() || is_picture_file_name(file_name))
        return opened_as::picture;
    if (suffix == QLatin1String("df") || suffix == QLatin1String("idf"))
        return opened_as::dielectric_function;
    if (suffix == QLatin1String("v98") || suffix == QLatin1String("vko"))
        return opened_as::spectrum_config;
    // The last fallback: a spectrum format known only by its extension.
    if (spectra::format_by_extension(file_name))
        return opened_as::spectrum;
    return opened_as::nothing;
}

command_line_files::command_line_files(TForm1& main_window) : main_window_(main_window) {}

command_line_files::~command_line_files() = default;

void command_line_files::open_all(const QStringList& files)
{
    for (const QString& file : files)
        open(file);
}

opened_as command_line_files::open(const QString& file_name)
{
    const QFileInfo info(file_name);
    // Both the check and the message use the name as given; classification uses the absolute path.
    if (!info.isFile() || !info.isReadable()) {
        ::ui::show_message(cannot_read(file_name));
        return opened_as::nothing;
    }
    const QString path = info.absoluteFilePath();
    const opened_as kind = classify_file(path);
    switch (kind) {
    case opened_as::nothing:
        ::ui::show_message(QStringLiteral("The file \"%1\" is of no kind Tracto can open.").arg(file_name));
        return opened_as::nothing;
    case opened_as::picture:
        // No message is shown here; load_picture_file reports its own failure.
        if (!main_window_.load_picture_file(path))  // the window says why
            return opened_as::nothing;
        main_window_.raise();
        return kind;
    case opened_as::spectrum: return open_spectrum(path);
    case opened_as::formula_spectrum:
    case opened_as::spectrum_config:
    case opened_as::dielectric_function: return open_configuration(path, kind);
    case opened_as::plot_parameters: return open_plot_parameters(path);
    }
    // Reached only by a value outside the listed enumerators.
    return opened_as::nothing;
}

opened_as command_line_files::open_spectrum(const QString& file_name)
{
    const spectra::spectrum_format* row = spectra::format_for_file(file_name);
    if (!row || !row->import) {
        ::ui::show_message(QStringLiteral("This file type cannot be imported by this version of the program."));
        return opened_as::nothing;
    }
    // The title keeps the suffix ("run.csv"), whereas configurations take completeBaseName
    // ("run.v98" gives "run", "a.b.v98" gives "a.b").
    auto spectrum = std::make_unique<spectra::nv_generic_y_field>(QFileInfo(file_name).fileName());
    spectra::import_options options;
    options.file_name = file_name;
    switch (row->import(*spectrum, file_name, options)) {
    case spectra::import_result::ok: break;
    // The import has already told the user, so nothing more is shown.
    case spectra::import_result::problem: return opened_as::nothing;  // reported by the import
    case spectra::import_result::unsupported:
        ::ui::show_message(QStringLiteral("This file type cannot be imported by this version of the program."));
        return opened_as::nothing;
    case spectra::import_result::unreadable: ::ui::show_message(cannot_read(file_name)); return opened_as::nothing;
    }
    spectrum->last_import_file = file_name;
    // Records which open-dialog entry matches this format, alongside the file it came from.
    spectrum->import_filter_index = spectra::dialog_index_of(*row);
    spectrum->auto_scale_graphics();
    // A spectrum without a window is destroyed when the unique_ptr goes out of scope.
    return show_and_keep(std::move(spectrum)) ? opened_as::spectrum : opened_as::nothing;
}

opened_as command_line_files::open_configuration(const QString& file_name, opened_as kind)
{
    const QString name = QFileInfo(file_name).completeBaseName();
    std::unique_ptr<objects::nv_generic_vekta_object> object;
    switch (kind) {
    case opened_as::formula_spectrum: object = std::make_unique<spectra::nv_y_field>(name); break;
    case opened_as::dielectric_function: object = std::make_unique<optics::nv_dielectric_function>(name); break;
    // Reached for spectrum_config.
    default: object = std::make_unique<spectra::nv_generic_y_field>(name); break;
    }
    object->config_file_name = file_name;
    if (!object->load_configuration()) {
        ::ui::show_message(cannot_read(file_name));
        return opened_as::nothing;
    }
    if (!show_and_keep(std::move(object))) {
        // The dielectric function's window registers itself where the program has one.
        ::ui::show_message(QStringLiteral("The file \"%1\" holds an object that this version of the program "
                                          "cannot show.")
                               .arg(file_name));
        return opened_as::nothing;
    }
    return kind;
}

opened_as command_line_files::open_plot_parameters(const QString& file_name)
{
    QFile f(file_name);
    if (!f.open(QIODevice::ReadOnly)) {
        ::ui::show_message(cannot_read(file_name));
        return opened_as::nothing;
    }
    spectra::nv_y_field* output = main_window_.output_field;
    // A copy of the current parameters: the output only receives it after from_old_form succeeds,
    // so a bad file leaves the plot unchanged.
    graphics::xy_plotparameter_object record = output->plot_parameters;
    // The size is tested first, so a short file is refused before anything is read.
    if (f.size() < graphics::plot_record_2d_size || !record.from_old_form(f.read(graphics::plot_record_2d_size))) {
        ::ui::show_message(QStringLiteral("The file \"%1\" is not a 2D plot parameter file.").arg(file_name));
        return opened_as::nothing;
    }
    output->plot_parameters = record;
    output->show_window();
    output->update_plot();
    return opened_as::plot_parameters;
}

bool command_line_files::show_and_keep(std::unique_ptr<objects::nv_generic_vekta_object> object)
{
    object->show_window();
    // show_window must have created the window; without one, the object is dropped by the caller's
    // unique_ptr.
    if (!object->window())
        return false;
    object->update_plot();
    // From here objects_ owns the object until this keeper is destroyed.
    objects_.push_back(std::move(object));
    return true;
}

}  // namespace capture::ui
