#include "objects/configuration.h"

#include "basics/text_file.h"
#include "basics/byte_stream.h"
#include "basics/file_names.h"
#include "basics/generation.h"
#include "objects/nv_generic_vekta_object.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <cmath>
#include <exception>

namespace objects {

namespace {

// Busy cursor for the lifetime of a scope.
class busy_cursor {
public:
    busy_cursor() { ui::services().set_busy(true); }
    ~busy_cursor() { ui::services().set_busy(false); }
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;
};

// A name for the local copy in the user's data folder (created when missing); empty
// when there is no such folder.
QString local_copy_name()
{
    const QString data = basics::user_data_folder();
    if (data.isEmpty())
        return QString();
    const QString folder = data + QLatin1Char('/') + basics::program_name();
    if (!QDir().mkpath(folder))
        return QString();
    return basics::random_file_name(folder);
}

bool load_attempt(nv_generic_vekta_object& object, const QString& file_name, const QString& copy)
{
    // Reading works on a local copy, so that a file on a slow or shared drive is held open
    // only while it is copied.
    bool copied = false;
    if (!copy.isEmpty()) {
        QFile::remove(copy);
        copied = QFile::copy(file_name, copy);
    }
    QFile f(copied ? copy : file_name);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    const bool read_ok = f.error() == QFileDevice::NoError;
    f.close();
    return read_ok && load_configuration_bytes(object, bytes);
}

}  // namespace

bool load_configuration_bytes(nv_generic_vekta_object& object, const QByteArray& bytes)
{
    try {
        basics::byte_reader stream(bytes);
        const float head = stream.f32();
        if (std::isnan(head))
            return false;  // no generation at all: a damaged file
        basics::file_generation = head;
        if (basics::file_generation > basics::program_generation) {
            ui::show_message(QStringLiteral("Error: Object version in file younger than program version!"));
            return false;
        }
        object.load_config(stream);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool load_configuration_file(nv_generic_vekta_object& object, const QString& file_name)
{
    busy_cursor busy;
    const QString copy = local_copy_name();
    bool ok = load_attempt(object, file_name, copy);
    if (!ok) {
        QThread::msleep(100);
        ok = load_attempt(object, file_name, copy);
    }
    if (!copy.isEmpty())
        QFile::remove(copy);
    return ok;
}

QByteArray configuration_bytes(nv_generic_vekta_object& object)
{
    basics::byte_writer stream;
    stream.f32(basics::current_generation);
    object.store_config(stream);
    return stream.data();
}

bool save_configuration_file(nv_generic_vekta_object& object, const QString& file_name)
{
    busy_cursor busy;
    QByteArray bytes;
    try {
        bytes = configuration_bytes(object);
    } catch (const std::exception&) {
        return false;
    }
    if (!basics::write_file_atomically(file_name, bytes)) {
        ui::show_message(QStringLiteral("Error - file not created!"));
        return false;
    }
    return true;
}

}  // namespace objects
