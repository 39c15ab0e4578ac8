#pragma once
// The spectrum file formats, one descriptor row each. The import dispatcher
// (nv_generic_y_field::import_file), the spectrum window's import and export filters,
// tracto-cli's format names, extension map, content detection and "formats" list, and
// the fuzz targets are all made from this table.
//
// Adding a format (one file, one row):
//  1. Create src/spectra/formats/<name>_format.cpp (add it to src/spectra/CMakeLists.txt
//     if it is new). In it:
//     - the reader: import_data read_<name>(QByteArrayView bytes, const import_options&,
//       import_questions&) — works on the bytes only, fills import_data (points, x_min,
//       x_max, unit, values, comment, axis texts, messages, status) and asks what it
//       must through the import_questions it is given; format_helpers.h has the shared
//       pieces (lines, numbers, resampling, descending files, questions with retries);
//     - a content check bool looks_like_<name>(QByteArrayView head) where the format has
//       a reliable signature (else leave it null; it must not claim other formats' files);
//     - the row: const spectrum_format& <name>_format() returning a static descriptor;
//     - the specified import_* operation of nv_generic_y_field as a thin forward:
//       return import_from_file(*this, <name>_format(), file_name, {options...});
//  2. List <name>_format() in spectrum_formats() (spectrum_format_registry.cpp), dialog
//     rows in the order of the import dialog, the others behind them. A new format for
//     the dialog takes dialog_index = appended_dialog_entry and is appended at the end of
//     the table: its entry follows the specified ones, and "All spectrum files" stays last.
// The CLI name is the row's cli_name; its fuzz target is spectra_<cli name with "-"
// turned into "_">_fuzz (fuzz/spectra.cmake lists the readable names), seeded from
// fuzz/corpus/spectra_<same>/.

#include "spectra/formats/spectrum_format.h"

#include <QString>

#include <span>

namespace spectra {

// Every row: the import dialog's rows in dialog order first, then the others.
std::span<const spectrum_format* const> spectrum_formats();

// The row of a 1-based import dialog entry (the specified entries, then the appended
// rows in table order); null for any other index.
const spectrum_format* format_by_dialog_index(int index);
// A row's 1-based import dialog entry; 0 when it is not in the dialog.
int dialog_index_of(const spectrum_format& format);
// The dialog's last entry, after every row: "All spectrum files", whose format the
// dispatcher takes from the file (format_for_file).
int all_files_dialog_index();
inline const QString all_files_caption = QStringLiteral("All spectrum files");
// Its pattern: the extensions of every readable row.
QString all_files_pattern();
// The row of a 1-based export dialog entry; null for any other index.
const spectrum_format* format_by_export_index(int index);
// By tracto-cli name (exact); null when none.
const spectrum_format* format_by_cli_name(const QString& name);
// By the file name's extension (any case); null when no row lists it.
const spectrum_format* format_by_extension(const QString& file_name);
// The first readable row whose content check claims these first bytes; null when none.
const spectrum_format* format_by_content(QByteArrayView head);
// A file's row: by its first bytes, else by its extension; null when neither names one.
const spectrum_format* format_for_file(const QString& file_name);

// The dialogs' filters in the designed "caption|pattern|..." form.
QString import_dialog_filter();
QString export_dialog_filter();

// The fuzz target's name part of a row: its CLI name with "-" as "_".
QString fuzz_name(const spectrum_format& format);

}  // namespace spectra
