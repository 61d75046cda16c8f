/*
 * Starts a private dbus-daemon, points the session bus at it, and checks which way TWRevealService
 * reveals a path. With no one owning the FileManager1 name it falls back to opening the containing
 * folder. Once a fake file manager registers that name, the service calls the fake's ShowItems
 * instead. The fallbacks given to setFallbacks record every URL they open, and revealFinished
 * reports false for the fallback and true for the file manager.
 */
#include "TWResultsTestSupport.h"
#include "results/TWRevealService.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Stands in for a file manager on a private session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Every URI list passed to ShowItems, appended in call order, so the test can compare what
    // arrived over the bus.
    QStringList shown;
public slots:
    // Exported as a D-Bus method through ExportAllSlots; the second argument is accepted and
    // ignored.
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

class TWRevealServiceTest : public QObject {
    Q_OBJECT

private slots:
    void showItemsReachesTheFileManagerOverTheSessionBus() {
        QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Without the daemon binary no private bus can be made, so the test is skipped instead of
        // using the existing session bus.
        if (daemonProgram.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QProcess daemon;
        daemon.start(daemonProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                     QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForStarted());
        // --print-address=1 makes the daemon write its bus address to standard output, so a
        // readable line means the bus is up.
        QVERIFY(daemon.waitForReadyRead(5000));
        QByteArray address = daemon.readLine().trimmed();
        // Before anything in this process has asked for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        TWRevealService reveal;
        QList<QUrl> opened;
        // The first fallback records the URL and reports success; the second fallback does
        // nothing.
        reveal.setFallbacks(
            [&](const QUrl& url) {
                opened << url;
                return true;
            },
            [] {});
        QSignalSpy finished(&reveal, &TWRevealService::revealFinished);

        // No file manager on the bus yet: the containing folder is opened instead.
        reveal.revealPath("/tmp/caf\xe9/photo.jpg");
        // The reveal answers asynchronously, so QTRY_COMPARE runs the event loop until the signal
        // has arrived.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        QCOMPARE(opened.size(), 1);

        QDBusConnection fileManagerBus =
            QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("fm"));
        QVERIFY(fileManagerBus.isConnected());
        FakeFileManager fileManager;
        QVERIFY(fileManagerBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                              &fileManager, QDBusConnection::ExportAllSlots));
        QVERIFY(fileManagerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        reveal.revealPath("/tmp/caf\xe9/photo.jpg");
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(finished[1][0].toBool(), true);
        QCOMPARE(fileManager.shown, QStringList{QStringLiteral("file:///tmp/caf%E9/photo.jpg")});
        // Still one: the second reveal reached the file manager and did not fall back.
        QCOMPARE(opened.size(), 1);

        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
        daemon.kill();
        daemon.waitForFinished();
    }
};

int main(int argc, char** argv) {
    TWRevealServiceTest test;
    return runResultsTest(test, argc, argv);
}

#include "TWRevealServiceTest.moc"
