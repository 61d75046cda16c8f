/*
 * Checks the translation catalogues against the current sources and the loaded windows.
 * extractMessages runs lupdate into a temporary folder and parses the resulting .ts XML into
 * Message records. The first two slots look each record up in the German and English catalogues
 * and compare placeholders through placeholders(). The others install a locale through
 * TWApplicationSetup, build a TWMainWindowController and inspect its views, Qt's own texts and
 * mnemonic letters. cleanup runs after every slot and removes the translators parented to the
 * application, so a locale one slot installs does not reach the next.
 */
#include "TWSetupTestMain.h"
#include "TWSetupTestSupport.h"
#include "setup/TWAdvancedViewController.h"
#include "setup/TWApplicationSetup.h"
#include "setup/TWMainWindowController.h"
#include "setup/TWStandardViewController.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// One text as the .ts file lists it; numerus is set when its message element carries
// numerus="yes", and those texts are looked up with a count.
struct Message {
    QString context;
    QString source;
    QString comment; // the disambiguation
    bool numerus = false;
};

// Every translatable text of the application's windows, as lupdate finds it in the sources
// now, whatever the catalogue in the repository already holds.
QList<Message> extractMessages(const QString& folder) {
    // Written inside the caller's temporary folder, so it goes when that folder is destroyed.
    QString extracted = folder + QStringLiteral("/extracted_de.ts");
    QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-locations"),
                          QStringLiteral("none"), QStringLiteral("-I"),
                          QStringLiteral(TWINFIND_SOURCE_DIR)};
    // The folders come as one '|'-separated list and are passed as separate arguments, one per
    // folder.
    arguments << QStringLiteral(TWINFIND_TRANSLATION_FOLDERS).split(QLatin1Char('|'));
    arguments << QStringLiteral("-ts") << extracted;
    QProcess lupdate;
    lupdate.start(QStringLiteral(TWINFIND_LUPDATE), arguments);
    // Up to two minutes. A timeout or a non-zero exit stops the whole test program through qFatal
    // rather than failing one slot.
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0)
        qFatal("lupdate failed: %s", lupdate.readAllStandardError().constData());

    QFile file(extracted);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("lupdate wrote nothing");
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    // A name element sets the context for every message after it. A message element starts a fresh
    // record. source and comment fill that record, and the record is kept when its translation
    // element starts, so only what was read before that element counts.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Resetting source and comment here keeps a message without a disambiguation from
            // inheriting the previous message's.
            message =
                Message{context,
                        {},
                        {},
                        xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes")};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            messages << message;
        }
    }
    return messages;
}

// The arguments a text takes: Qt's numbered markers in any order, the core's printf-style
// conversions (its status formats) in their order.
QStringList placeholders(const QString& text) {
    // Matches %1, %L2, %n and %Ln. They are sorted, so a translation may reorder them: "%2 of %1"
    // and "%1 von %2" both give [%1, %2].
    static const QRegularExpression numbered(QStringLiteral("%(L?[0-9]+|L?n)"));
    static const QRegularExpression conversion(
        QStringLiteral("%(?:hh|h|ll|l|q|z|j|t)?[diouxXeEfgGcsp@]"));
    QStringList found;
    for (const QRegularExpressionMatch& match : numbered.globalMatch(text))
        found << match.captured();
    found.sort();
    for (const QRegularExpressionMatch& match : conversion.globalMatch(text))
        found << match.captured();
    return found;
}

// Only translators that are children of the application object are found, removed and deleted.
// Each is removed before it is deleted so the application never holds a dangling pointer.
void removeInstalledTranslators() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

class TWTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { removeInstalledTranslators(); }
    void everyTextHasAGermanTranslationWithTheSamePlaceholders();
    void everyCountingTextHasEnglishPluralForms();
    void germanLocaleLoadsTheCatalogue();
    void germanMnemonicsAreClaimedOnceInEachView();
    void englishGetsItsPluralFormsAlone();
};

void TWTranslationsTest::everyTextHasAGermanTranslationWithTheSamePlaceholders() {
    QTemporaryDir folder;
    QList<Message> messages = extractMessages(folder.path());
    // The extraction saw the views, not an empty folder list.
    QVERIFY(messages.size() > 50);
    QVERIFY(std::any_of(messages.begin(), messages.end(), [](const Message& m) {
        return m.source == QLatin1String("Toggle advanced/standard mode");
    }));

    QTranslator german;
    QVERIFY(german.load(QStringLiteral(":/twinfind/translations/twinfind_de.qm")));
    QStringList missing, mismatched;
    for (const Message& m : messages) {
        QByteArray context = m.context.toUtf8(), source = m.source.toUtf8(),
                   comment = m.comment.toUtf8();
        // A counting text is asked with n = 2 for its plural form, a plain text with -1. An empty
        // disambiguation is passed as null so it matches messages that have none.
        QString translation = german.translate(context.constData(), source.constData(),
                                               m.comment.isEmpty() ? nullptr : comment.constData(),
                                               m.numerus ? 2 : -1);
        QString where = m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
        QString singular =
            m.numerus ? german.translate(context.constData(), source.constData(),
                                         m.comment.isEmpty() ? nullptr : comment.constData(), 1)
                      : translation;
        // A counting text needs both forms. Placeholders are compared only on the form looked up
        // with n = 2.
        if (translation.isEmpty() || singular.isEmpty())
            missing << where;
        else if (placeholders(translation) != placeholders(m.source))
            mismatched << where + QStringLiteral(" -> \"") + translation + QLatin1Char('"');
    }
    // Run the update_translations target and complete translations/twinfind_de.ts.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("Not translated:\n  ") +
                                           missing.join(QStringLiteral("\n  "))));
    QVERIFY2(mismatched.isEmpty(), qPrintable(QStringLiteral("Placeholders differ:\n  ") +
                                              mismatched.join(QStringLiteral("\n  "))));
}

// A text that counts something says "%n file(s)" in the code; English shows "1 file" and
// "2 files" from its catalogue of plural forms.
void TWTranslationsTest::everyCountingTextHasEnglishPluralForms() {
    QTemporaryDir folder;
    QList<Message> messages = extractMessages(folder.path());
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/twinfind/translations/twinfind_en.qm")));
    QStringList missing;
    int counting = 0;
    for (const Message& m : messages) {
        if (!m.numerus)
            continue;
        ++counting;
        QByteArray context = m.context.toUtf8(), source = m.source.toUtf8();
        QString one = english.translate(context.constData(), source.constData(), nullptr, 1);
        QString two = english.translate(context.constData(), source.constData(), nullptr, 2);
        // A counting text fails when either form is empty, both forms are equal, either still says
        // "(s)", or either form's placeholders differ from the source. For example "1 file" and "2
        // files" pass, but "%n file(s)" for both fails.
        if (one.isEmpty() || two.isEmpty() || one == two || one.contains(QLatin1String("(s)")) ||
            two.contains(QLatin1String("(s)")) || placeholders(one) != placeholders(m.source) ||
            placeholders(two) != placeholders(m.source))
            missing << m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
    }
    // Guards against the loop passing because no counting text was extracted.
    QVERIFY(counting >= 4);
    // Run the update_translations target and complete translations/twinfind_en.ts.
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("No English plural forms:\n  ") +
                                           missing.join(QStringLiteral("\n  "))));
}

void TWTranslationsTest::germanLocaleLoadsTheCatalogue() {
    // Returns true here, as a German catalogue was loaded. The main window is built afterwards so
    // its views are translated as they load.
    QVERIFY(TWApplicationSetup::installTranslations(QLocale(QLocale::German, QLocale::Germany)));
    TWRecordingLauncher launcher;
    TWMainWindowController window(launcher);
    QString toggle = window.advancedMenuItem()->text();
    QVERIFY(!toggle.isEmpty());
    QVERIFY(toggle != QLatin1String("Toggle advanced/standard mode"));
    // The views were translated as they were loaded.
    auto* start =
        control<QAbstractButton>(window.advancedViewController()->view(), "startSearchButton");
    QVERIFY(start->text() != QLatin1String("&Find Duplicates"));
    // Qt's own texts too (qt6-translations-l10n): buttons and key names.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The key name, too, comes through the installed translations.
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_O).toString(QKeySequence::NativeText),
             QStringLiteral("Strg+O"));
}

// A translation picks its own letters: they must not meet in a view either.
void TWTranslationsTest::germanMnemonicsAreClaimedOnceInEachView() {
    QVERIFY(TWApplicationSetup::installTranslations(QLocale(QLocale::German, QLocale::Germany)));
    TWRecordingLauncher launcher;
    TWMainWindowController window(launcher);
    QWidget* views[] = {window.standardViewController()->view(),
                        window.advancedViewController()->view()};
    for (QWidget* view : views)
        QCOMPARE(mnemonicClashes(window.mainWindow(), view), QStringList());
    // The translated text keeps its mnemonic marker, so the letter checked for clashes above is
    // the one the user sees.
    QCOMPARE(
        control<QAbstractButton>(window.standardViewController()->view(), "startFoldersAddButton")
            ->text(),
        QStringLiteral("Hin&zufügen…"));
}

void TWTranslationsTest::englishGetsItsPluralFormsAlone() {
    const char* question =
        "The selection holds every copy of %n group(s). Move them all to the Trash?";
    for (QLocale::Language language : {QLocale::English, QLocale::Japanese}) {
        // English and Japanese get false from installTranslations, yet exactly one translator is
        // installed: the one that supplies the English plural forms.
        QVERIFY(!TWApplicationSetup::installTranslations(QLocale(language)));
        QCOMPARE(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
        QCOMPARE(QCoreApplication::translate("TWTrashCommand", question, nullptr, 1),
                 QStringLiteral("The selection holds every copy of 1 group. Move them all to "
                                "the Trash?"));
        QCOMPARE(QCoreApplication::translate("TWTrashCommand", question, nullptr, 2),
                 QStringLiteral("The selection holds every copy of 2 groups. Move them all to "
                                "the Trash?"));
        // Texts that count nothing stay as the code has them.
        QCOMPARE(QCoreApplication::translate("TWResultsWindowController", "Move to Trash"),
                 QStringLiteral("Move to Trash"));
        // Done inside the loop because cleanup runs only after the whole slot; otherwise the
        // second language would find two translators.
        removeInstalledTranslators();
    }
}

// Expands to main: fresh home and configuration folders, the application with its identity, then
// every private slot of the test object.
TW_SETUP_TEST_MAIN(TWTranslationsTest)
#include "TWTranslationsTest.moc"
