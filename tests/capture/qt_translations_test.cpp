// Qt's own buttons follow the program's language.
#include "platform/ui/qt_ui_services.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QtTest>

class qt_translations_test : public QObject {
    Q_OBJECT

    static QString cancel_text()
    {
        // A new button box is built on each call, so its Cancel text reflects the translator
        // installed at that moment; '&' is stripped to drop the mnemonic.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
    }

private slots:
    void german_and_back()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's German translations are not installed (qt6-translations-l10n)");
        QCOMPARE(cancel_text(), QString("Cancel"));
        QVERIFY(ui::use_qt_translations("de"));
        QCOMPARE(cancel_text(), QString("Abbrechen"));
        // Calling again with the same language must not stack a second translator.
        QVERIFY(ui::use_qt_translations("de"));  // again: still one translator
        QCOMPARE(cancel_text(), QString("Abbrechen"));
        QVERIFY(ui::use_qt_translations("en"));
        QCOMPARE(cancel_text(), QString("Cancel"));
    }
    void unknown_language_stays_english()
    {
        // An unknown language returns false and leaves the English texts unchanged.
        QVERIFY(!ui::use_qt_translations("xx"));
        QCOMPARE(cancel_text(), QString("Cancel"));
    }
};

QTEST_MAIN(qt_translations_test)
#include "qt_translations_test.moc"
