#include "TWResultsTestSupport.h"

#include "setup/TWApplicationSetup.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <cstdlib>

int runResultsTest(QObject& test, int argc, char** argv) {
    return runResultsTests({&test}, argc, argv);
}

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

QStringList informativeLines(QMessageBox* box) {
    QTextDocument document;
    document.setHtml(box->informativeText());
    return document.toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
