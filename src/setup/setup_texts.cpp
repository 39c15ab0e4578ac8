/*
 * Holds Instalo's texts as a fixed table of rows (nickname, English, German), copies them into the
 * program-wide language table at start, and looks them up by nickname. add_setup_words is meant to
 * run before word is used, so that the table already holds the rows that word asks for. word only
 * recognises nicknames listed in the table here and returns any other nickname unchanged.
 */
#include "setup/setup_texts.h"

#include "basics/language.h"

namespace setup {

namespace {
// One row of the table; words keeps these rows in source order, grouped by the flow that shows
// them.
struct setup_word {
    // The key used in the language table; it is read as Latin-1, so it must stay plain ASCII-like
    // text.
    const char* nickname;
    // Read as UTF-8, like german. A %1, %2 or %3 marker in one language must appear in the other
    // as well, since both texts receive the same values.
    const char* english;
    // Read as UTF-8, so the umlauts must stay UTF-8 encoded in this source.
    const char* german;
};

// "\n\r" is the line break of these texts: line feed, then carriage return.
const setup_word words[] = {
    // Copy files
    {"setup.started", "Setup started at ", "Installation gestartet: "},
    {"setup.copying appdata", "Copying files to Windows application data folder",
     "Dateien werden in den Windows-Ordner appdata kopiert."},
    {"setup.copying finished", "Copying finished.", "Kopieren beendet."},
    {"setup.windows copied", "All required files copied to Windows directory!",
     "Benötigte Dateien wurden ins Windows-Verzeichnis kopiert!"},
    {"setup.windows failed", "!!! Warning: Copy action to Windows directory failed!!!",
     "!!! Warnung: Kopierversuch ins Windows-Verzeichnis misslungen!!!"},
    {"setup.windows missing",
     "Cannot locate your Windows directory! Please specify yourself in the following dialog.",
     "Das Windows-Verzeichnis wurde nicht gefunden (Gesucht wurde nach c:\\windows und c:\\winnt)!\n\r"
     "Bitte lokalisieren Sie es selbst in dem folgenden Dialog!"},
    {"setup.windows dialog", "Select your Windows directory", "Wählen Sie Ihr Windows-Verzeichnis"},
    {"setup.select folder",
     "Select or create a new folder for the application. The program folder name \"%1\" will be added "
     "automatically.\n\r\n\rExample: If you select \"c:\\program files\" the final folder will be "
     "\"c:\\program files\\%1\".",
     "Bitte wählen oder erzeugen Sie ein Verzeichnis für die Anwendung. Der Verzeichnisname \"%1\" wird vom "
     "Setup-Programm automatisch hinzugefügt werden.\n\r\n\rBeispiel: Wenn Sie \"c:\\programme\"  auswählen, "
     "wird das Programmverzeichnis \"c:\\programme\\%1\" sein."},
    {"setup.copying from", "Copying files from", "Kopiere Dateien von"},
    {"setup.to", "to", "nach"},
    // File update
    {"setup.update appdata", "Copying files to Windows application data folder",
     "Dateien werden in den Windows-Ordner application data kopiert."},
    {"setup.update copying", "Copying files from %1 to %2 ...", "Kopiere Dateien von %1 nach %2 ..."},
    {"setup.update finished", "File copy finished!", "Kopieren der Dateien beendet!"},
    // Registration
    {"setup.registration", "Registration of components ...", "Registrieren von Komponenten ..."},
    {"setup.register caption", "Register file extensions ...", "Dateityp registrieren ..."},
    {"setup.register question", "Register file extension %1 (%2, %3)?", "Dateityp %1 (%2, %3) registrieren?"},
    {"setup.ole server", "Register OLE server: ", "Registriere OLE server: "},
    {"setup.no activex", "There are no ActiveX components to register!",
     "Keine ActiveX-Komponenten brauchten registriert zu werden!"},
    {"setup.registration finished", "Registration of components finished",
     "Registrierung von Komponenten beendet!"},
    // Shortcuts
    {"setup.confirm", "Confirm", "Bestätigen"},
    {"setup.shortcut caption", "Desktop shortcut", "Desktop-Symbol"},
    {"setup.no programs", "There are no objects requiring desktop shortcuts!",
     "Es wurden keine Objekte gefunden, die ein Desktop-Symbol benötigen!"},
    {"setup.program question", "Create a desktop shortcut for program %1?",
     "Desktop-Symbol für das Programm %1 erzeugen?"},
    {"setup.program prompt", "Enter the name of the desktop shortcut: ",
     "Bitte geben Sie einen Namen für das Desktop-Objekt an: "},
    {"setup.programs finished", "Creation of program shortcuts finished", "Erzeugen von Desktop-Symbolen beendet."},
    {"setup.no helps", "There are no objects requiring shortcuts!",
     "Keine Hilfedateien gefunden, für die ein Desktop-Symbol benötigt wird!"},
    {"setup.help question", "Create a desktop shortcut for the helpfile %1?",
     "Soll ein Desktop-Symbol für die Hilfedatei %1 erzeugt werden?"},
    {"setup.help prompt", "Enter the name of the desktop shortcut: ",
     "Geben Sie einen Namen für das neue Desktop-Symbol an: "},
    {"setup.helps finished", "Creation of help shortcuts finished",
     "Erzeugen von Desktop-Symbolen für Hilfedateien beendet."},
    {"setup.shortcut failed", "The desktop shortcut could not be created: ",
     "Das Desktop-Symbol konnte nicht erzeugt werden: "},
};
}  // namespace

// Rows whose nickname the table already has are left unchanged. A second call therefore adds
// nothing, and a row added earlier under the same nickname keeps its own texts. For example,
// "setup.to" is added as ("setup.to", "to", "nach") only when the table has no "setup.to" yet.
void add_setup_words()
{
    // The table is asked for again after create_language_table, because it only exists once that
    // call has run.
    if (!basics::sprachen())
        basics::create_language_table();
    basics::language_table* t = basics::sprachen();
    // find_word below zero means the nickname is not in the table yet.
    for (const setup_word& w : words)
        if (t->find_word(QString::fromLatin1(w.nickname)) < 0)
            t->add_row({QString::fromLatin1(w.nickname), QString::fromUtf8(w.english), QString::fromUtf8(w.german)});
}

// Searches words linearly with qstrcmp. A nickname found there goes to basics::caption together
// with its English text.
QString word(const char* nickname)
{
    for (const setup_word& w : words)
        if (qstrcmp(w.nickname, nickname) == 0)
            return basics::caption(QString::fromLatin1(nickname), QString::fromUtf8(w.english));
    // An unknown nickname comes back as itself: word("setup.nothing") gives "setup.nothing". A
    // mistyped nickname therefore shows up in the page's text.
    return QString::fromLatin1(nickname);
}

}  // namespace setup
