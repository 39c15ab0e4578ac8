#pragma once
// Names of the program's own files and folders, temporary files.

#include <QString>

#include <random>

namespace basics {

QString program_name();
QString program_folder_file(const QString& name);
QString program_folder_file_short(const QString& name);
QString user_data_folder();
QString user_data_file(const QString& name);
// A new empty file "vko..." in the temporary folder; empty name (and a message) on failure.
QString temp_file_name();
// folder + separator + three random numbers + ".tmp"; nothing is created.
QString random_file_name(const QString& folder);

// The program's pseudo-random generator, one per thread.
std::mt19937& program_random();

}  // namespace basics
