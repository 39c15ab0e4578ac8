/*
 * Loads and saves object configurations as a float generation head followed by the object's
 * sections. Loading reads the file through a temporary copy in the user's data folder, hands each
 * read to an attempt callback up to twice and then removes the copy. Saving builds the whole byte
 * stream in memory first and only then writes it atomically.
 */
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

using ui::busy_cursor;

// A name for the local copy in the user's data folder (created when missing); empty
// when there is no such folder.
QString local_copy_name()
{
    const QString data = basics::user_data_folder();
    // Without a data folder the name is empty and reading goes to the file itself.
    if (data.isEmpty())
        return QString();
    const QString folder = data + QLatin1Char('/') + basics::program_name();
    if (!QDir().mkpath(folder))
        return QString();
    return basics::random_file_name(folder);
}

QByteArray read_file(const QString& file_name, const QString& copy, bool& ok)
{
    // Reading works on a local copy, so that a file on a slow or shared drive is held open
    // only while it is copied.
    bool copied = false;
    if (!copy.isEmpty()) {
        // QFile::copy does not overwrite, so a leftover file of that name is removed first.
        QFile::remove(copy);
        copied = QFile::copy(file_name, copy);
    }
    // When copying fails, the original is read directly.
    QFile f(copied ? copy : file_name);
    ok = f.open(QIODevice::ReadOnly);
    if (!ok)
        return QByteArray();
    const QByteArray bytes = f.readAll();
    // A read error after a successful open still fails the attempt.
    ok = f.error() == QFileDevice::NoError;
    return bytes;
}

}  // namespace

bool load_configuration_bytes(nv_generic_vekta_object& object, const QByteArray& bytes)
{
    try {
        basics::byte_reader stream(bytes);
        const float head = stream.f32();
        // A NaN head rejects the bytes before any field changes.
        if (std::isnan(head))
            return false;  // no generation at all: a damaged file
        // Set before load_config, whose sections branch on the file's generation.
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

bool load_through_local_copy(const QString& file_name,
                             const std::function<bool(const QByteArray& bytes, int attempt)>& attempt)
{
    busy_cursor busy;
    const QString copy = local_copy_name();
    bool ok = false;
    // At most two attempts; the loop ends on the first success.
    for (int k = 0; k < 2 && !ok; ++k) {
        if (k > 0)
            QThread::msleep(100);
        bool read_ok = false;
        const QByteArray bytes = read_file(file_name, copy, read_ok);
        ok = read_ok && attempt(bytes, k);
    }
    // The copy is removed whether or not an attempt succeeded.
    if (!copy.isEmpty())
        QFile::remove(copy);
    return ok;
}

bool load_configuration_file(nv_generic_vekta_object& object, const QString& file_name)
{
    return load_through_local_copy(file_name, [&object](const QByteArray& bytes, int) {
        return load_configuration_bytes(object, bytes);
    });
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
    return save_stream_atomically(file_name, [&object](basics::byte_writer& w) { object.store_config(w); });
}

bool save_stream_atomically(const QString& file_name, const std::function<void(basics::byte_writer&)>& store)
{
    busy_cursor busy;
    QByteArray bytes;
    // An exception while storing returns false without a message and writes nothing, leaving the
    // target untouched.
    try {
        basics::byte_writer stream;
        stream.f32(basics::current_generation);
        store(stream);
        bytes = stream.data();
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
