// A window's database while other processes (the real lumidex-cli) and other
// connections change it: the watched reads, the search index and the change
// counters follow; an edit or a project save started from a version that was
// changed meanwhile never overwrites it.
#include "support/CardFixture.h"
#include "support/CliRun.h"

#include "core/editing/SaveCard.h"
#include "core/model/TextUtil.h"
#include "core/repositories/ProjectRepository.h"
#include "core/search/Search.h"
#include "core/search/SearchIndexSlot.h"
#include "core/storage/DatabaseLock.h"
#include "core/storage/KeyValueStore.h"

#include <QtTest>

#include <memory>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// The promise made to the user: another process's change shows within a second.
constexpr int kNoticeMs = 1000;

// Takes a copy and sorts it, so lists are compared without regard to order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// A database made and filled by the command line, as a user's would be.
class CliDatabase {
public:
    // A failed init stops the whole test binary with qFatal, since no test can run without the
    // database.
    CliDatabase() {
        if (cli({QStringLiteral("init")}).code != 0)
            qFatal("init failed");
    }
    // Every command is pointed at this object's database file by a leading --db, and m_home's path
    // is passed to runCli along with it.
    CliResult cli(const QStringList& args) {
        return runCli(m_home.path(), QStringList{QStringLiteral("--db"), path()} + args);
    }
    // Adds a card and returns its id (the first word of the command's line).
    QString add(const QString& title, const QString& content) {
        const CliResult r = cli({QStringLiteral("add"), title, content});
        if (r.code != 0)
            qFatal("add failed: %s", qPrintable(r.err));
        // For an output line that begins with an id and a space, section(' ', 0, 0) keeps just the
        // id. trimmed drops a trailing newline when the output is a single word.
        return r.out.section(QLatin1Char(' '), 0, 0).trimmed();
    }
    QString path() const { return m_dir.filePath(QStringLiteral("lumidex.db")); }
    // Other files go beside the database in the same temporary directory, such as a backup, and
    // are removed along with the CliDatabase.
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

// What a running window holds over a database: its lock, the shared card list
// with the search index, and the project repository's counters.
struct Window {
    // Members are built in declaration order: db comes before cards and projects, which take it,
    // and storeDir comes before store, which reads a path inside it.
    explicit Window(const QString& path)
        : lock(path), db(path), store(storeDir.filePath(QStringLiteral("store.conf"))),
          cards(db, store), projects(db) {
        // Without the lock the window state below would not be what the tests assume, so the
        // binary stops instead of running on.
        if (!lock.tryAcquire())
            qFatal("lock not taken: %s", qPrintable(lock.error()));
        // Tables from every signal are merged with |=, so changedTables holds the union since the
        // window opened. Using context as the receiver ties the connection to the Window's
        // lifetime.
        QObject::connect(&db, &MyDatabase::tablesChanged, &context,
                         [this](TableSet tables) { changedTables |= tables; });
        // Each delivery replaces the whole list and adds one to the count. Tests compare
        // deliveries before and after to see whether the list was read again.
        subscription = cards.watchSharedCardList(&context, [this](MetaCardList delivered) {
            list = std::move(delivered);
            ++deliveries;
        });
    }
    // The first list is out and the search index over it built, so that a
    // stale index would answer the searches below.
    bool ready() {
        // Waits up to 10 seconds; a false result fails the caller's QVERIFY.
        return QTest::qWaitFor(
            [this] { return deliveries > 0 && db.searchIndexSlot()->current().index; }, 10000);
    }
    QStringList titles() const {
        QStringList titles;
        for (const MetaCard& card : list)
            titles.append(card.title());
        return sorted(titles);
    }
    // Returns the content of the first card with that title, or an empty string when no card has
    // it.
    QString contentOf(const QString& title) const {
        for (const MetaCard& card : list) {
            if (card.title() == title)
                return card.content();
        }
        return {};
    }
    QStringList search(const QString& word) {
        QStringList found;
        // searchCards runs against the current list, so results come only from cards already
        // delivered to the window.
        for (const MetaCard& card : await(searchCards(db, word, list)))
            found.append(card.title());
        return sorted(found);
    }

    DatabaseLock lock;
    MyDatabase db;
    QTemporaryDir storeDir;
    KeyValueStore store;
    MetaCardRepository cards;
    ProjectRepository projects;
    QObject context;
    WatchSubscription subscription;
    MetaCardList list;
    int deliveries = 0;
    TableSet changedTables;
};

// A fixed save time, so the title of a copy saved beside a changed card, "Idea_" plus
// humanizedTime(kNow), is known in advance.
const QDateTime kNow(QDate(2024, 5, 6), QTime(12, 34, 56));

MetaCard savedAt(CardFixture& f, SaveCardRequest request) {
    // saveCard runs in a session on the fixture's database and is given kNow as the current time.
    return f.t.run([request](DbSession& s) { return saveCard(s, request, kNow); });
}

} // namespace

class TestChangesElsewhere : public QObject {
    Q_OBJECT
private slots:
    void theWindowFollowsOtherProcesses_data() {
        QTest::addColumn<QStringList>("command"); // "ID" stands for the card Alpha's id
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("found");

        // Each word is chosen so the search answers differently before the command. The test
        // checks that first, so a stale index cannot pass.
        QTest::newRow("add") << QStringList{"add", "Quokka", "a marsupial called zyzzyva"}
                             << QStringList{"Alpha", "Beta", "Quokka"} << "zyzzyva"
                             << QStringList{"Quokka"};
        QTest::newRow("edit content")
            << QStringList{"edit", "ID", "--content", "now about zyzzyva"}
            << QStringList{"Alpha", "Beta"} << "zyzzyva" << QStringList{"Alpha"};
        QTest::newRow("edit title")
            << QStringList{"edit", "ID", "--title", "Renamed"} << QStringList{"Beta", "Renamed"}
            << "Renamed" << QStringList{"Renamed"};
        // "words" is in Alpha's content, "first words", so the search finds Alpha before the
        // delete and nothing after it.
        QTest::newRow("delete") << QStringList{"delete", "ID"} << QStringList{"Beta"} << "words"
                                << QStringList{};
        // The backup holds only the card Imported, and the forced import leaves it as the sole
        // card.
        QTest::newRow("backup import --force")
            << QStringList{"backup", "import", "BACKUP", "--yes", "--force"}
            << QStringList{"Imported"} << "zyzzyva" << QStringList{"Imported"};
    }
    void theWindowFollowsOtherProcesses() {
        QFETCH(QStringList, command);
        QFETCH(QStringList, titles);
        QFETCH(QString, word);
        QFETCH(QStringList, found);

        CliDatabase data;
        const QString alpha = data.add(QStringLiteral("Alpha"), QStringLiteral("first words"));
        data.add(QStringLiteral("Beta"), QStringLiteral("second"));
        // The backup comes from a second database with its own card. It is written into data's
        // directory, so the file outlives other at the end of this block.
        if (command.contains(QStringLiteral("BACKUP"))) {
            CliDatabase other;
            other.add(QStringLiteral("Imported"), QStringLiteral("zyzzyva inside"));
            const QString backup = data.file(QStringLiteral("backup.db"));
            QCOMPARE(other.cli({QStringLiteral("backup"), QStringLiteral("export"), backup}).code,
                     0);
            command.replace(command.indexOf(QStringLiteral("BACKUP")), backup);
        }
        // indexOf and replace change only the first "ID", which is the only place any command uses
        // it.
        if (command.contains(QStringLiteral("ID")))
            command.replace(command.indexOf(QStringLiteral("ID")), alpha);

        // The window opens only after the CLI has written Alpha and Beta, so its first list holds
        // both.
        Window window(data.path());
        QVERIFY(window.ready());
        QCOMPARE(window.titles(), sorted({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QVERIFY(window.search(word) != found);
        // The counters are read before the command so the checks below can see that they moved.
        const int projectsSeen = window.projects.projectsWatch().value();
        const int membershipsSeen = window.projects.metaCardsWatch().value();

        const CliResult r = data.cli(command);
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // The list must follow within kNoticeMs. The search gets QTRY_COMPARE's default timeout of
        // five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(window.titles(), titles, kNoticeMs);
        QTRY_COMPARE(window.search(word), found);
        // Screens that count on the counters and the table signal reload too.
        QVERIFY(window.projects.projectsWatch().value() > projectsSeen);
        QVERIFY(window.projects.metaCardsWatch().value() > membershipsSeen);
        // For every row, even a single add, the table signal ends up naming all tables.
        QTRY_COMPARE(window.changedTables, allTables());
    }

    void aSchemaChangedElsewhereKeepsTheCachedStatementsWorking() {
        // The list's statements were prepared against the old schema; another
        // connection adds an index, then another process a card.
        CliDatabase data;
        data.add(QStringLiteral("Alpha"), QStringLiteral("first"));
        Window window(data.path());
        QVERIFY(window.ready());
        {
            // The block closes this second connection before the CLI writes Beta.
            MyDatabase other(data.path());
            await(other.run([](DbSession& s) {
                s.connection().executeScript(
                    QStringLiteral("CREATE INDEX elsewhere_idx ON meta_card_rows(content);"));
            }));
        }
        data.add(QStringLiteral("Beta"), QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(
            window.titles(), sorted({QStringLiteral("Alpha"), QStringLiteral("Beta")}), kNoticeMs);
    }

    void aDatabaseWithoutOtherWritersIsNotReadAgain() {
        CliDatabase data;
        data.add(QStringLiteral("Alpha"), QStringLiteral("first"));
        Window window(data.path());
        QVERIFY(window.ready());
        // These are the deliveries so far, after the first list. Any further one would mean the
        // list was read again.
        const int deliveries = window.deliveries;
        // Reads by another process change nothing.
        QCOMPARE(data.cli({QStringLiteral("list")}).code, 0);
        // Waiting three poll periods gives the watcher several chances to react to the read.
        QTest::qWait(3 * DatabaseWorker::kOtherConnectionsPollMs);
        QCOMPARE(window.deliveries, deliveries);
        // changedTables stayed empty through the window's opening as well, so the window's own
        // first read emits no tablesChanged.
        QCOMPARE(window.changedTables, TableSet());
    }

    void anEditOfAChangedCardIsKeptBesideIt_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QStringList>("titles");
        // An unchanged card takes the edit in place. Every other row keeps the edit as a separate
        // card with a new id.
        QTest::newRow("unchanged") << "" << false << QStringList{"Idea"};
        QTest::newRow("content changed")
            << "content" << true << QStringList{"Idea", "Idea_" + humanizedTime(kNow)};
        // The stored card is no longer titled Idea, so the edit's copy keeps the title Idea
        // without a suffix.
        QTest::newRow("title changed") << "title" << true << QStringList{"Idea", "Other name"};
        QTest::newRow("tags changed (a new update time)")
            << "tags" << true << QStringList{"Idea", "Idea_" + humanizedTime(kNow)};
        // With the stored card gone, the edit is saved under a new id and is the only card left.
        QTest::newRow("deleted") << "delete" << true << QStringList{"Idea"};
    }
    void anEditOfAChangedCardIsKeptBesideIt() {
        QFETCH(QString, change);
        QFETCH(bool, separate);
        QFETCH(QStringList, titles);

        CardFixture f;
        // This is the card as the editor opened it, with content "as opened" and the single tag
        // kept.
        const MetaCard opened =
            f.card(QStringLiteral("Idea"), QStringLiteral("as opened"), {QStringLiteral("kept")});
        // The stored row as the other writer leaves it; the times are set so
        // that a change within the same second still counts.
        std::optional<MetaCard> other = opened;
        if (change == QLatin1String("content")) {
            other->setContent(QStringLiteral("written elsewhere"));
            other = f.save(*other);
        } else if (change == QLatin1String("title")) {
            other->setTitle(QStringLiteral("Other name"));
            other = f.save(*other);
        } else if (change == QLatin1String("tags")) {
            other->setTags({QStringLiteral("kept"), QStringLiteral("added")});
            other = f.save(*other);
            // Moves the stored update time 7 seconds past the opened one, then reads the row back
            // so other holds the values now stored.
            f.setUpdatedAt(*other, opened.updatedAt()->addSecs(7));
            other = *await(f.repo.retrieveMetaCardById(opened.id()));
        } else if (change == QLatin1String("delete")) {
            await(f.repo.deleteMetaCardById(opened.id()));
            // No stored version is left, so the comparison with theirs below is skipped.
            other.reset();
        }

        MetaCard edit = opened;
        edit.setContent(QStringLiteral("the user's edit"));
        // The request carries the version the editor opened, not the one now stored, so saveCard
        // can tell whether the row has changed since.
        const MetaCard saved = savedAt(f, {edit, {}, {}, CardVersion::of(opened)});

        QCOMPARE(saved.id() != opened.id(), separate);
        const QList<MetaCard> all =
            f.t.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s).cards(); });
        QCOMPARE(sortedTitles(all), titles);
        const std::optional<MetaCard> mine = await(f.repo.retrieveMetaCardById(saved.id()));
        QVERIFY(mine);
        QCOMPARE(mine->content(), QStringLiteral("the user's edit"));
        // Tags come from the editor's copy, so the tag added elsewhere does not reach the user's
        // card.
        QCOMPARE(mine->tags(), QStringList{QStringLiteral("kept")});
        QCOMPARE(mine->title(), saved.title());
        if (separate && other) {
            // The other version stays exactly as it was written.
            const std::optional<MetaCard> theirs = await(f.repo.retrieveMetaCardById(opened.id()));
            QVERIFY(theirs);
            QCOMPARE(theirs->title(), other->title());
            QCOMPARE(theirs->content(), other->content());
            QCOMPARE(theirs->tags(), other->tags());
            QCOMPARE(theirs->updatedAt(), other->updatedAt());
        }
    }

    void aSecondSaveOfTheSameEditorIsNotAConflict() {
        // A save returns the version it stored, so the same editor's next
        // save goes over it rather than beside it.
        CardFixture f;
        MetaCard opened = f.card(QStringLiteral("Idea"), QStringLiteral("v1"));
        // Moves the stored time to a day before kNow and reads the card back, so opened carries
        // that earlier time in its version.
        f.setUpdatedAt(opened, kNow.addDays(-1));
        opened = *await(f.repo.retrieveMetaCardById(opened.id()));
        MetaCard edit = opened;
        edit.setContent(QStringLiteral("v2"));
        const MetaCard first = savedAt(f, {edit, {}, {}, CardVersion::of(opened)});
        QCOMPARE(first.id(), opened.id());
        edit = first;
        edit.setContent(QStringLiteral("v3"));
        // This save also runs at kNow, yet it goes over the same row because its version comes
        // from first, the stored result of the previous save.
        const MetaCard second = savedAt(f, {edit, {}, {}, CardVersion::of(first)});
        QCOMPARE(second.id(), opened.id());
        // A single row holding v3 shows that neither save made a copy.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_rows")), 1);
        QCOMPARE(f.text(QStringLiteral("select content from meta_card_rows")),
                 QStringLiteral("v3"));
    }

    void aProjectSaveOverAChangedProjectIsRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QStringList>("storedFolders");
        // The expected folder lists put a folder added later ahead of Base.
        QTest::newRow("unchanged") << "" << true << "Plan" << QStringList{"Mine", "Base"};
        QTest::newRow("tree changed elsewhere")
            << "tree" << false << "Plan" << QStringList{"Theirs", "Base"};
        QTest::newRow("renamed elsewhere") << "rename" << false << "Renamed" << QStringList{"Base"};
        // An empty name marks the row where no project is left.
        QTest::newRow("deleted elsewhere") << "delete" << false << "" << QStringList{};
    }
    void aProjectSaveOverAChangedProjectIsRefused() {
        QFETCH(QString, change);
        QFETCH(bool, saved);
        QFETCH(QString, storedName);
        QFETCH(QStringList, storedFolders);

        CardFixture f;
        ProjectRepository mine(f.db());
        Project project = Project::fromName(QStringLiteral("Plan"));
        project.addNewFolder(QStringLiteral("Base"), {});
        await(mine.createOrUpdateProject(project));
        // seen is shared between the read and the later saves: the read records the row it saw,
        // and saveProjectIfUnchanged checks against that record.
        auto seen = std::make_shared<ProjectRepository::SeenRow>();
        Project opened = await(mine.retrieveProjectById(project.id, seen));
        const int beforeChange = mine.projectsWatch().value();

        {
            // Another connection to the same file, as another process has.
            MyDatabase otherDb(f.t.path());
            ProjectRepository other(otherDb);
            if (change == QLatin1String("tree")) {
                Project theirs = await(other.retrieveProjectById(project.id));
                theirs.addNewFolder(QStringLiteral("Theirs"), {});
                await(other.createOrUpdateProject(theirs));
            } else if (change == QLatin1String("rename")) {
                await(other.updateProjectNameById(project.id, QStringLiteral("Renamed")));
            } else if (change == QLatin1String("delete")) {
                await(other.deleteProject(project.id));
            }
        }

        if (!change.isEmpty()) // noticed, whatever screen would reload on it
            QTRY_VERIFY(mine.projectsWatch().value() > beforeChange);
        opened.addNewFolder(QStringLiteral("Mine"), {});
        const int counter = mine.projectsWatch().value();
        // The save goes through only in the unchanged row, and the counter moves only when it
        // does.
        QCOMPARE(await(mine.saveProjectIfUnchanged(opened, seen)), saved);
        QCOMPARE(mine.projectsWatch().value() > counter, saved);

        const QList<Project> stored = await(mine.listProjectsWithCounts());
        // After a delete elsewhere, the refused save must not bring the project back.
        QCOMPARE(stored.size(), storedName.isEmpty() ? 0 : 1);
        if (stored.isEmpty())
            return;
        QCOMPARE(stored.first().name, storedName);
        QStringList folders;
        // Only the top-level folder names of the stored tree are compared.
        for (const TreeNode& folder : stored.first().tree)
            folders.append(folder.folderName());
        QCOMPARE(folders, storedFolders);

        // Read again, the next edit goes through, also twice in a row.
        if (!saved) {
            // Reading again refreshes seen, so the save after it counts as unchanged.
            opened = await(mine.retrieveProjectById(project.id, seen));
            opened.addNewFolder(QStringLiteral("Mine"), {});
            QVERIFY(await(mine.saveProjectIfUnchanged(opened, seen)));
        }
        // The successful save must have updated seen as well, or this second save in a row would
        // be refused.
        opened.addNewFolder(QStringLiteral("Again"), {});
        QVERIFY(await(mine.saveProjectIfUnchanged(opened, seen)));
    }
};

QTEST_GUILESS_MAIN(TestChangesElsewhere)
#include "tst_changes_elsewhere.moc"
