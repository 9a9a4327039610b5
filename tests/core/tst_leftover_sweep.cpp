// What killed processes leave behind (scratch folders with plaintext copies
// of the database, parts of unfinished exports) goes at the next start; the
// work of a running process, and every file that is not ours, stays.
#include "core/services/LeftoverSweep.h"
#include "core/services/PartFile.h"
#include "core/services/ScratchDir.h"
#include "support/KilledProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lumidex;
using lumidex::test::inKilledProcess;

namespace {

// Moves the modification time `days` into the past so that the sweep's age rule sees the entry as
// old. Any failure aborts, because a wrongly dated entry would make the age-based rows
// meaningless.
void age(const QString& path, int days) {
    QFile file(path);
    const QDateTime then = QDateTime::currentDateTime().addDays(-days);
    // QFile cannot open a folder to set its time.
    if (QFileInfo(path).isDir()) {
        const QByteArray name = QFile::encodeName(path);
        // Access and modification times are both set to the same whole second, with zero
        // nanoseconds.
        const struct timespec times[2] = {{then.toSecsSinceEpoch(), 0},
                                          {then.toSecsSinceEpoch(), 0}};
        if (::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
            qFatal("cannot age %s", name.constData());
        return;
    }
    // setFileTime works only on an open file, which is why the file is opened first.
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(then, QFileDevice::FileModificationTime))
        qFatal("cannot age %s", qPrintable(path));
}

// Aborts if the file cannot be opened or a byte is not written, so no row runs with an incomplete
// setup.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestLeftoverSweep : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_cache;
    QString m_data;
    QString m_exports;

private slots:
    // Runs before each row. It makes new cache, data and exports folders named after the row's
    // tag, so no row sees another row's leftovers, and points ScratchDir at that cache folder;
    // cleanup clears that setting again.
    void init() {
        m_cache = m_root.filePath(QStringLiteral("cache-%1").arg(QTest::currentDataTag()));
        m_data = m_root.filePath(QStringLiteral("data-%1").arg(QTest::currentDataTag()));
        m_exports = m_root.filePath(QStringLiteral("exports-%1").arg(QTest::currentDataTag()));
        for (const QString& folder : {m_cache, m_data, m_exports})
            QVERIFY(QDir().mkpath(folder));
        ScratchDir::setBaseDirectoryForTesting(m_cache);
    }
    void cleanup() { ScratchDir::setBaseDirectoryForTesting({}); }

    // Each row names one leftover and whether the sweep removes it. Items with an owner go only
    // when their process is dead; scratch folders without an owner and parts in the data folder go
    // only when old; files the user made never go.
    void sweep_data() {
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<bool>("removed");
        QTest::newRow("scratch folder of a killed process")
            << QStringLiteral("dead scratch") << true;
        QTest::newRow("scratch folder of a running process")
            << QStringLiteral("live scratch") << false;
        QTest::newRow("scratch folder without owner, two days old")
            << QStringLiteral("old unowned scratch") << true;
        QTest::newRow("scratch folder without owner, just made")
            << QStringLiteral("new unowned scratch") << false;
        QTest::newRow("export part of a killed process") << QStringLiteral("dead part") << true;
        QTest::newRow("export part of a running process") << QStringLiteral("live part") << false;
        QTest::newRow("the user's own .part beside an export, two days old")
            << QStringLiteral("user part") << false;
        QTest::newRow("listing of a killed process naming a file that is no part")
            << QStringLiteral("listed user file") << false;
        QTest::newRow("part in the data folder, two days old")
            << QStringLiteral("old data part") << true;
        QTest::newRow("part in the data folder, just made")
            << QStringLiteral("new data part") << false;
    }

    // `path` is the leftover; the listings in the cache folder must go
    // whenever their owner is gone, whatever they named.
    void sweep() {
        QFETCH(QString, leftover);
        QFETCH(bool, removed);
        const QString target = QDir(m_exports).filePath(QStringLiteral("cards.zip"));
        std::unique_ptr<ScratchDir> liveScratch;
        std::unique_ptr<PartFile> livePart;
        QString path;
        if (leftover == QLatin1String("dead scratch")) {
            // The ScratchDir is never deleted, so no destructor removes the folder before the
            // process is killed.
            path = inKilledProcess([] {
                auto* scratch = new ScratchDir; // lives until the kill
                writeFile(scratch->filePath(QStringLiteral("copy.db"), true), "cards");
                return scratch->path();
            });
        } else if (leftover == QLatin1String("live scratch")) {
            // Held by this running test process, so its owner is alive while the sweep runs.
            liveScratch = std::make_unique<ScratchDir>();
            path = liveScratch->path();
            writeFile(liveScratch->filePath(QStringLiteral("copy.db"), true), "cards");
        } else if (leftover.endsWith(QLatin1String("unowned scratch"))) {
            // As an older version left it: no owner file.
            path = QDir(m_cache).filePath(QStringLiteral("scratch-Ab12Cd"));
            QVERIFY(QDir().mkpath(path));
            writeFile(QDir(path).filePath(QStringLiteral("snapshot.db")), "cards");
            if (leftover.startsWith(QLatin1String("old")))
                age(path, 2);
        } else if (leftover == QLatin1String("dead part")) {
            // target is captured by value because the lambda runs in another process.
            path = inKilledProcess([target] {
                auto* part = new PartFile(target, PartFile::Access::UserDefault);
                writeFile(part->path(), "half an archive");
                return part->path();
            });
        } else if (leftover == QLatin1String("live part")) {
            // Kept until the end of the slot, so the part's owner is alive during the sweep.
            livePart = std::make_unique<PartFile>(target, PartFile::Access::UserDefault);
            path = livePart->path();
            writeFile(path, "half an archive");
        } else if (leftover == QLatin1String("user part")) {
            // A .part file in the exports folder that this program did not make: although it is
            // two days old, the sweep must leave it.
            path = QDir(m_exports).filePath(QStringLiteral(".movie.mkv.part"));
            writeFile(path, "a download of the user's");
            age(path, 2);
        } else if (leftover == QLatin1String("listed user file")) {
            // A listing can only name a part; one naming anything else is
            // not followed.
            path = QDir(m_exports).filePath(QStringLiteral("notes.txt"));
            writeFile(path, "the user's notes");
            // A listing with the PartFile registry prefix and suffix, created by the test, that
            // names an ordinary user file instead of a part.
            const QString listing = QDir(m_cache).filePath(
                PartFile::registryPrefix() + QStringLiteral("forged") + PartFile::registrySuffix());
            writeFile(listing, QFile::encodeName(path));
        } else if (leftover.endsWith(QLatin1String("data part"))) {
            // A part in the data folder named after the database's before-restore copy. The "old"
            // and "new" rows show that only its age decides whether it goes.
            path = QDir(m_data).filePath(QStringLiteral(".lumidex.db.before-restore.Xy12Zw.part"));
            writeFile(path, "cards");
            if (leftover.startsWith(QLatin1String("old")))
                age(path, 2);
        }
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // Things around that are never ours to remove.
        const QString userFile = QDir(m_exports).filePath(QStringLiteral("cards.zip"));
        // Has the same name as the export target, standing for an earlier export the user kept;
        // only its .part sibling is ever ours.
        writeFile(userFile, "an older export");
        const QString otherCacheFolder = QDir(m_cache).filePath(QStringLiteral("thumbnails"));
        QVERIFY(QDir().mkpath(otherCacheFolder));
        // A folder in the cache that the sweep did not create, aged 10 days, well past the two-day
        // leftovers, so age alone must not remove it.
        age(otherCacheFolder, 10);

        const SweptLeftovers swept = sweepLeftovers(m_cache, m_data);

        QCOMPARE(QFileInfo::exists(path), !removed);
        // Scratch folders and part files together: one when the row's leftover goes, none
        // otherwise.
        QCOMPARE(swept.scratchFolders + swept.partFiles, removed ? 1 : 0);
        QVERIFY(QFileInfo::exists(userFile));
        QVERIFY(QFileInfo::exists(otherCacheFolder));
        // QDir::Hidden also counts listings whose names begin with a dot.
        const QStringList listings = QDir(m_cache).entryList({PartFile::registryPrefix() + u'*'},
                                                             QDir::Files | QDir::Hidden);
        // Only a live part keeps its listing; every other listing, including one naming a user
        // file, must be gone.
        QCOMPARE(listings.size(), livePart ? 1 : 0);
        // The work of a running process is whole afterwards.
        if (liveScratch)
            QVERIFY(QFileInfo::exists(liveScratch->filePath(QStringLiteral("copy.db"))));
        if (livePart) {
            // Destroying the live part removes its file, which shows the sweep left it for its
            // owner to handle.
            livePart.reset();
            QVERIFY(!QFileInfo::exists(path));
        }
    }

    // A killed database copy leaves SQLite's journal beside its part: it
    // holds pages of cards as well.
    void partGoesWithItsJournal() {
        const QString target = QDir(m_exports).filePath(QStringLiteral("backup.db"));
        const QString path = inKilledProcess([target] {
            auto* part = new PartFile(target, PartFile::Access::UserDefault);
            writeFile(part->path(), "pages");
            writeFile(part->path() + QStringLiteral("-journal"), "old pages");
            return part->path();
        });
        // The journal exists before the sweep, so its absence afterwards shows the sweep removed
        // it.
        QVERIFY(QFileInfo::exists(path + QStringLiteral("-journal")));
        sweepLeftovers(m_cache, m_data);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
        // Nothing at all is left in the exports folder, hidden files included.
        QCOMPARE(QDir(m_exports).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // Two starts at once: the second finds the leftovers gone or taken.
    void secondSweepFindsNothing() {
        // A killed process leaves exactly one scratch folder behind.
        inKilledProcess([] { return (new ScratchDir)->path(); });
        QCOMPARE(sweepLeftovers(m_cache, m_data).scratchFolders, 1);
        // An immediate second sweep finds nothing, so a folder is never counted twice.
        QCOMPARE(sweepLeftovers(m_cache, m_data).scratchFolders, 0);
    }
};

QTEST_GUILESS_MAIN(TestLeftoverSweep)
#include "tst_leftover_sweep.moc"
