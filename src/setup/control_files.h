#pragma once
// The control files in the folder init_setup beside the setup program.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace setup {

// Reads a control file as lines: UTF-8 when the bytes are valid UTF-8 (a byte-order mark
// is dropped), else Windows-1252; CR LF or LF line ends. False when the file is missing,
// unreadable or implausibly large.
bool read_control_lines(const QString& path, QStringList& lines);
QStringList control_lines(QByteArray bytes);

// One group of six lines of extensions.txt.
struct extension_group {
    QString extension;     // line 1, with its point
    QString type_name;     // line 2
    QString description;   // line 3
    QString program;       // line 4, relative to the registration folder
    QString arguments;     // line 5
    QString icon_text;     // line 6
    bool icon_valid = false;
    int icon_index = 0;
};
// Complete groups only; lines after the last complete group are ignored.
QList<extension_group> extension_groups(const QStringList& lines);

}  // namespace setup
