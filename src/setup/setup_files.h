#pragma once
// File-system operations of the setup program: folder copies, the files missing in a
// folder, the standard folders, folder choice, parent folder and time stamp.

#include "platform/platform.h"

#include <QString>

namespace setup {

using copy_progress = platform::platform_services::copy_progress;

// Copies the folder source into destination (it arrives as destination/<its name>),
// with the progress display and the questions before creating the destination and
// before replacing files. True when the copy succeeded.
bool shell_copy_folder(const QString& source, const QString& destination);
// Copies the files of source_folder matching mask ("*.*" is every file) that the
// destination folder lacks; existing files are never touched. False when the source
// cannot be listed or a copy failed.
bool copy_missing_files(const QString& source_folder, const QString& destination_folder, const QString& mask);

QString program_files_folder();
QString windows_folder();  // empty when there is none
QString user_data_folder();
bool ensure_folder(const QString& path);
// Removes characters from the end up to and including the last "/" or "\".
QString parent_folder(const QString& path);
// Short date, two blanks, long time (regional settings).
QString time_stamp();
// The folder dialog; empty text when cancelled. The new-folder button is always offered
// by the dialogs of this platform.
QString select_folder(const QString& title, const QString& start_folder, bool new_folder_button);

// True for an existing folder (never for an empty path).
bool folder_exists(const QString& path);
// path with one trailing separator.
QString with_separator(const QString& path);
// path without trailing separators ("/" stays "/").
QString without_separator(const QString& path);

// The progress display of folder copies (the windowed program installs its window);
// returns the previous one.
copy_progress* install_copy_progress(copy_progress* p);

}  // namespace setup
