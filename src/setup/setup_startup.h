#pragma once
// Program start of the setup program, before its main page appears.

#include <QString>

namespace setup {

// The application title once the agreement is accepted.
QString setup_application_title();

// Creates the program's folder in the user data folder (named after the program) with
// its subfolders "downloads" and "uploads", then reads the settings files and adds
// Instalo's texts to the language table.
void program_start();

// The agreement page closed: true when its box was checked; otherwise the refusal
// message is shown and the program is to end.
bool agreement_accepted(bool box_checked);

}  // namespace setup
