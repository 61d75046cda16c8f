/*
 * Runs QtTest objects inside a throwaway user environment and provides helpers that inspect a
 * window: its visible message box, its clashing shortcuts, and a box's informative text as lines.
 */
#include "TWResultsTestSupport.h"

#include "setup/TWApplicationSetup.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMessageBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <cstdlib>

int runResultsTest(QObject& test, int argc, char** argv) {
    return runResultsTests({&test}, argc, argv);
}

// HOME, the XDG folders and the runtime folder all point into one temporary folder, and the
// session bus points at a missing socket. QT_QPA_PLATFORM is set without overwrite, so a platform
// the caller chose stays. A failed temporary folder returns 1.
int runResultsTests(std::initializer_list<QObject*> tests, int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    QByteArray root = home.path().toLocal8Bit();
    ::setenv("HOME", root.constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.constData(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/twinfind-test-bus", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    // As the application shows English: with its plural forms ("1 group", "2 groups").
    TWApplicationSetup::installTranslations(QLocale(QLocale::English));
    int failures = 0;
    // Each qExec result counts that object's failures, so the sum is the total.
    for (QObject* test : tests)
        failures += QTest::qExec(test, argc, argv);
    return failures;
}

QMessageBox* openMessageBox(QWidget* window) {
    const auto boxes = window->findChildren<QMessageBox*>();
    for (QMessageBox* box : boxes)
        if (box->isVisible())
            return box;
    return nullptr;
}

QStringList shortcutClashes(QWidget* window) {
    QMap<QString, QStringList> holders;
    QList<QAction*> actions = window->findChildren<QAction*>();
    actions += window->actions();
    QSet<QAction*> seen;
    for (QAction* action : actions) {
        // Widget-context shortcuts act only while their widget has focus, so they cannot clash.
        // The seen set skips actions found both as children and in window->actions().
        if (seen.contains(action) || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        seen.insert(action);
        for (const QKeySequence& keys : action->shortcuts())
            if (!keys.isEmpty())
                holders[keys.toString()] << action->text().remove(QLatin1Char('&'));
    }
    QStringList clashes;
    for (auto held = holders.cbegin(); held != holders.cend(); ++held)
        if (held.value().size() > 1)
            clashes << held.key() + QStringLiteral(": ") + held.value().join(QStringLiteral(", "));
    return clashes;
}

QStringList informativeLines(QMessageBox* box) {
    QTextDocument document;
    document.setHtml(box->informativeText());
    // Turns rich text into plain text; line breaks become newlines and empty lines are dropped.
    return document.toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
