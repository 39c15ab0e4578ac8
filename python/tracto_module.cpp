// The `tracto` Python module: Tracto's readers, writers, formula evaluator, digitizer,
// optical constants and workbook files over the same libraries as tracto-cli.
//
// Threads: the file work runs with the GIL released. Each call installs its own UI
// services for its thread (ui::scoped_services is per thread), so the messages and
// answers of one call never reach another; the generation of the stream being loaded
// and the random generator are per thread too. The settings are read once, at import.
#include "basics/number_text.h"
#include "basics/startup.h"
#include "basics/units.h"
#include "capture/auto_digitize.h"
#include "capture/digitize.h"
#include "capture/picture_files.h"
#include "formula/formula.h"
#include "headless/book_files.h"
#include "headless/optics_files.h"
#include "headless/recording_services.h"
#include "headless/spectrum_files.h"
#include "optics/formats/complex_format_registry.h"
#include "platform/platform.h"
#include "spectra/formats/format_helpers.h"
#include "spectra/formats/spectrum_format_registry.h"
#include "spectra/nv_y_field.h"
#include "spectra/range_dialog_model.h"
#include "workbook/sheet_book.h"
#include "workbook/workbook_files_setup.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace py = pybind11;

namespace {

// ---- errors -----------------------------------------------------------------------

// A read or write that failed: the reason and what the import showed on the way.
struct tracto_failure {
    // Chooses the Python class in the exception translator: true raises ReadError, false raises
    // WriteError.
    bool reading = true;
    // Becomes str() of the raised Python exception.
    QString text;
    // The lines the recording services collected during the call; they become the exception's
    // .messages attribute.
    QStringList messages;
};

// Both are set once in the module init and read by the exception translator each time a
// tracto_failure escapes a bound function.
py::object read_error_class;
py::object write_error_class;

// Decodes with the explicit length, so embedded NUL characters are kept rather than ending the
// text.
QString to_qstring(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string to_std(const QString& s) { return s.toStdString(); }

// Builds a Python list of str; used for the .messages of objects and errors alike.
py::list to_list(const QStringList& texts)
{
    py::list out;
    for (const QString& t : texts)
        out.append(to_std(t));
    return out;
}

// A str, bytes or os.PathLike path as the file system spells it.
QString path_argument(const py::object& path)
{
    // os.fspath accepts str, bytes and os.PathLike and raises TypeError for anything else. Bytes
    // paths are turned into str by os.fsdecode before the UTF-8 cast.
    const py::object os = py::module_::import("os");
    py::object p = os.attr("fspath")(path);
    if (py::isinstance<py::bytes>(p))
        p = os.attr("fsdecode")(p);
    return to_qstring(p.cast<std::string>());
}

// The one copy: 4-byte values widened into a new float64 array.
py::array_t<double> float_array(const float* values, std::size_t n)
{
    // Allocates n float64 elements and copies with implicit widening. Float to double is exact, so
    // no value changes; 0.1f stays 0.100000001490116.
    py::array_t<double> a(static_cast<py::ssize_t>(n));
    std::copy(values, values + n, a.mutable_data());
    return a;
}
py::array_t<double> float_array(const std::vector<float>& values) { return float_array(values.data(), values.size()); }

// std::vector<float> of a one-dimensional array-like (rounded to 4-byte floats, as the
// program holds its values).
std::vector<float> float_vector(const py::object& values, const char* what)
{
    // forcecast converts lists, integer arrays and other array-likes into a contiguous float64
    // array. When no conversion is possible, ensure returns a null handle, hence the !a test; a
    // scalar fails the ndim test.
    const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
    if (!a || a.ndim() != 1)
        throw py::value_error(std::string(what) + " must be a one-dimensional array of numbers");
    // Each value is narrowed to float here, so 0.1 becomes 0.100000001490116 before the program
    // ever sees it.
    std::vector<float> out(std::size_t(a.size()));
    const double* d = a.data();
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(d[i]);
    return out;
}

// Codes at or above unit_none give nullopt, which callers turn into Python None. Other codes index
// the unit items; an index past their end gives an empty text.
std::optional<QString> unit_text(std::uint8_t code)
{
    if (code >= basics::unit_none)
        return std::nullopt;
    return spectra::range_dialog_model::unit_items().value(code);
}

// Both Python None and the text "None" mean no unit. Any other object is first turned into text by
// str(), so unit=5 is looked up as "5" and raises ValueError.
std::uint8_t unit_argument(const py::object& unit)
{
    if (unit.is_none())
        return basics::unit_none;
    const QString text = to_qstring(py::str(unit).cast<std::string>());
    if (text == QLatin1String("None"))
        return basics::unit_none;
    const std::optional<std::uint8_t> u = headless::unit_from_option(text);
    if (!u)
        throw py::value_error("unknown unit \"" + to_std(text) + "\" (1/cm, nm, eV, micron, THz or None)");
    return *u;
}

// ---- start ------------------------------------------------------------------------

// The installation's prefix as seen from this module: <prefix>/lib/python3.X/<site>/.
QString install_prefix()
{
    // dladdr finds the shared object that holds install_prefix, that is, this module's own file.
    // Going three levels up from its folder turns <prefix>/lib/python3.X/<site> into <prefix>. An
    // empty result means the lookup failed.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&install_prefix), &info) || !info.dli_fname)
        return {};
    return QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
                           + QStringLiteral("/../../.."));
}

void start_once()
{
    // The block runs once per process, however many times the module init is entered.
    static std::once_flag once;
    std::call_once(once, [] {
        // The init's messages go to a recorder that nobody reads. The scope installs it for this
        // thread only, as all scoped services are.
        headless::recording_services quiet;
        ui::scoped_services scope(&quiet);
        // The settings are Tracto's, as for tracto-cli.
        if (const QString prefix = install_prefix(); !prefix.isEmpty())
            platform::current().set_program_file(prefix + QStringLiteral("/bin/Tracto"));
        // Runs after the program file has been set, or left as the platform has it when no prefix
        // was found.
        basics::initialise_program_settings();
        workbook::install_workbook_files();
    });
}

// ---- spectra ----------------------------------------------------------------------

struct spectrum {
    // Shared between the Python object and any read outcome; write() puts the current y into its
    // values.
    std::shared_ptr<spectra::nv_y_field> field;
    // Held while the field is used with the GIL released: two threads writing one
    // Spectrum take turns.
    std::shared_ptr<std::mutex> busy = std::make_shared<std::mutex>();
    // Copies made at creation time. Python may replace or edit y; only write() carries y back into
    // the field. x is never read back.
    py::array_t<double> x, y;
    py::object unit;
    std::string comment;
    py::tuple axis_texts;
    // Filled by make_spectrum; the optional keys are present only when the reader found non-empty
    // values.
    py::dict meta;
    py::list messages;
    std::string name;
};

// What a read found, before any Python object is made (the GIL is released meanwhile).
struct read_outcome {
    // Holds only C++ and Qt values, so it can be filled with the GIL released. make_spectrum turns
    // it into Python objects once the GIL is held again.
    std::shared_ptr<spectra::nv_y_field> field;
    QStringList messages;
    QString format;
    QString file;
};

// Creates Python objects, so callers call it after their release block has ended. The point count
// is clamped to the values actually present: 1200 points with 1000 values gives n = 1000, and a
// negative count gives 0.
spectrum make_spectrum(read_outcome r)
{
    spectra::nv_y_field& f = *r.field;
    spectrum s;
    s.field = r.field;
    const int n = std::max(0, std::min<int>(f.number_of_points, int(f.values.size())));
    // x and y are both cut to the same n, so len() of a Spectrum is the length of both arrays.
    s.x = float_array(f.grid_positions(n));
    s.y = float_array(f.values.data(), std::size_t(n));
    const std::optional<QString> u = unit_text(f.spectral_unit);
    s.unit = u ? py::object(py::str(to_std(*u))) : py::none();
    s.comment = to_std(f.comment);
    s.axis_texts = py::make_tuple(to_std(f.plot_parameters.x_axis.axis_text), to_std(f.plot_parameters.y_axis.axis_text));
    s.name = to_std(f.object_name);
    s.messages = to_list(r.messages);
    // format is always set. file is absent for read_bytes, which clears it, and for arrays, which
    // never set it.
    s.meta["format"] = to_std(r.format);
    if (!r.file.isEmpty())
        s.meta["file"] = to_std(r.file);
    s.meta["points"] = f.number_of_points;
    s.meta["x_min"] = double(f.x_min);
    s.meta["x_max"] = double(f.x_max);
    s.meta["unit_code"] = int(f.spectral_unit);
    const std::pair<const char*, const QString*> texts[] = {
        {"sample_name", &f.sample_name}, {"chemist_name", &f.chemist_name}, {"sample_form", &f.sample_form}};
    for (const auto& [key, text] : texts)
        if (!text->isEmpty())
            s.meta[key] = to_std(*text);
    if (!f.formula.isEmpty())
        s.meta["formula"] = to_std(f.formula);
    return s;
}

// The name is str() of the argument. It must name a registered, readable format; the result is a
// reference to the registry entry itself.
const spectra::spectrum_format& format_argument(const py::object& format)
{
    const QString name = to_qstring(py::str(format).cast<std::string>());
    const spectra::spectrum_format* f = spectra::format_by_cli_name(name);
    if (!f || !f->readable())
        throw py::value_error("unknown spectrum format \"" + to_std(name) + "\"; tracto.formats() lists them");
    return *f;
}

// Every check runs before any file work. 0 for spectrum or subfile means the default answer. The
// test !(a >= 0) also rejects NaN, so angle=float("nan") raises ValueError like angle=-1.
spectra::import_options import_options_from(int spectrum_number, int subfile, const py::object& type,
                                            const py::object& angle, const py::object& column,
                                            const py::object& keyword, const spectra::spectrum_format& f)
{
    spectra::import_options o;
    if (spectrum_number < 0)
        throw py::value_error("spectrum must be 0 (the first, or the default answer) or a number from 1");
    if (subfile < 0)
        throw py::value_error("subfile must be 0 (the default answer: the last) or a number from 1");
    o.spectrum = spectrum_number;
    o.subfile = subfile;
    if (!type.is_none())
        o.spectrum_type = to_qstring(py::str(type).cast<std::string>());
    if (!angle.is_none()) {
        const double a = angle.cast<double>();
        if (!(a >= 0))
            throw py::value_error("angle must be a number from 0");
        o.angle = float(a);
    }
    if (!column.is_none()) {
        const int c = column.cast<int>();
        if (c < 1)
            throw py::value_error("column must be a whole number from 1");
        o.column = c;
    }
    if (!keyword.is_none())
        o.keyword = to_qstring(py::str(keyword).cast<std::string>());
    // An empty keyword counts as missing, so keyword="" fails here for a format that needs one.
    if (headless::needs_keyword(&f) && o.keyword.isEmpty())
        throw py::value_error("the format keyword-csv needs keyword=");
    return o;
}

// Runs with the GIL released, so it makes no Python objects and reports failure as a C++
// tracto_failure. The object name is the complete base name, so "sample.v2.spc" gives "sample.v2".
// The messages are copied before the ok check, so a failure carries them too.
read_outcome read_file(const QString& path, const spectra::spectrum_format* f, const spectra::import_options& o)
{
    read_outcome r;
    r.field = std::make_shared<spectra::nv_y_field>(QFileInfo(path).completeBaseName());
    r.file = path;
    headless::recording_services services;
    ui::scoped_services scope(&services);
    QString error;
    const bool ok = headless::import_spectrum(*r.field, path, f, o, error);
    r.messages = services.shown;
    r.format = QString::fromLatin1(f->cli_name);
    if (!ok)
        throw tracto_failure{true, error, r.messages};
    return r;
}

// Without format=, detection may open the file, so the GIL is released for it. When no format is
// found, a path that is not a file raises ReadError, while an existing file in an unknown format
// raises ValueError.
spectrum read_path(const py::object& path, const py::object& format, int spectrum_number, int subfile,
              const py::object& type, const py::object& angle, const py::object& column, const py::object& keyword)
{
    const QString file = path_argument(path);
    const spectra::spectrum_format* f = nullptr;
    if (!format.is_none()) {
        f = &format_argument(format);
    } else {
        py::gil_scoped_release release;
        f = spectra::format_for_file(file);
    }
    if (!f) {
        if (!QFileInfo(file).isFile())
            throw tracto_failure{true, QStringLiteral("The file \"%1\" cannot be read.").arg(file), {}};
        throw py::value_error("neither the content nor the extension of \"" + to_std(file)
                              + "\" names a format; give format=");
    }
    // Arguments are validated before the read, so a bad argument fails without any file work.
    const spectra::import_options o = import_options_from(spectrum_number, subfile, type, angle, column, keyword, *f);
    read_outcome r;
    {
        py::gil_scoped_release release;
        // r is declared outside the block so the outcome outlives the release scope; make_spectrum
        // then runs with the GIL held.
        r = read_file(file, f, o);
    }
    return make_spectrum(std::move(r));
}

spectrum read_data(const py::bytes& data, const py::object& format, int spectrum_number, int subfile,
                    const py::object& type, const py::object& angle, const py::object& column,
                    const py::object& keyword)
{
    // A view into the bytes object's own buffer; no copy is made.
    const std::string_view view = data;
    // The bytes object stays alive (and unchanged: bytes are immutable) while the GIL is
    // released; the reader works on it in place.
    const QByteArrayView bytes(view.data(), qsizetype(view.size()));
    const spectra::spectrum_format* f = nullptr;
    if (!format.is_none())
        f = &format_argument(format);
    else if (!(f = spectra::format_by_content(bytes.first(std::min(bytes.size(), spectra::format_head_size)))))
        throw py::value_error("the content names no format; give format=");
    const spectra::import_options o = import_options_from(spectrum_number, subfile, type, angle, column, keyword, *f);
    read_outcome r;
    {
        py::gil_scoped_release release;
        // Formats with a byte reader work on the view directly; the others can only read a file.
        if (f->read) {
            r.field = std::make_shared<spectra::nv_y_field>(QStringLiteral("bytes"));
            headless::recording_services services;
            ui::scoped_services scope(&services);
            spectra::ui_questions questions;
            const spectra::import_result result = spectra::import_from_bytes(*r.field, *f, bytes, o, questions);
            r.messages = services.shown;
            r.format = QString::fromLatin1(f->cli_name);
            if (result != spectra::import_result::ok) {
                // The error text depends on the outcome: "unsupported" means the reader is not in
                // this build; a keyword format gets a hint about the keyword; anything else gets a
                // general message.
                const QString error =
                    result == spectra::import_result::unsupported
                        ? QStringLiteral("Reading the format %1 is not available in this build.").arg(r.format)
                    : headless::needs_keyword(f)
                        ? QStringLiteral("No data read (is the keyword \"%1\" there, from the 30th line on?).")
                              .arg(o.keyword)
                        : QStringLiteral("The import of the bytes as %1 failed.").arg(r.format);
                throw tracto_failure{true, error, r.messages};
            }
        } else {
            // A whole-object row reads a file: the bytes go to a private temporary one.
            QTemporaryFile temporary(platform::current().temp_folder() + QStringLiteral("/tracto-XXXXXX"));
            // The byte count and the flush are both checked, so the reader sees every byte before
            // it opens the file. The QTemporaryFile removes the file when it leaves this block,
            // after read_file has returned.
            if (!temporary.open() || temporary.write(bytes.data(), bytes.size()) != bytes.size() || !temporary.flush())
                throw tracto_failure{true, QStringLiteral("A temporary file for the bytes cannot be written."), {}};
            r = read_file(temporary.fileName(), f, o);
            // The temporary path is not reported: meta gets no "file" key, and the name becomes
            // "bytes" as on the in-memory path.
            r.file.clear();
            r.field->object_name = QStringLiteral("bytes");
        }
    }
    return make_spectrum(std::move(r));
}

// A spectrum made from x/y arrays as an xy table is read: sorted by x and put onto a grid
// refined to the smallest step.
spectrum spectrum_from_arrays(const py::object& x, const py::object& y, const py::object& unit,
                              const std::string& name, const std::string& comment)
{
    // The checks run in order: equal lengths, at least 3 points, then finiteness after narrowing
    // to float. A NaN or infinity in either array is reported with its index.
    const std::vector<float> xs = float_vector(x, "x"), ys = float_vector(y, "y");
    if (xs.size() != ys.size())
        throw py::value_error("x and y must have the same length (" + std::to_string(xs.size()) + " and " +
                              std::to_string(ys.size()) + ")");
    if (xs.size() < 3)
        throw py::value_error("a spectrum needs at least 3 points");
    for (std::size_t i = 0; i < xs.size(); ++i)
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            throw py::value_error("point " + std::to_string(i) +
                                  " is not finite as a 4-byte float (the program's values are)");
    std::optional<std::uint8_t> code;
    // Without a unit, data.unit keeps whatever default import_data gives it.
    if (!unit.is_none()) {
        code = headless::unit_from_option(to_qstring(py::str(unit).cast<std::string>()));
        if (!code)
            throw py::value_error("unknown unit \"" + py::str(unit).cast<std::string>() +
                                  "\"; one of \"1/cm\", \"nm\", \"eV\", \"micron\", \"THz\"");
    }
    read_outcome r;
    {
        py::gil_scoped_release release;
        spectra::xy_pairs pairs;
        pairs.x.reserve(xs.size());
        pairs.y.reserve(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            pairs.add(xs[i], ys[i]);
        spectra::import_data data;
        spectra::take_refined(data, pairs, true);
        if (code)
            data.unit = *code;
        if (!comment.empty())
            data.comment = to_qstring(comment);
        // The field is named by the name argument, "spectrum" unless given.
        r.field = std::make_shared<spectra::nv_y_field>(to_qstring(name));
        r.format = QStringLiteral("arrays");
        headless::recording_services services;
        ui::scoped_services scope(&services);
        // Transfers the prepared data into the field; any messages it shows are recorded and
        // travel with the result or the error.
        const spectra::import_result result = spectra::apply_import(*r.field, data);
        r.messages = services.shown;
        if (result != spectra::import_result::ok)
            throw tracto_failure{true, QStringLiteral("The arrays do not make a spectrum."), r.messages};
    }
    return make_spectrum(std::move(r));
}

// An explicit format must exist and be writable. Otherwise the extension decides, and an extension
// that names only a read format also raises ValueError.
void write_spectrum(spectrum& s, const py::object& path, const py::object& format)
{
    const QString file = path_argument(path);
    const spectra::spectrum_format* f = nullptr;
    if (!format.is_none()) {
        f = spectra::format_by_cli_name(to_qstring(py::str(format).cast<std::string>()));
        if (!f || !f->writable())
            throw py::value_error("\"" + py::str(format).cast<std::string>() + "\" is no written format");
    } else if (!(f = spectra::format_by_extension(file)) || !f->writable()) {
        throw py::value_error("the extension of \"" + to_std(file) + "\" names no written format; give format=");
    }
    // The values as they stand now, rounded to 4-byte floats as the program holds them.
    std::vector<float> values = float_vector(s.y, "y");
    // y may be replaced from Python but not resized. For example, a 1000-point spectrum whose y
    // was set to 999 values raises ValueError.
    if (values.size() != s.field->values.size())
        throw py::value_error("y must keep its length (" + std::to_string(s.field->values.size()) + " points)");
    // The GIL is released before waiting on busy, so a thread that waits here does not block other
    // threads' Python work. The lock then keeps two writes of one Spectrum from interleaving their
    // value replacement and file write.
    py::gil_scoped_release release;
    std::lock_guard lock(*s.busy);
    // The new values stay in the field even if the write below fails, so later combine() calls see
    // them.
    s.field->values = std::move(values);
    headless::recording_services services;
    ui::scoped_services scope(&services);
    QString error;
    if (!headless::write_spectrum(*s.field, file, f, error)) {
        // Some writers fail without a reason; this gives the WriteError a message anyway.
        if (error.isEmpty())
            error = QStringLiteral("The file \"%1\" cannot be written.").arg(file);
        throw tracto_failure{false, error, services.shown};
    }
}

// pandas is imported at call time, so a missing pandas raises ImportError only here. Only unit,
// comment and name go into attrs.
py::object spectrum_to_pandas(const spectrum& s)
{
    const py::object pandas = py::module_::import("pandas");
    py::dict columns;
    columns["x"] = s.x;
    columns["y"] = s.y;
    py::object frame = pandas.attr("DataFrame")(columns);
    frame.attr("attrs")["unit"] = s.unit;
    frame.attr("attrs")["comment"] = s.comment;
    frame.attr("attrs")["name"] = s.name;
    return frame;
}

// Every registered format is listed, including those that can only be written. detect is true only
// for a format that has a content test and can also be read. dialog_entry is None when the index
// is 0 or less.
py::list formats()
{
    py::list out;
    for (const spectra::spectrum_format* f : spectra::spectrum_formats()) {
        py::dict d;
        d["name"] = f->cli_name;
        d["description"] = f->description;
        py::list extensions;
        // Extensions are stored as one space-separated text; for example, "a b" gives ["a", "b"].
        for (const QString& e : QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            extensions.append(to_std(e));
        d["extensions"] = extensions;
        d["read"] = f->readable();
        d["write"] = f->writable();
        d["detect"] = f->looks_like != nullptr && f->readable();
        d["dialog_entry"] = f->dialog_index > 0 ? py::object(py::int_(f->dialog_index)) : py::none();
        out.append(d);
    }
    return out;
}

// ---- formula ----------------------------------------------------------------------

py::array_t<double> evaluate(const std::string& expression, const py::object& x, const py::object& y)
{
    // With y=None, y is a zero array of the length of x. Both inputs are rounded to float before
    // evaluation, and the results come back as floats, then widened.
    std::vector<float> xs = float_vector(x, "x");
    std::vector<float> ys = y.is_none() ? std::vector<float>(xs.size(), 0.0f) : float_vector(y, "y");
    if (ys.size() != xs.size())
        throw py::value_error("x and y must have the same length");
    // Upper case, as the window's formula line and tracto-cli read it.
    const QString text = to_qstring(expression).toUpper();
    std::vector<float> result(xs.size());
    {
        py::gil_scoped_release release;
        const formula::formula_tree_ptr tree = formula::parse_formula(text);
        if (!tree)
            throw tracto_failure{true, QStringLiteral("Error in formula: %1").arg(text), {}};
        formula::evaluate_formula_points(tree.get(), xs, ys, result);
    }
    return float_array(result);
}

// ---- digitize ---------------------------------------------------------------------

capture::reference_point reference_argument(const py::object& p, const char* name)
{
    // A str is a sequence too, so "abcd" would otherwise pass the length test; it is rejected
    // explicitly.
    if (!py::isinstance<py::sequence>(p) || py::isinstance<py::str>(p) || py::len(p) != 4)
        throw py::value_error(std::string(name) + " needs (X, Y, x, y): a pixel and its real coordinates");
    const py::sequence s = py::reinterpret_borrow<py::sequence>(p);
    capture::reference_point r;
    // Pixels are cast to int, so a float pixel value must be castable by pybind11 or it raises.
    r.pixel = QPoint(s[0].cast<int>(), s[1].cast<int>());
    // The real coordinates are kept as text after they parse; a status other than 0 means
    // text_to_real rejected them. For example, (10, 20, "1e3", 5) gives real_x "1e3" and real_y
    // "5".
    auto real_text = [&](const py::object& v) {
        const QString t = to_qstring(py::str(v).cast<std::string>());
        int status = 0;
        basics::text_to_real(t, status);
        if (status != 0)
            throw py::value_error(std::string(name) + ": \"" + to_std(t) + "\" is no number");
        return t;
    };
    r.real_x = real_text(s[2]);
    r.real_y = real_text(s[3]);
    return r;
}

// A str may have a leading '#' and must then be exactly six hex digits. For example, "#ff8000"
// gives v = 0xff8000, so r = 255, g = 128, b = 0. Anything else must cast to three ints, each from
// 0 to 255.
basics::colour_value colour_argument(const py::object& c, const char* name)
{
    if (py::isinstance<py::str>(c)) {
        QString t = to_qstring(c.cast<std::string>()).trimmed();
        if (t.startsWith(QLatin1Char('#')))
            t = t.mid(1);
        bool ok = false;
        const uint v = t.toUInt(&ok, 16);
        if (t.size() != 6 || !ok)
            throw py::value_error(std::string(name) + " needs \"#RRGGBB\" or (r, g, b)");
        return basics::rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    }
    const auto rgb = c.cast<std::tuple<int, int, int>>();
    for (int v : {std::get<0>(rgb), std::get<1>(rgb), std::get<2>(rgb)})
        if (v < 0 || v > 255)
            throw py::value_error(std::string(name) + ": each of r, g, b from 0 to 255");
    return basics::rgb(std::get<0>(rgb), std::get<1>(rgb), std::get<2>(rgb));
}

// Arrays are forced to contiguous uint8. The fourth channel, if present, is ignored; only the
// first three are used, and the image is opaque RGB32.
QImage image_argument(const py::object& image, int page, double dpi)
{
    if (py::isinstance<py::array>(image)) {
        const auto a = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>::ensure(image);
        if (!a || a.ndim() != 3 || (a.shape(2) != 3 && a.shape(2) != 4) || a.shape(0) < 1 || a.shape(1) < 1)
            throw py::value_error("an image array needs the shape (height, width, 3 or 4), 8 bits per channel");
        const int h = int(a.shape(0)), w = int(a.shape(1)), channels = int(a.shape(2));
        QImage picture(w, h, QImage::Format_RGB32);
        const std::uint8_t* d = a.data();
        for (int row = 0; row < h; ++row) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
            for (int col = 0; col < w; ++col) {
                // The offset of a pixel in the flat buffer. For example, row 2, column 5, width 10
                // and 4 channels give (2 * 10 + 5) * 4 = 100.
                const std::uint8_t* px = d + (std::size_t(row) * w + col) * channels;
                line[col] = qRgb(px[0], px[1], px[2]);
            }
        }
        return picture;
    }
    const QString file = path_argument(image);
    QString error;
    QImage picture;
    {
        py::gil_scoped_release release;
        // A PDF page is rendered at dpi; any other file is read as a picture. A null image raises
        // ReadError with the reader's error text.
        picture = capture::is_pdf_file(file) ? capture::read_pdf_page(file, page, dpi, error)
                                             : capture::read_picture(file, error);
    }
    if (picture.isNull())
        throw tracto_failure{true, error, {}};
    return picture;
}

// Zero-click: every curve found, with the calibration read from the picture.
py::list digitize_automatically(const py::object& image, int page, double dpi)
{
    // page and dpi are checked even for pictures and arrays, where they are not used. The negated
    // range test also rejects NaN.
    if (page < 1)
        throw py::value_error("page counts from 1");
    if (!(dpi >= 10 && dpi <= 2400))
        throw py::value_error("dpi must lie from 10 to 2400");
    const QImage picture = image_argument(image, page, dpi);
    capture::auto_digitize_result r;
    {
        py::gil_scoped_release release;
        r = capture::auto_digitize(picture);
    }
    // The reasons serve twice: joined as the error text, and listed as .messages.
    if (!r.ok)
        throw tracto_failure{true, r.reasons.join(QLatin1Char('\n')), r.reasons};
    py::list out;
    for (const capture::auto_series& s : r.series) {
        py::dict d;
        d["name"] = to_std(s.curve.name);
        d["colour"] = to_std(s.curve.colour.name());
        d["style"] = to_std(capture::curve_style_name(s.curve.kind));
        d["doubt"] = to_std(s.curve.doubt);
        // Each array gets its own copy of the series values. The axis models are repeated in every
        // dict because they are shared by all curves.
        d["x"] = py::array_t<double>(py::ssize_t(s.x.size()), s.x.data());
        d["y"] = py::array_t<double>(py::ssize_t(s.y.size()), s.y.data());
        d["x_axis"] = to_std(capture::axis_model_name(r.axes.x));
        d["y_axis"] = to_std(capture::axis_model_name(r.axes.y));
        out.append(d);
    }
    return out;
}

py::object digitize(const py::object& image, const py::object& p1, const py::object& p2, const py::object& p3,
                    const py::object& curve_colour, bool log_x, bool log_y, int points, const py::object& background,
                    const py::object& region, const py::object& distance, int digits_x, int digits_y, int page,
                    double dpi, bool automatic)
{
    // auto=True refuses any manual argument; points and the digit counts are not checked on this
    // path.
    if (automatic) {
        if (!p1.is_none() || !p2.is_none() || !p3.is_none() || !curve_colour.is_none() || log_x || log_y ||
            !region.is_none() || !distance.is_none() || !background.is_none())
            throw py::value_error("auto=True reads the axes and curves from the picture: give no reference "
                                  "points, colour, region or log flags");
        return digitize_automatically(image, page, dpi);
    }
    if (p1.is_none() || p2.is_none() || p3.is_none())
        throw py::value_error("p1, p2 and p3 are needed (or auto=True)");
    capture::digitize_request request;
    // A braced list is evaluated left to right, so a bad p1 is reported before p2 and p3.
    request.points = {reference_argument(p1, "p1"), reference_argument(p2, "p2"), reference_argument(p3, "p3")};
    if (!background.is_none())
        request.background = colour_argument(background, "background");
    // The corners are inclusive, so (0, 0, 99, 49) makes a 100 × 50 region.
    if (!region.is_none()) {
        const auto r = region.cast<std::tuple<int, int, int, int>>();
        if (std::get<2>(r) < std::get<0>(r) || std::get<3>(r) < std::get<1>(r))
            throw py::value_error("region needs (X0, Y0, X1, Y1) with X0 <= X1 and Y0 <= Y1");
        request.region = QRect(QPoint(std::get<0>(r), std::get<1>(r)), QPoint(std::get<2>(r), std::get<3>(r)));
    }
    request.output_points = QString::number(points);
    request.digits_x = digits_x;
    request.digits_y = digits_y;
    if (!curve_colour.is_none())
        request.curve_colour = colour_argument(curve_colour, "curve_colour");
    if (!distance.is_none()) {
        // distance needs curve_colour, which is set just above, so these two blocks must keep
        // their order.
        if (!request.curve_colour)
            throw py::value_error("distance goes with curve_colour");
        const double d = distance.cast<double>();
        // The negated test also rejects NaN.
        if (!(d >= 0) || d > 442)
            throw py::value_error("distance must lie from 0 to 442");
        request.curve_distance = d;
    }
    request.log_x = log_x;
    request.log_y = log_y;
    if (page < 1)
        throw py::value_error("page counts from 1");
    if (!(dpi >= 10 && dpi <= 2400))
        throw py::value_error("dpi must lie from 10 to 2400");
    // The picture is loaded last, after every cheap check, so a bad argument fails without reading
    // the file.
    request.picture = image_argument(image, page, dpi);

    std::vector<float> xs, ys;
    {
        py::gil_scoped_release release;
        headless::recording_services services;
        ui::scoped_services scope(&services);
        QStringList lines;
        // When digitizing fails without any message, a default text about calibration is used.
        if (capture::digitize(request, lines) != capture::digitize_outcome::done) {
            throw tracto_failure{true,
                                 services.shown.isEmpty() ? QStringLiteral("The reference points do not calibrate.")
                                                          : services.shown.join(QLatin1Char('\n')),
                                 services.shown};
        }
        // Each output line is whitespace-normalised and split. For example, " 1.5\t2.0 " becomes
        // "1.5 2.0" and gives the point (1.5, 2.0). Lines without exactly two fields, or with a
        // field that does not parse, are skipped.
        for (const QString& line : lines) {
            const QStringList parts = line.simplified().split(QLatin1Char(' '));
            if (parts.size() != 2)
                continue;
            int sx = 0, sy = 0;
            const long double x = basics::text_to_real(parts[0], sx), y = basics::text_to_real(parts[1], sy);
            if (sx == 0 && sy == 0) {
                xs.push_back(float(x));
                ys.push_back(float(y));
            }
        }
    }
    return py::make_tuple(float_array(xs), float_array(ys));
}

// ---- optics -----------------------------------------------------------------------

struct optical_constants {
    // The arrays are computed once at creation and are read-only from Python; write() uses the
    // function, not the arrays.
    std::shared_ptr<optics::nv_dielectric_function> function;
    std::shared_ptr<std::mutex> busy = std::make_shared<std::mutex>();  // as for spectrum
    py::array_t<double> x, eps1, eps2, n, k, alpha, loss;
    py::object unit;
    std::string name;
    py::list messages;
};

struct optics_outcome {
    std::shared_ptr<optics::nv_dielectric_function> function;
    // In the order x, eps1, eps2, n, k, alpha, loss; make_optical_constants depends on that order.
    std::vector<float> columns[7];
    QStringList messages;
};

// The columns of the properties CSV (x, eps1, eps2, n, k, alpha, loss), computed with the
// GIL released.
void compute_columns(optics_outcome& r)
{
    // A negative point count gives empty columns. For each index, n, k, alpha and loss are taken
    // at that index's wavenumber, while x is in the function's own unit.
    optics::nv_dielectric_function& d = *r.function;
    for (auto& c : r.columns)
        c.resize(std::size_t(std::max(0, d.number_of_points)));
    for (int i = 0; i < d.number_of_points; ++i) {
        const float w = d.wavenumber_at_index(i);
        const optics::n_k_value nk = d.n_and_k_at(w);
        const float row[7] = {d.x_at_index(i), d.real_at_index(i), d.imaginary_at_index(i), nk.n, nk.k,
                              d.alpha_at(w), d.energy_loss_at(w)};
        for (int c = 0; c < 7; ++c)
            r.columns[c][std::size_t(i)] = row[c];
    }
}

optical_constants make_optical_constants(optics_outcome r)
{
    optical_constants o;
    o.function = r.function;
    // Must list the arrays in the same order as the row in compute_columns.
    py::array_t<double>* arrays[7] = {&o.x, &o.eps1, &o.eps2, &o.n, &o.k, &o.alpha, &o.loss};
    for (int c = 0; c < 7; ++c)
        *arrays[c] = float_array(r.columns[c]);
    const std::optional<QString> u = unit_text(r.function->spectral_unit);
    o.unit = u ? py::object(py::str(to_std(*u))) : py::none();
    o.name = to_std(r.function->object_name);
    o.messages = to_list(r.messages);
    return o;
}

// Python passes (unit, min, max, points), but the grid is built as {points, unit, min, max}. For
// example, ("nm", 400, 800, 401) gives 401 points from 400 to 800 nm.
std::optional<optics::complex_grid> grid_argument(const py::object& grid)
{
    if (grid.is_none())
        return std::nullopt;
    if (!py::isinstance<py::sequence>(grid) || py::isinstance<py::str>(grid) || py::len(grid) != 4)
        throw py::value_error("grid needs (unit, min, max, points)");
    const py::sequence s = py::reinterpret_borrow<py::sequence>(grid);
    const optics::complex_grid g{s[3].cast<int>(), unit_argument(s[0]), float(s[1].cast<double>()),
                                 float(s[2].cast<double>())};
    if (!headless::valid_grid(g))
        throw py::value_error("grid needs a known unit, min below max and 1 to 10000000 points");
    return g;
}

// An explicit format must be readable. An extension match is not checked for readability here; the
// import reports that case.
optical_constants optics_read(const py::object& path, const py::object& format, const py::object& grid,
                              const py::object& columns)
{
    const QString file = path_argument(path);
    const optics::complex_format* f = nullptr;
    if (!format.is_none()) {
        f = optics::complex_format_by_cli_name(to_qstring(py::str(format).cast<std::string>()));
        if (!f || !f->readable())
            throw py::value_error("unknown optical-constant format \"" + py::str(format).cast<std::string>()
                                  + "\"; tracto.optics.formats() lists them");
    } else if (!(f = optics::complex_format_by_extension(file))) {
        throw py::value_error("the extension of \"" + to_std(file) + "\" names no format; give format=");
    }
    const std::optional<optics::complex_grid> g = grid_argument(grid);
    optics::complex_options options;
    if (!columns.is_none()) {
        // Both columns are counted from 1 and set together.
        const auto rc = columns.cast<std::pair<int, int>>();
        if (rc.first < 1 || rc.second < 1)
            throw py::value_error("columns needs (real, imaginary), each from 1");
        options.real_column = rc.first;
        options.imaginary_column = rc.second;
    }
    optics_outcome r;
    {
        py::gil_scoped_release release;
        r.function = std::make_shared<optics::nv_dielectric_function>(QFileInfo(file).completeBaseName());
        headless::recording_services services;
        ui::scoped_services scope(&services);
        QString error;
        if (!headless::import_dielectric(*r.function, file, *f, options, error))
            throw tracto_failure{true, error, services.shown};
        // A true result from resample_onto_grid adds a message that the grid reaches past the
        // data; the read still succeeds.
        if (g && headless::resample_onto_grid(*r.function, *g))
            services.shown << QStringLiteral("The grid reaches beyond the data of \"%1\"; the values there are held "
                                             "at the end values.")
                                  .arg(file);
        r.messages = services.shown;
        compute_columns(r);
    }
    return make_optical_constants(std::move(r));
}

// Uses the spectra's fields, whose values change only through read or write(). Edits to y that
// have not been written are not seen here.
optical_constants optics_combine(spectrum& first, spectrum& second, const std::string& mode, const py::object& grid)
{
    if (mode != "nk" && mode != "direct")
        throw py::value_error("mode must be \"nk\" or \"direct\"");
    const std::optional<optics::complex_grid> g = grid_argument(grid);
    optics_outcome r;
    {
        py::gil_scoped_release release;
        // When both arguments are the same Spectrum, they share one mutex, and locking it twice
        // would deadlock, so it is locked once. Otherwise std::lock takes both without depending
        // on the argument order.
        std::unique_lock lock_first(*first.busy, std::defer_lock), lock_second(*second.busy, std::defer_lock);
        if (first.busy == second.busy)
            lock_first.lock();
        else
            std::lock(lock_first, lock_second);
        spectra::nv_y_field& a = *first.field;
        // Without grid=, the grid is that of the first spectrum: its points, unit and range.
        const optics::complex_grid on = g ? *g : optics::complex_grid{a.number_of_points, a.spectral_unit, a.x_min, a.x_max};
        r.function = std::make_shared<optics::nv_dielectric_function>(QStringLiteral("Optical constants"));
        headless::recording_services services;
        ui::scoped_services scope(&services);
        // A negative result means both spectra cover the grid. 0 names the first spectrum as too
        // short, and any other value the second.
        const int beyond = headless::combine_spectra(a, *second.field, on, mode == "nk", *r.function);
        if (beyond >= 0)
            services.shown << QStringLiteral("The grid reaches beyond the data of the %1 spectrum; the values there "
                                             "are held at the end values.")
                                  .arg(beyond == 0 ? QStringLiteral("first") : QStringLiteral("second"));
        r.messages = services.shown;
        compute_columns(r);
    }
    return make_optical_constants(std::move(r));
}

// With no format and a .csv suffix (case ignored, so "out.CSV" counts), or with format
// "properties", f stays null and the properties CSV is written. Otherwise an explicit name is
// looked up, or the first writable format whose extension list holds the suffix is taken.
void optics_write(optical_constants& o, const py::object& path, const py::object& format)
{
    const QString file = path_argument(path);
    const optics::complex_format* f = nullptr;
    const QString name = format.is_none() ? QString() : to_qstring(py::str(format).cast<std::string>());
    if (name.isEmpty() ? QFileInfo(file).suffix().toLower() != QLatin1String("csv")
                       : name != QLatin1String("properties")) {
        if (!name.isEmpty()) {
            f = optics::complex_format_by_cli_name(name);
        } else {
            const QString ext = QFileInfo(file).suffix().toLower();
            for (const optics::complex_format* c : optics::complex_formats())
                if (c->writable() && !ext.isEmpty()
                    && QString::fromLatin1(c->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(ext)) {
                    f = c;
                    break;
                }
        }
        if (!f || !f->writable())
            throw py::value_error("no written optical-constant format for \"" + to_std(file) + "\"; give format=");
    }
    py::gil_scoped_release release;
    std::lock_guard lock(*o.busy);
    headless::recording_services services;
    ui::scoped_services scope(&services);
    QString error;
    // f is null on the properties path; every other path has reached here with a writable format.
    if (!headless::write_dielectric(*o.function, file, f, error))
        throw tracto_failure{false, error, services.shown};
}

py::list optics_formats()
{
    py::list out;
    for (const optics::complex_format* f : optics::complex_formats()) {
        py::dict d;
        d["name"] = f->cli_name;
        d["description"] = f->description;
        py::list extensions;
        for (const QString& e : QString::fromLatin1(f->extensions).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            extensions.append(to_std(e));
        d["extensions"] = extensions;
        d["read"] = f->readable();
        d["write"] = f->writable();
        out.append(d);
    }
    return out;
}

// ---- workbook ---------------------------------------------------------------------

py::dict workbook_read(const py::object& path)
{
    const QString file = path_argument(path);
    if (!headless::readable_book_extension(file))
        throw py::value_error("a workbook file ends in .xlsx, .ods, .xls, .txt or .bin");
    workbook::book_data data;
    {
        py::gil_scoped_release release;
        headless::recording_services services;
        ui::scoped_services scope(&services);
        workbook::sheet_book book;
        QString error;
        if (!headless::read_book(file, book, error)) {
            if (error.isEmpty())
                error = services.shown.isEmpty() ? QStringLiteral("The file \"%1\" cannot be read.").arg(file)
                                                 : services.shown.join(QLatin1Char('\n'));
            throw tracto_failure{true, error, services.shown};
        }
        data = book.to_book_data();
    }
    py::dict out;
    for (const workbook::sheet_data& sheet : data.sheets) {
        int rows = 0, columns = 0;
        const workbook::cell_list& cells = sheet.cells;
        // Cell by cell, without a whole copy of the list.
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (const workbook::cell_data c = cells.plain_number(i) ? workbook::cell_data{} : cells.cell(i);
                cells.plain_number(i) || !c.text.isEmpty() || c.value) {
                rows = std::max(rows, cells.row(i));
                columns = std::max(columns, cells.column(i));
            }
        py::list table;
        std::vector<py::list> lines;
        // Each row starts as a list of None, so empty cells stay None. A sheet with no such cells
        // gives an empty list.
        for (int r = 0; r < rows; ++r) {
            py::list line;
            for (int c = 0; c < columns; ++c)
                line.append(py::none());
            lines.push_back(line);
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (const std::optional<double> v = cells.plain_number(i)) {
                lines[std::size_t(cells.row(i) - 1)][std::size_t(cells.column(i) - 1)] = py::float_(*v);
                continue;
            }
            const workbook::cell_data c = cells.cell(i);
            if (c.text.isEmpty() && !c.value)
                continue;
            // Rows and columns are counted from 1. A value wins over text, so a formula cell gives
            // its number.
            lines[std::size_t(c.row - 1)][std::size_t(c.column - 1)] =
                c.value ? py::object(py::float_(*c.value)) : py::object(py::str(to_std(c.text)));
        }
        for (py::list& l : lines)
            table.append(l);
        // Sheets with the same name overwrite earlier ones in the dict.
        out[py::str(to_std(sheet.name))] = table;
    }
    return out;
}

}  // namespace

PYBIND11_MODULE(tracto, m)
{
    // The settings and the workbook files are set up before any binding can be called.
    start_once();
    m.doc() = "Tracto's spectrum readers and writers, formula evaluator, digitizer, optical constants and "
              "workbook files, as NumPy arrays. The file work releases the GIL, so threads read in parallel.";
    // TRACTO_VERSION must come from the build as a macro, since it is not defined in this file.
    m.attr("__version__") = TRACTO_VERSION;

    // PyErr_NewExceptionWithDoc returns a new reference, hence reinterpret_steal. ReadError and
    // WriteError both derive from Error, so one except clause catches both.
    const py::object error = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("tracto.Error", "The base of tracto's errors.", PyExc_Exception, nullptr));
    read_error_class = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "tracto.ReadError",
        "A file (or bytes, picture, formula) that could not be read. str() says why; .messages holds what the "
        "import showed on the way, as the window would have shown it.",
        error.ptr(), nullptr));
    write_error_class = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("tracto.WriteError", "A file that could not be written; .messages as for ReadError.",
                                  error.ptr(), nullptr));
    m.attr("Error") = error;
    m.attr("ReadError") = read_error_class;
    m.attr("WriteError") = write_error_class;
    // Only tracto_failure is caught. Any other exception leaves this translator and goes on to
    // pybind11's other translators.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const tracto_failure& f) {
            const py::object& cls = f.reading ? read_error_class : write_error_class;
            // The instance is built with the text first, then .messages is attached;
            // PyErr_SetObject raises that very instance.
            py::object e = cls(to_std(f.text));
            e.attr("messages") = to_list(f.messages);
            PyErr_SetObject(cls.ptr(), e.ptr());
        }
    });

    // x and y are writable attributes. Assigning or editing y changes what write() stores, while x
    // stays as read.
    py::class_<spectrum>(m, "Spectrum",
                         "A spectrum as Tracto holds it: values on an equidistant grid. x and y are float64 arrays "
                         "(the 4-byte values of the program, widened).")
        .def_readwrite("x", &spectrum::x, "The grid positions in the spectral unit (float64 array).")
        .def_readwrite("y", &spectrum::y, "The values (float64 array); write() takes them as they stand.")
        .def_readonly("unit", &spectrum::unit, "\"1/cm\", \"nm\", \"eV\", \"micron\", \"THz\", or None.")
        .def_readonly("comment", &spectrum::comment, "The spectrum's comment.")
        .def_readonly("axis_texts", &spectrum::axis_texts, "The x and y axis texts.")
        .def_readonly("meta", &spectrum::meta,
                      "What the reader found: format, file, points, x_min, x_max, unit_code, and where the file "
                      "holds them sample_name, chemist_name, sample_form, formula.")
        .def_readonly("messages", &spectrum::messages, "What the window would have shown while reading.")
        .def_readonly("name", &spectrum::name, "The object's name (the file's name without its suffix).")
        .def(py::init(&spectrum_from_arrays), py::arg("x"), py::arg("y"), py::kw_only(),
             py::arg("unit") = py::none(), py::arg("name") = "spectrum", py::arg("comment") = "",
             "A spectrum from x and y arrays, made as an xy table is read: sorted by x and put onto an "
             "equidistant grid refined to the smallest step (values as 4-byte floats). unit: \"1/cm\", "
             "\"nm\", \"eV\", \"micron\", \"THz\" or None. Raises ValueError for arrays that make no "
             "spectrum.")
        .def("__len__", [](const spectrum& s) { return s.x.size(); })
        .def("__repr__",
             [](const spectrum& s) {
                 // For example: <tracto.Spectrum "sample": 1000 points in 1/cm>; the unit part is
                 // left out when the unit is None.
                 return "<tracto.Spectrum \"" + s.name + "\": " + std::to_string(s.x.size()) + " points"
                        + (s.unit.is_none() ? std::string() : " in " + s.unit.cast<std::string>()) + ">";
             })
        .def("write", &write_spectrum, py::arg("path"), py::arg("format") = py::none(),
             "Writes the spectrum (format: a written name of tracto.formats(); None: by the extension). The "
             "values are rounded to 4-byte floats, as the program stores them. Raises WriteError.")
        .def("to_pandas", &spectrum_to_pandas,
             "A pandas DataFrame with the columns x and y (attrs: unit, comment, name). Needs pandas.");

    m.def("formats", &formats,
          "The spectrum file formats: a list of dicts with name (for format=), description, extensions, read, "
          "write, detect (recognised by content) and dialog_entry.");
    // spectrum=0 and subfile=0 are the default answers that import_options_from allows; negative
    // values raise ValueError.
    m.def("read", &read_path, py::arg("path"), py::arg("format") = py::none(), py::arg("spectrum") = 0,
          py::arg("subfile") = 0, py::arg("type") = py::none(), py::arg("angle") = py::none(),
          py::arg("column") = py::none(), py::arg("keyword") = py::none(),
          "Reads a spectrum file (str or os.PathLike) as Tracto's import does and returns a Spectrum.\n\n"
          "format: a name of tracto.formats(); None: the content decides, then the extension.\n"
          "The questions the window would ask are answered by the other arguments, or by their defaults:\n"
          "spectrum (from 1; 0: the first) for files that hold several, subfile (from 1; 0: the last) of an SPC\n"
          "file, type and angle of a WVASE32 file (None: uT and 0), column (from 1) of a table, keyword of a\n"
          "keyword-csv file. Raises ReadError when the import fails (with its messages), ValueError on a bad\n"
          "argument.");
    m.def("read_bytes", &read_data, py::arg("data"), py::arg("format") = py::none(), py::arg("spectrum") = 0,
          py::arg("subfile") = 0, py::arg("type") = py::none(), py::arg("angle") = py::none(),
          py::arg("column") = py::none(), py::arg("keyword") = py::none(),
          "read() on a file's content in memory (bytes). format: None lets the content decide, where the "
          "format can be recognised.");
    m.def("formula", &evaluate, py::arg("expr"), py::arg("x"), py::arg("y") = py::none(),
          "Evaluates Y(X,Y)=expr at every point as a formula spectrum does (read in upper case; x and y rounded "
          "to 4-byte floats, the results too: the program's values bit for bit). y: None is 0. Returns a float64 "
          "array; raises ReadError when the formula cannot be parsed.");
    m.def("digitize", &digitize, py::arg("image"), py::arg("p1") = py::none(), py::arg("p2") = py::none(),
          py::arg("p3") = py::none(),
          py::arg("curve_colour") = py::none(), py::arg("log_x") = false, py::arg("log_y") = false,
          py::arg("points") = 100, py::arg("background") = py::none(), py::arg("region") = py::none(),
          py::arg("distance") = py::none(), py::arg("digits_x") = 4, py::arg("digits_y") = 4, py::arg("page") = 1,
          py::arg("dpi") = 300.0, py::arg("auto") = false,
          "Digitizes a curve as tracto-cli digitize does; returns (x, y) float64 arrays.\n\n"
          "auto=True: no reference points; the axes are calibrated from the picture (tick marks and their\n"
          "labels) and every curve in the frame is found, as tracto-cli digitize --auto does. Returns a list\n"
          "of dicts with name (legend text or \"\"), colour (\"#rrggbb\"), style (line, dashed, markers), doubt (why the curve may be wrong, or \"\"), x, y\n"
          "(float64 arrays) and x_axis, y_axis (lin or log); raises ReadError with the reason when an axis\n"
          "cannot be calibrated. Check the result against the picture.\n\n"
          "image: a picture or PDF file (str or os.PathLike) or an array (height, width, 3 or 4) of uint8.\n"
          "p1, p2, p3: reference points (X, Y, x, y), a pixel and its real coordinates.\n"
          "curve_colour: collect pixels near this colour (\"#RRGGBB\" or (r, g, b); distance: how near, default\n"
          "100) instead of those that differ from background (default white). region: (X0, Y0, X1, Y1)\n"
          "inclusive. points: output points (averaged). log_x, log_y: logarithmic axes. digits_x, digits_y:\n"
          "decimals of the results. page, dpi: for PDF files.");

    py::module_ optics = m.def_submodule("optics", "Optical constants as dielectric functions.");
    py::class_<optical_constants>(optics, "OpticalConstants",
                                  "A dielectric function on an equidistant grid, with the quantities derived from it "
                                  "(float64 arrays).")
        .def_readonly("x", &optical_constants::x, "Grid positions in the unit.")
        .def_readonly("unit", &optical_constants::unit, "\"1/cm\", \"nm\", \"eV\", \"micron\", \"THz\", or None.")
        .def_readonly("eps1", &optical_constants::eps1, "Real part of the dielectric function.")
        .def_readonly("eps2", &optical_constants::eps2, "Imaginary part of the dielectric function.")
        .def_readonly("n", &optical_constants::n, "Refractive index.")
        .def_readonly("k", &optical_constants::k, "Extinction coefficient.")
        .def_readonly("alpha", &optical_constants::alpha, "Absorption coefficient in 1/cm.")
        .def_readonly("loss", &optical_constants::loss, "Energy loss function -Im(1/eps).")
        .def_readonly("name", &optical_constants::name, "The object's name.")
        .def_readonly("messages", &optical_constants::messages, "What the window would have shown.")
        .def("__len__", [](const optical_constants& o) { return o.x.size(); })
        .def("write", &optics_write, py::arg("path"), py::arg("format") = py::none(),
             "Writes the dielectric function: format a written name of tracto.optics.formats() or "
             "\"properties\" (CSV of every quantity); None: by the extension (.csv: properties).")
        .def("to_pandas",
             [](const optical_constants& o) {
                 // Unlike Spectrum.to_pandas, only the unit goes into attrs.
                 py::dict columns;
                 columns["x"] = o.x;
                 columns["eps1"] = o.eps1;
                 columns["eps2"] = o.eps2;
                 columns["n"] = o.n;
                 columns["k"] = o.k;
                 columns["alpha"] = o.alpha;
                 columns["loss"] = o.loss;
                 py::object frame = py::module_::import("pandas").attr("DataFrame")(columns);
                 frame.attr("attrs")["unit"] = o.unit;
                 return frame;
             },
             "A pandas DataFrame of x, eps1, eps2, n, k, alpha and loss. Needs pandas.");
    optics.def("formats", &optics_formats, "The optical-constant file formats (name, description, extensions, "
                                           "read, write).");
    optics.def("read", &optics_read, py::arg("path"), py::arg("format") = py::none(), py::arg("grid") = py::none(),
               py::arg("columns") = py::none(),
               "Reads optical constants as a dielectric function (n/k files are converted), as tracto-cli optics "
               "does. format: None: by the extension. grid: (unit, min, max, points) to interpolate onto. "
               "columns: (real, imaginary) of a standard file with three or more value columns.");
    optics.def("combine", &optics_combine, py::arg("n"), py::arg("k"), py::arg("mode") = "nk",
               py::arg("grid") = py::none(),
               "A dielectric function from two Spectrum objects, as tracto-cli combine does: mode \"nk\" takes "
               "them as n and k, \"direct\" as eps1 and eps2. grid: (unit, min, max, points); None: that of n.");

    py::module_ book = m.def_submodule("workbook", "Workbook files.");
    book.def("read", &workbook_read, py::arg("path"),
             "Reads a workbook file (.xlsx, .ods, .xls, .txt, .bin) with its formulas calculated: a dict of sheet "
             "name -> list of rows, each a list of cells (float, str, or None when empty).");
    book.def("to_pandas",
             [](const py::dict& sheets) {
                 // Each sheet's list of rows becomes one DataFrame under the same key; pandas is
                 // imported only when this is called.
                 const py::object pandas = py::module_::import("pandas");
                 py::dict out;
                 for (auto item : sheets)
                     out[item.first] = pandas.attr("DataFrame")(item.second);
                 return out;
             },
             py::arg("sheets"), "The dict of workbook.read() as a dict of pandas DataFrames. Needs pandas.");

    // "import tracto.optics" finds the submodules.
    py::module_::import("sys").attr("modules")["tracto.optics"] = optics;
    // Registering the submodules in sys.modules lets "import tracto.workbook" and "import
    // tracto.optics" succeed; pybind11 submodules are not found that way otherwise.
    py::module_::import("sys").attr("modules")["tracto.workbook"] = book;
}
