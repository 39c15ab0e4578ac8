#pragma once
// Configuration files of objects: a 4-byte generation head, then the object's sections
// from the core down to its own class (store_config / load_config).

#include "basics/byte_stream.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace objects {

class nv_generic_vekta_object;

// Loads the object from the file: through a copy in the user's data folder, with one
// more attempt 100 ms after a failed one. False when neither attempt succeeded; a file
// that cannot be opened or read shows no message.
bool load_configuration_file(nv_generic_vekta_object& object, const QString& file_name);

// One attempt on the bytes of a configuration file: reads the head into file_generation
// and refuses a generation younger than the program's (with a message); then the
// object's sections. False when the bytes end early or hold an impossible size; fields
// read before the damage keep their new values.
bool load_configuration_bytes(nv_generic_vekta_object& object, const QByteArray& bytes);

// The bytes of the object's configuration: current_generation, then its sections.
QByteArray configuration_bytes(nv_generic_vekta_object& object);

// Writes the configuration to a temporary file in the target's folder and renames it
// over the target, so that a failed save leaves the previous file as it was. False
// (after "Error - file not created!" when the file could not be written) on failure.
bool save_configuration_file(nv_generic_vekta_object& object, const QString& file_name);

// The file procedures behind both object kinds (data objects and full object windows),
// with the busy cursor:
// - reads file_name through a copy in the user's data folder and calls attempt with its
//   bytes and the attempt number (0, then 1 once more 100 ms after a failed attempt);
bool load_through_local_copy(const QString& file_name,
                             const std::function<bool(const QByteArray& bytes, int attempt)>& attempt);
// - writes current_generation and what store writes to a temporary file in the target's
//   folder and renames it over the target; "Error - file not created!" when that fails.
bool save_stream_atomically(const QString& file_name, const std::function<void(basics::byte_writer&)>& store);

}  // namespace objects
