// The window on a damaged card database: one screen with the ways out, and
// the home list after each of them, with the damaged file kept aside.
#include "support/AppHarness.h"

#include "app/shell/UiMessages.h"
#include "core/services/DatabaseService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

void writeCards(const QString& path, const QStringList& titles) {
    MyDatabase db(path);
    await(db.run([titles](DbSession& s) {
        for (const QString& title : titles) {
            MetaCardRowsCompanion row;
            row.title = title;
            row.content = QStringLiteral("body");
            s.createOrUpdateMetaCardRow(row);
        }
    }));
}

void zeroHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(QByteArray(100, '\0')) != 100)
        qFatal("cannot damage %s", qPrintable(path));
}

QStringList damagedCopies(const QString& livePath) {
    const QFileInfo live(livePath);
    return live.absoluteDir().entryList({live.fileName() + QStringLiteral(".damaged-*")},
                                        QDir::Files);
}

QStringList storedTitles(MyDatabase& db) {
    QStringList titles;
    for (const MetaCardRow& row : await(db.run([](DbSession& s) { return s.listMetaCards(); })))
        titles << row.title;
    titles.sort();
    return titles;
}

} // namespace

class TestAppRecovery : public QObject {
    Q_OBJECT

    AppHarness m_app;
    QString m_live;

    bool damagedScreenShown() const {
        return m_app.tryFindItem(QStringLiteral("damagedDatabaseScreen")) != nullptr &&
               m_app.tryFindItem(QStringLiteral("homePage")) == nullptr;
    }
    bool homeShown() const {
        return m_app.tryFindItem(QStringLiteral("homePage")) != nullptr &&
               m_app.tryFindItem(QStringLiteral("damagedDatabaseScreen")) == nullptr;
    }

private slots:
    void initTestCase() {
        // Before the window: a collection whose header is gone, and two undo
        // copies of which the newer must win.
        m_live = DatabaseService::getDatabaseFilePath();
        QDir().mkpath(QFileInfo(m_live).absolutePath());
        writeCards(m_live + QStringLiteral(".before-restore-240101120000"),
                   {QStringLiteral("Older copy")});
        writeCards(m_live + QStringLiteral(".before-restore-240301120000"),
                   {QStringLiteral("Undo A"), QStringLiteral("Undo B")});
        writeCards(m_live, {QStringLiteral("Lost one"), QStringLiteral("Lost two")});
        zeroHeader(m_live);
        QVERIFY(m_app.start());
    }

    void startedOnADamagedFileShowsOnlyTheWaysOut() {
        QTRY_VERIFY_WITH_TIMEOUT(damagedScreenShown(), 10000);
        QQuickItem* title = m_app.findItem(QStringLiteral("damagedTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(),
                 QStringLiteral("The card database is damaged"));
        for (const char* name : {"restoreUndoCopyButton", "importBackupButton", "startEmptyButton"})
            QTRY_VERIFY2(m_app.tryFindItem(QString::fromLatin1(name)), name);
        // Nothing was written over the damaged file.
        QCOMPARE(damagedCopies(m_live), QStringList());
        QFile file(m_live);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(100), QByteArray(100, '\0'));
    }

    void restoringTheNewestUndoCopyLeadsHome() {
        QVERIFY(damagedScreenShown());
        QSignalSpy notified(&UiMessages::instance(), &UiMessages::notificationChanged);
        m_app.click(m_app.findItem(QStringLiteral("restoreUndoCopyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), 10000);
        QVERIFY(m_app.waitForCardCount(2));
        QCOMPARE(storedTitles(m_app.database()),
                 (QStringList{QStringLiteral("Undo A"), QStringLiteral("Undo B")}));
        QCOMPARE(damagedCopies(m_live).size(), 1);
    }

    // Found while the window runs; with no undo copy left, that way out is gone.
    void startingEmptyLeadsToAnEmptyHome() {
        for (const QString& copy : DatabaseService::beforeRestoreCopies(m_live))
            QVERIFY(QFile::remove(copy));
        await(m_app.database().barrier());
        zeroHeader(m_live);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_app.database().run([](DbSession& s) {
                                     return s.listMetaCards();
                                 })));
        QTRY_VERIFY_WITH_TIMEOUT(damagedScreenShown(), 10000);
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("startEmptyButton")));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("restoreUndoCopyButton")));

        m_app.click(m_app.findItem(QStringLiteral("startEmptyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), 10000);
        QVERIFY(m_app.waitForCardCount(0));
        const QStringList aside = damagedCopies(m_live);
        QCOMPARE(aside.size(), 2);
        QTRY_VERIFY(UiMessages::instance().notificationText().startsWith(
            QStringLiteral("The damaged file is kept as lumidex.db.damaged-")));
        // The new database works.
        m_app.createCards({{QStringLiteral("Fresh"), QStringLiteral("start")}});
        QVERIFY(m_app.waitForCardCount(1));
    }
};

LUMIDEX_APP_TEST_MAIN(TestAppRecovery)
#include "tst_app_recovery.moc"
