// The backup entries of the settings drawer in the real application: export
// through the save dialog, import with its confirmation and refusals, and
// the Markdown export with its "Exporting" dialog.
#include "support/AppHarness.h"

#include "app/backup/RestoreListener.h"
#include "app/shell/GlobalState.h"
#include "app/shell/UiMessages.h"
#include "core/services/DatabaseService.h"
#include "core/services/PlatformFiles.h"
#include "core/services/ShareReception.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppBackup : public QObject {
    Q_OBJECT

    AppHarness m_app;
    QTemporaryDir m_files;

    // nullptr after a failure.
    QObject* controller() {
        QQuickItem* dialogs = m_app.findItem(QStringLiteral("backupDialogs"));
        return dialogs ? dialogs->property("backup").value<QObject*>() : nullptr;
    }

    // A popup on its way out still takes the clicks meant for the window.
    bool anyPopupVisible() {
        for (const char* name : {"settingsDrawer", "exportBackupDialog", "importBackupDialog",
                                 "exportMarkdownDialog", "simpleDialog", "exportingDialog"}) {
            if (popupVisible(name))
                return true;
        }
        return false;
    }

    // Opens the drawer and chooses an entry, as a user would.
    void choose(const char* entry) {
        QTRY_VERIFY(!anyPopupVisible());
        m_app.click(m_app.findItem(QStringLiteral("drawerButton")));
        QObject* drawer = m_app.settingsDrawer();
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->property("opened").toBool());
        QQuickItem* item = m_app.findItem(QString::fromLatin1(entry));
        QVERIFY(item);
        m_app.click(item);
    }
    // Shown and done with its enter transition, so a click lands where aimed.
    bool popupOpened(const char* name) const {
        QObject* popup = m_app.window()->findChild<QObject*>(QString::fromLatin1(name));
        return popup && popup->property("opened").toBool();
    }
    bool popupVisible(const char* name) const {
        QObject* popup = m_app.window()->findChild<QObject*>(QString::fromLatin1(name));
        return popup && popup->property("visible").toBool();
    }
    QObject* popup(const char* name) {
        return m_app.window()->findChild<QObject*>(QString::fromLatin1(name));
    }
    void typeInto(const char* field, const QString& text) {
        QQuickItem* item = m_app.findItem(QString::fromLatin1(field));
        QVERIFY(item);
        item->setProperty("text", text);
    }
    void pick(const QString& path) {
        choose("importBackupEntry");
        QTRY_VERIFY(popupOpened("importBackupDialog"));
        typeInto("pickerPath", path);
        m_app.click(m_app.findItem(QStringLiteral("pickerOk")));
    }
    static void quiet() {
        UiMessages& messages = UiMessages::instance();
        if (messages.dialogOpen())
            messages.closeDialog();
    }
    QStringList scratchLeft() {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        return QDir(cache).entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_app.start());
        m_app.resize(600);
        m_app.createCards({{"One", "first"}, {"Two", "second"}, {"Three", "third"}});
        QVERIFY(m_app.waitForCardCount(3));
    }

    void exportWritesTheSuggestedFileWhereChosen() {
        choose("exportBackupEntry");
        QTRY_VERIFY(popupOpened("exportBackupDialog"));
        QQuickItem* field = m_app.findItem(QStringLiteral("savePathField"));
        QVERIFY(field);
        QVERIFY(field->property("text").toString().contains(
            QRegularExpression(QStringLiteral("/lumidex_\\d{12}\\.db$"))));
        const QString target = m_files.filePath(QStringLiteral("mine.db"));
        typeInto("savePathField", target);
        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("saveOk")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(DatabaseService::testValidDatabaseFile(target));
        QVERIFY(!UiMessages::instance().toastVisible());
        QCOMPARE(scratchLeft(), QStringList());
    }

    void cancelledPickShowsNothing() {
        choose("importBackupEntry");
        QTRY_VERIFY(popupOpened("importBackupDialog"));
        m_app.click(m_app.findItem(QStringLiteral("pickerCancel")));
        QTRY_VERIFY(!popupVisible("importBackupDialog"));
        QTest::qWait(300);
        QVERIFY(!UiMessages::instance().toastVisible());
        QVERIFY(!UiMessages::instance().notificationVisible());
        QVERIFY(!UiMessages::instance().dialogOpen());
    }

    void refusedFilesAreReportedAndChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("error");
        QTest::newRow("text file")
            << QByteArray("just text") << QStringLiteral("Not valid backup file of lumidex")
            << QString();
        QTest::newRow("missing file")
            << QByteArray() << QString() << QStringLiteral("Cannot read the backup file");
    }
    void refusedFilesAreReportedAndChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, notification);
        QFETCH(QString, error);
        const QString path =
            m_files.filePath(QStringLiteral("candidate-%1.db").arg(QTest::currentDataTag()));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        UiMessages& messages = UiMessages::instance();
        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        QSignalSpy notified(&messages, &UiMessages::notificationChanged);
        QSignalSpy toasted(&messages, &UiMessages::toastChanged);
        pick(path);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(!notified.isEmpty(), !notification.isEmpty());
        if (!notification.isEmpty())
            QCOMPARE(messages.notificationText(), notification);
        QCOMPARE(!toasted.isEmpty() && messages.toastIsError(), !error.isEmpty());
        if (!error.isEmpty())
            QVERIFY(messages.toastText().startsWith(error));
        QVERIFY(!messages.dialogOpen());
        QCOMPARE(m_app.findItem(QStringLiteral("homePage")) != nullptr, true);
        QVERIFY(m_app.waitForCardCount(3));
    }

    void importAsksWithTheCardCountThenRestores() {
        // A backup of two cards, made by a second database.
        const QString backup = m_files.filePath(QStringLiteral("two.db"));
        {
            MyDatabase other(m_files.filePath(QStringLiteral("other.db")));
            await(other.run([](DbSession& s) {
                for (const char* title : {"Restored A", "Restored B"}) {
                    MetaCardRowsCompanion row;
                    row.title = QString::fromLatin1(title);
                    row.content = QStringLiteral("from the backup");
                    s.createOrUpdateMetaCardRow(row);
                }
            }));
            await(DatabaseService::exportDatabaseTo(backup, other));
        }
        pick(backup);
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QVERIFY(UiMessages::instance().dialogContent().contains(QStringLiteral(" 2 ")));
        QVERIFY(m_app.waitForCardCount(3)); // nothing replaced before "Ok"

        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("dialogOk")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QTRY_VERIFY(UiMessages::instance().notificationVisible());
        QCOMPARE(UiMessages::instance().notificationText(),
                 QStringLiteral("Importing backup data successfully"));
        QVERIFY(m_app.waitForCardCount(2));
        QCOMPARE(DatabaseService::beforeRestoreCopies(m_app.database().path()).size(), 1);
        QCOMPARE(scratchLeft(), QStringList());
    }

    void markdownExportShowsProgressAndClosesIt() {
        choose("exportMarkdownEntry");
        QTRY_VERIFY(popupOpened("exportMarkdownDialog"));
        const QString target = m_files.filePath(QStringLiteral("cards.zip"));
        typeInto("savePathField", target);
        QObject* backup = controller();
        QSignalSpy exporting(backup, SIGNAL(exportingChanged()));
        QSignalSpy finished(backup, SIGNAL(finished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("saveOk")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(exporting.count(), 2); // shown, then closed
        QVERIFY(!backup->property("exporting").toBool());
        QTRY_VERIFY(!popupVisible("exportingDialog"));
        const int cards = GlobalState::instance().cardCount();
        QVERIFY(cards > 0);
        QCOMPARE(backup->property("progressDone").toInt(), cards);
        QCOMPARE(backup->property("progressTotal").toInt(), cards);
        QVERIFY(QFile(target).size() > 0);

        // A place that cannot be written: the dialog still closes, an error shows.
        choose("exportMarkdownEntry");
        QTRY_VERIFY(popupOpened("exportMarkdownDialog"));
        typeInto("savePathField", m_files.filePath(QStringLiteral("missing/cards.zip")));
        QSignalSpy failed(backup, SIGNAL(finished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("saveOk")));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(failed.first().first().toBool(), false);
        QVERIFY(!backup->property("exporting").toBool());
        QVERIFY(UiMessages::instance().toastIsError());
        QVERIFY(UiMessages::instance().toastText().startsWith(
            QStringLiteral("Failed to export Markdown files")));
    }

    // An existing file at the chosen path is replaced only after the user
    // said so: Cancel or Escape leave it as it was and the dialog open for
    // another name; Replace or Enter write over it.
    void exportAsksBeforeReplacing_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("answer");
        for (const char* answer : {"Cancel", "Escape", "Replace", "Enter"}) {
            QTest::addRow("backup, %s", answer)
                << QStringLiteral("exportBackupEntry") << QStringLiteral("exportBackupDialog")
                << QString::fromLatin1(answer);
            QTest::addRow("Markdown, %s", answer)
                << QStringLiteral("exportMarkdownEntry") << QStringLiteral("exportMarkdownDialog")
                << QString::fromLatin1(answer);
        }
    }
    void exportAsksBeforeReplacing() {
        QFETCH(QString, entry);
        QFETCH(QString, dialogName);
        QFETCH(QString, answer);
        // Markup in a name is shown as it is.
        const QString name = QStringLiteral("<b>%1 $&.bin").arg(QTest::currentDataTag());
        const QString target = m_files.filePath(name);
        const QByteArray old("the user's own file");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        choose(entry.toLatin1().constData());
        QTRY_VERIFY(popupOpened(dialogName.toLatin1().constData()));
        typeInto("savePathField", target);
        QSignalSpy finished(controller(), SIGNAL(finished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("saveOk")));

        QObject* saveDialog = popup(dialogName.toLatin1().constData());
        QVERIFY(saveDialog);
        QObject* replace = saveDialog->findChild<QObject*>(QStringLiteral("replaceFileDialog"));
        QVERIFY(replace);
        QTRY_VERIFY(replace->property("opened").toBool());
        QObject* question = replace->findChild<QObject*>(QStringLiteral("replaceQuestion"));
        QVERIFY(question);
        QCOMPARE(question->property("text").toString(),
                 QStringLiteral("Replace \"%1\"?").arg(name));
        QCOMPARE(question->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(finished.isEmpty());

        if (answer == QLatin1String("Cancel"))
            m_app.click(m_app.findItem(QStringLiteral("replaceCancel")));
        else if (answer == QLatin1String("Replace"))
            m_app.click(m_app.findItem(QStringLiteral("replaceOk")));
        else
            QTest::keyClick(m_app.window(),
                            answer == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!replace->property("visible").toBool());

        const bool replaced =
            answer == QLatin1String("Replace") || answer == QLatin1String("Enter");
        if (!replaced) {
            QTest::qWait(300);
            QVERIFY(finished.isEmpty());
            QVERIFY(saveDialog->property("opened").toBool());
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
            QCOMPARE(QDir(m_files.path())
                         .entryList({QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files),
                     QStringList());
            m_app.click(m_app.findItem(QStringLiteral("saveCancel")));
            QTRY_VERIFY(!popupVisible(dialogName.toLatin1().constData()));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QTRY_VERIFY(!popupVisible(dialogName.toLatin1().constData()));
        if (entry == QLatin1String("exportBackupEntry")) {
            QVERIFY(DatabaseService::testValidDatabaseFile(target));
        } else {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("PK"));
        }
    }

    // Files shared to the application (the phone flow): the launch share
    // once, then each later share; only the first file of a share counts.
    void sharedFilesRestoreWithoutAsking() {
        auto makeBackup = [this](const QString& name, const QStringList& titles) {
            const QString path = m_files.filePath(name);
            MyDatabase other(m_files.filePath(name + QStringLiteral(".source")));
            await(other.run([titles](DbSession& s) {
                for (const QString& title : titles) {
                    MetaCardRowsCompanion row;
                    row.title = title;
                    row.content = QString();
                    s.createOrUpdateMetaCardRow(row);
                }
            }));
            await(DatabaseService::exportDatabaseTo(path, other));
            return path;
        };
        const QString first = makeBackup(QStringLiteral("first.db"), {"S1", "S2", "S3", "S4"});
        const QString second = makeBackup(QStringLiteral("second.db"), {"Other"});
        const QString empty = m_files.filePath(QStringLiteral("empty.db"));
        QFile(empty).open(QIODevice::WriteOnly);
        const QString text = m_files.filePath(QStringLiteral("notes.txt"));
        {
            QFile file(text);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hello");
        }

        ShareReception reception({first, second});
        UiMessages& messages = UiMessages::instance();
        {
            RestoreListener listener(m_app.database(), PlatformFiles::headless(), reception);
            QSignalSpy handled(&listener, &RestoreListener::handled);
            QTRY_COMPARE(handled.count(), 1);
            QVERIFY(handled.first().first().toBool());
            QVERIFY(m_app.waitForCardCount(4));
            QCOMPARE(messages.notificationText(),
                     QStringLiteral("Importing backup data successfully"));

            emit reception.filesShared({});
            QTest::qWait(200);
            QCOMPARE(handled.count(), 1);

            emit reception.filesShared({empty, second});
            QTRY_COMPARE(handled.count(), 2);
            QVERIFY(messages.toastIsError());
            QCOMPARE(messages.toastText(),
                     QStringLiteral("Please share backup file to other targets"));

            QSignalSpy notified(&messages, &UiMessages::notificationChanged);
            emit reception.filesShared({text});
            QTRY_COMPARE(handled.count(), 3);
            QVERIFY(!notified.isEmpty());
            QCOMPARE(messages.notificationText(),
                     QStringLiteral("Not valid backup file of lumidex"));
            QVERIFY(m_app.waitForCardCount(4));
        }
        // A home page built again (a root restart) does not restore the launch share again.
        RestoreListener again(m_app.database(), PlatformFiles::headless(), reception);
        QSignalSpy handledAgain(&again, &RestoreListener::handled);
        QTest::qWait(300);
        QCOMPARE(handledAgain.count(), 0);
        QCOMPARE(ShareReception::launchFilesFromArguments({"lumidex", "--shared", "a.db", "b.db"}),
                 (QStringList{"a.db", "b.db"}));
        QCOMPARE(ShareReception::launchFilesFromArguments({"lumidex"}), QStringList());
    }

    void cleanup() { quiet(); }
};

LUMIDEX_APP_TEST_MAIN(TestAppBackup)
#include "tst_app_backup.moc"
