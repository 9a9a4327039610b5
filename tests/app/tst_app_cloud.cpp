// The cloud-backup screen in the real application against Apache httpd with
// mod_dav, with the scripted server in front: the switch and the form, "Save
// and connect", the status suffix of the drawer, and the restore flow.
#include "support/AppHarness.h"

#include "app/cloud/CloudSyncState.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/storage/KeyValueStore.h"
#include "core/webdav/BackupNames.h"
#include "core/webdav/SecretStore.h"
#include "core/webdav/SyncService.h"
#include "support/ApacheDav.h"
#include "support/FaultProxy.h"
#include "support/PrivateSecretService.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;
using Fault = FaultProxy::Fault;

namespace {

// Hashes the whole file with SHA-256, or returns an empty QByteArray when the file cannot be
// opened. The restore-failure test compares the hash from before the failure with the hash after
// it to show the database file is byte for byte unchanged.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The slots run in declaration order on one application, one Apache and one proxy, so state
// carries from test to test: the sync status, the saved config, the copies on the server, and
// whether the cloud screen is already open. Several tests rely on this. For example, a later test
// edits the host only to make the form unsaved again, and the plain-HTTP test expects the host
// saved by an earlier connect.
class TestAppCloud : public QObject {
    Q_OBJECT

    AppHarness m_app;
    // The app never reaches Apache directly. Every URL handed to the app uses the proxy's port, so
    // faults can be injected between the two.
    ApacheDav m_apache;
    // Started only by the last test, and only when its tools are installed.
    PrivateSecretService m_secretService;
    // Created in initTestCase once Apache's port is known. It stays null if that slot skips, which
    // is why cleanup checks it first.
    std::unique_ptr<FaultProxy> m_proxy;
    // Holds every shown toast text except the keychain notice. Tests clear it right before the
    // action whose toasts they check.
    QStringList m_toasts;
    // Counts the keychain notices over the whole run and is never reset, so tests expect exactly
    // 1.
    int m_keychainNotices = 0;

    // Null when there is no current screen. The "controller" property is only read from whichever
    // screen is current, so callers open the cloud screen first.
    QObject* controller() {
        QQuickItem* screen = m_app.currentScreen();
        return screen ? screen->property("controller").value<QObject*>() : nullptr;
    }
    // Finds the popup by objectName anywhere under the window, whether it is shown or not.
    QObject* popup(const char* name) const {
        return m_app.window()->findChild<QObject*>(QString::fromLatin1(name));
    }
    // Gives false both for a popup that does not exist and for one that is hidden.
    bool popupVisible(const char* name) const {
        QObject* p = popup(name);
        return p && p->property("visible").toBool();
    }
    // A local disk path into Apache's "basic" folder, so copies are counted straight from disk and
    // not over WebDAV.
    QString serverFolder() const { return m_apache.folder("basic") + "/lumidex"; }
    // Keeps only names that BackupNames::isOwnCopy accepts, sorted by name, so last() is the last
    // copy in name order.
    QStringList ownCopies() const {
        QStringList copies;
        for (const QString& name : QDir(serverFolder()).entryList(QDir::Files, QDir::Name)) {
            if (BackupNames::isOwnCopy(name))
                copies.append(name);
        }
        return copies;
    }
    // Lists the scratch-* directories, hidden ones included, left in the app's cache location.
    // Restore tests expect none after success and after failure.
    QStringList scratchLeft() const {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        return QDir(cache).entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::Hidden);
    }
    // Types as a user would: focus the field, select all, delete, then one key click per
    // character. Characters go through toLatin1, so only Latin-1 text can be typed; an empty text
    // just clears the field. A failed QVERIFY here returns from this helper only; the test is
    // already marked failed, but the caller goes on.
    void type(const char* field, const QString& text) {
        QQuickItem* item = m_app.findItem(QString::fromLatin1(field));
        QVERIFY(item);
        item->forceActiveFocus();
        QMetaObject::invokeMethod(item, "selectAll");
        QTest::keyClick(m_app.window(), Qt::Key_Delete);
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
        QCOMPARE(item->property("text").toString(), text);
    }
    // An empty string when the button is not found.
    QString buttonText() {
        QQuickItem* button = m_app.findItem(QStringLiteral("connectButton"));
        return button ? button->property("text").toString() : QString();
    }
    // Returns early when the cloud screen is already current, so form state survives from one test
    // to the next. Otherwise it goes home, opens the drawer, clicks the cloud entry and waits
    // until the drawer has closed again.
    void openScreen() {
        if (m_app.currentScreen() && m_app.currentScreen()->objectName() == "cloudSyncScreen")
            return;
        Navigation::instance().backToHome();
        // Either the home page is found or the navigation stack is back at depth 1; both count as
        // home.
        QVERIFY(m_app.waitForScreen(QStringLiteral("homePage")) ||
                Navigation::instance().depth() == 1);
        // Waits for a drawer left open or still closing before its button is clicked.
        QTRY_VERIFY(!popupVisible("settingsDrawer"));
        m_app.click(m_app.findItem(QStringLiteral("drawerButton")));
        QObject* drawer = m_app.settingsDrawer();
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->property("opened").toBool());
        m_app.click(m_app.findItem(QStringLiteral("cloudBackupEntry")));
        QVERIFY(m_app.waitForScreen(QStringLiteral("cloudSyncScreen")));
        QTRY_VERIFY(!popupVisible("settingsDrawer"));
    }
    // Empty when the suffix item is not found, for example while the drawer is closed.
    QString drawerSuffix() {
        QQuickItem* suffix = m_app.tryFindItem(QStringLiteral("syncStatusSuffix"));
        return suffix ? suffix->property("text").toString() : QString();
    }
    // Connected through the scripted server with the right password.
    void connectScreen() {
        openScreen();
        QObject* c = controller();
        QVERIFY(c);
        // Sets the controller properties directly instead of typing, which is quicker than key
        // simulation. The host uses the proxy's port, so later fault rules apply to this
        // connection.
        c->setProperty("syncEnable", true);
        c->setProperty("host", m_apache.url("basic", m_proxy->port()).toString());
        c->setProperty("account", QString::fromLatin1(ApacheDav::kUser));
        c->setProperty("password", QString::fromLatin1(ApacheDav::kPassword));
        QSignalSpy finished(c, SIGNAL(connectFinished(bool)));
        QMetaObject::invokeMethod(c, "saveAndConnect");
        // Allows 10 s for the connection over the proxy.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        // A connect starts an upload of a first copy. Waiting for it to end keeps its requests and
        // copies out of whatever the caller checks next.
        QTRY_VERIFY_WITH_TIMEOUT(!SyncService::uploading(), 10000);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::connected);
    }

private slots:
    // Skips the whole binary when no apache2 binary is found. Otherwise it starts Apache, then the
    // proxy in front of it, then the app.
    void initTestCase() {
        if (ApacheDav::binary().isEmpty())
            QSKIP("apache2 is not installed (scripts/install-deps.sh installs it)");
        QVERIFY2(m_apache.start(), qPrintable(m_apache.error()));
        m_proxy = std::make_unique<FaultProxy>(m_apache.port());
        QVERIFY(m_proxy->listen());
        QVERIFY(m_app.start());
        // resize(600) lays the app out at a fixed width before any item is looked up.
        m_app.resize(600);
        // Two cards to start with, so the restore test can add a third and see the count go back
        // to 2.
        m_app.createCards({{"One", "first"}, {"Two", "second"}});
        QVERIFY(m_app.waitForCardCount(2));
        // Registered once for the run. It ignores changes that hide a toast, so each shown toast
        // is counted once.
        connect(&UiMessages::instance(), &UiMessages::toastChanged, this, [this] {
            if (!UiMessages::instance().toastVisible())
                return;
            // Said once per run: no keychain works here (LUMIDEX_KEYCHAIN=off).
            if (UiMessages::instance().toastText().startsWith("No keychain"))
                ++m_keychainNotices;
            else
                m_toasts.append(UiMessages::instance().toastText());
        });
    }

    // Runs after each test. It drops the fault rules and recorded requests and listens again, then
    // closes any dialog left open, such as the plain-HTTP question.
    void cleanup() {
        if (m_proxy) {
            m_proxy->clear();
            QVERIFY(m_proxy->listen());
        }
        if (UiMessages::instance().dialogOpen())
            UiMessages::instance().closeDialog();
    }

    // The switch starts off: the form fields and the connect button are disabled, while the
    // restore entry stays usable. One click on the switch enables the button and stores
    // sync_enable.
    void switchedOffFormIsDisabledButRestoreIsNot() {
        openScreen();
        QCOMPARE(drawerSuffix(), QString()); // the drawer is closed
        QQuickItem* sw = m_app.findItem(QStringLiteral("syncSwitch"));
        QVERIFY(sw);
        QCOMPARE(sw->property("checked").toBool(), false);
        // The failure message is the name of the item that was enabled.
        for (const char* name : {"hostField", "accountField", "passwordField", "connectButton"})
            QVERIFY2(!m_app.findItem(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(m_app.findItem(QStringLiteral("restoreBackupEntry"))->isEnabled());
        QCOMPARE(buttonText(), QStringLiteral("Save and connect"));
        m_app.click(sw);
        QTRY_VERIFY(m_app.findItem(QStringLiteral("connectButton"))->isEnabled());
        // readBool gives an optional, so comparing with optional(true) shows the value was written
        // and not merely defaulted.
        QCOMPARE(KeyValueStore().readBool("sync_enable"), std::optional<bool>(true));
    }

    // An empty account and password show both error items under their fields. No request reaches
    // the proxy and the status stays unset.
    void emptyFieldsAreRefusedWithoutARequest() {
        openScreen();
        QObject* c = controller();
        c->setProperty("syncEnable", true);
        type("hostField", m_apache.url("basic", m_proxy->port()).toString());
        type("accountField", QString());
        type("passwordField", QString());
        // Cleared just before the click, so any request recorded afterwards was caused by it.
        m_proxy->clearRequests();
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("accountError")));
        QVERIFY(m_app.tryFindItem(QStringLiteral("passwordError")));
        QCOMPARE(m_app.findItem(QStringLiteral("accountError"))->property("text").toString(),
                 QStringLiteral("This field cant be empty"));
        // A missing request cannot be waited for, so a fixed 200 ms gives a wrongly sent request
        // time to reach the proxy.
        QTest::qWait(200);
        QCOMPARE(m_proxy->requests(), QList<QByteArray>());
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unset);
    }

    // A wrong password yields one toast, a retry button that stays enabled and the unconnected
    // status. Retyping the password turns the button back to "Save and connect", and the retry
    // connects and uploads one copy.
    void wrongPasswordThenCorrected() {
        openScreen();
        controller()->setProperty("syncEnable", true);
        // The spaces around the host, and those around the account below, are trimmed before
        // saving.
        type("hostField", "  " + m_apache.url("basic", m_proxy->port()).toString() + " ");
        type("accountField", QStringLiteral(" alice "));
        type("passwordField", QStringLiteral("wrong"));
        m_toasts.clear();
        // One spy covers both tries, so its count goes from 1 to 2.
        QSignalSpy finished(controller(), SIGNAL(connectFinished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(m_toasts, QStringList{"Account or password is wrong"});
        QCOMPARE(buttonText(), QStringLiteral("Unconnected, click to retry"));
        QVERIFY(m_app.findItem(QStringLiteral("connectButton"))->isEnabled());
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unconnected);

        // The typed password carries a trailing space, and the connection below still succeeds.
        type("passwordField", QString::fromLatin1(ApacheDav::kPassword) + " ");
        QCOMPARE(buttonText(), QStringLiteral("Save and connect"));
        // Counted right before the click, so exactly one new copy is expected.
        const qsizetype copiesBefore = ownCopies().size();
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(finished.last().first().toBool(), true);
        QCOMPARE(buttonText(), QStringLiteral("Connected"));
        QVERIFY(!m_app.findItem(QStringLiteral("connectButton"))->isEnabled());
        // Connecting uploads a first copy.
        QTRY_COMPARE_WITH_TIMEOUT(ownCopies().size(), copiesBefore + 1, 10000);
        QTRY_VERIFY(!SyncService::uploading());
        // loadConfig returns an optional; a connect has just saved one, so it is dereferenced
        // directly.
        const WebdavSyncConfig stored = *SyncService::loadConfig();
        QCOMPARE(stored.webdavAccount, QStringLiteral("alice"));
        QCOMPARE(stored.webdavHost, m_apache.url("basic", m_proxy->port()).toString());
        // With the keychain off, no password is written to the saved config.
        QCOMPARE(stored.webdavPassword, QString());
        QCOMPARE(m_toasts.size(), 1);
        // Exactly one keychain notice so far in the run.
        QCOMPARE(m_keychainNotices, 1);
    }

    // While the server holds back its answer, nothing reports connected yet: no finished signal,
    // no status change, the old button text, and a disabled button.
    void notConnectedUntilTheServerAnswered() {
        openScreen();
        QObject* c = controller();
        c->setProperty("syncEnable", true);
        // Edits, whatever the last test left: the form is unsaved again. The
        // space keeps the next connectScreen an edit too.
        c->setProperty("host", m_apache.url("basic", m_proxy->port()).toString() + " ");
        c->setProperty("account", QString::fromLatin1(ApacheDav::kUser));
        // Clearing the password first makes the next assignment a change, even if the controller
        // already held that password.
        c->setProperty("password", QString());
        c->setProperty("password", QString::fromLatin1(ApacheDav::kPassword));
        // After the edit the status reads unset again, even though the previous test left it
        // connected.
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unset);
        // A delay rule on OPTIONS holds back the server's first answer.
        m_proxy->setRules({{"OPTIONS", Fault::Delay, 600, 1}});
        m_proxy->clearRequests();
        QSignalSpy statuses(&SyncService::instance(), &SyncService::syncStatusChanged);
        QSignalSpy finished(c, SIGNAL(connectFinished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        // Waits until the connect attempt has actually sent OPTIONS, so the 300 ms wait below
        // falls while the answer is held.
        QTRY_VERIFY(std::any_of(m_proxy->requests().cbegin(), m_proxy->requests().cend(),
                                [](const QByteArray& r) { return r.startsWith("OPTIONS"); }));
        QTest::qWait(300);
        // The server has not answered yet.
        QCOMPARE(finished.count(), 0);
        QCOMPARE(statuses.count(), 0);
        // CloudSyncState reports the same unset status as a string.
        QCOMPARE(CloudSyncState::instance().status(), QStringLiteral("unset"));
        QCOMPARE(buttonText(), QStringLiteral("Save and connect"));
        // The button is disabled while a connect is in flight, though its text has not changed
        // yet.
        QVERIFY(!m_app.findItem(QStringLiteral("connectButton"))->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        // The first status change is straight to connected, with none emitted before it.
        QCOMPARE(statuses.value(0).value(0).value<SyncStatus>(), SyncStatus::connected);
        QCOMPARE(buttonText(), QStringLiteral("Connected"));
        QVERIFY(!m_app.findItem(QStringLiteral("connectButton"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!SyncService::uploading(), 10000);
    }

    // The drawer's suffix follows the sync status: "(connected)" after a connect, "(syncing)"
    // while a backup runs, and "(failed)" in red after a failed one, with one toast.
    void drawerShowsTheStatus() {
        connectScreen();
        Navigation::instance().back();
        QVERIFY(m_app.waitForScreen(QStringLiteral("homePage")) ||
                Navigation::instance().depth() == 1);
        m_app.click(m_app.findItem(QStringLiteral("drawerButton")));
        QTRY_COMPARE(drawerSuffix(), QStringLiteral("(connected)"));
        // A failed backup shows in red; a running one as syncing.
        m_proxy->setRules({{"PUT", Fault::Delay, 400}, {"MOVE", Fault::Status, 500}});
        m_toasts.clear();
        // Starts a backup directly, without going through the UI.
        SyncService::backupDatabaseIfEnable();
        QTRY_COMPARE(drawerSuffix(), QStringLiteral("(syncing)"));
        QTRY_COMPARE_WITH_TIMEOUT(drawerSuffix(), QStringLiteral("(failed)"), 10000);
        QQuickItem* suffix = m_app.findItem(QStringLiteral("syncStatusSuffix"));
        QCOMPARE(suffix->property("color").value<QColor>(), QColor("#e53935"));
        QCOMPARE(m_toasts, QStringList{"Cloud backup failed"});
        // Rules are cleared here, while the drawer is still open, and the drawer is closed so the
        // next openScreen does not start with it open.
        m_proxy->clear();
        QObject* drawer = m_app.settingsDrawer();
        QMetaObject::invokeMethod(drawer, "close");
        QTRY_VERIFY(!popupVisible("settingsDrawer"));
    }

    // Adds a third card after taking the copy, so returning to two cards shows the database was
    // replaced by the copy.
    void restoreFromACopy() {
        connectScreen();
        // The last own copy in name order.
        const QString copy = ownCopies().last();
        m_app.createCards({{"Three", "third"}});
        QVERIFY(m_app.waitForCardCount(3));
        m_toasts.clear();
        m_app.click(m_app.findItem(QStringLiteral("restoreBackupEntry")));
        QTRY_VERIFY(popupVisible("cloudRestoreDialog"));
        QQuickItem* entry = nullptr;
        QTRY_VERIFY(!m_app.findItems(QStringLiteral("backupFileEntry")).isEmpty());
        // Matches the list entry by its modelData name; if several match, the last one wins.
        for (QQuickItem* candidate : m_app.findItems(QStringLiteral("backupFileEntry"))) {
            if (candidate->property("modelData").toMap().value("name").toString() == copy)
                entry = candidate;
        }
        QVERIFY(entry);
        QSignalSpy finished(controller(), SIGNAL(restoreFinished(bool)));
        QSignalSpy restoring(controller(), SIGNAL(restoreChanged()));
        m_app.click(entry);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(finished.first().first().toBool(), true);
        // The restoring state changes at least twice: the "Restoring" dialog is shown, then
        // closed.
        QVERIFY(restoring.count() >= 2); // "Restoring" shown, then closed
        QTRY_VERIFY(!popupVisible("restoringDialog"));
        QVERIFY(!popupVisible("cloudRestoreDialog"));
        QCOMPARE(m_toasts, QStringList{"Restore successfully"});
        QVERIFY(m_app.waitForCardCount(2));
        // After a restore the app is back at depth 1.
        QTRY_COMPARE(Navigation::instance().depth(), 1);
        // A copy whose name contains "_restore" appears on the server after the restore.
        QVERIFY(!ownCopies().filter("_restore").isEmpty());
        QCOMPARE(scratchLeft(), QStringList());
    }

    // A failing list or restore: one toast, no dialog left, the database
    // as it was, nothing left in the private folder.
    void failuresCloseEveryDialog_data() {
        // Each row names the HTTP method to fault, the fault kind, a status used only by Status
        // faults (0 otherwise) and the prefix of the expected toast.
        QTest::addColumn<QByteArray>("method");
        // The fault kind is stored as int and cast back to Fault when the rule is set.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // The listing toasts end in ": " followed by a detail, so only the prefix is matched.
        QTest::newRow("list 500") << QByteArray("PROPFIND") << int(Fault::Status) << 500
                                  << "Failed to connect cloud backup service: ";
        QTest::newRow("list malformed") << QByteArray("PROPFIND") << int(Fault::MalformedXml) << 0
                                        << "Failed to connect cloud backup service: ";
        QTest::newRow("download 404")
            << QByteArray("GET") << int(Fault::Status) << 404 << "Cloud backup failed";
        QTest::newRow("download html")
            << QByteArray("GET") << int(Fault::Html) << 0 << "Cloud backup failed";
        QTest::newRow("download empty")
            << QByteArray("GET") << int(Fault::Empty) << 0 << "Cloud backup failed";
        QTest::newRow("download cut")
            << QByteArray("GET") << int(Fault::CutResponse) << 0 << "Cloud backup failed";
        // A stall ends through the 1000 ms idle timeout set in main.
        QTest::newRow("download stall")
            << QByteArray("GET") << int(Fault::Stall) << 0 << "Cloud backup failed";
        // A 507 on PUT makes the restore copy fail after the download has worked.
        QTest::newRow("restore copy 507")
            << QByteArray("PUT") << int(Fault::Status) << 507 << "Cloud backup failed";
    }
    // Every failure, whether while listing or while restoring, leaves one toast, no dialog, an
    // unchanged database and card count, no scratch folder, and the unconnected status on the same
    // screen.
    void failuresCloseEveryDialog() {
        QFETCH(QByteArray, method);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(QString, toast);
        connectScreen();
        // Taken after connecting, so the copies uploaded by the connect are part of "before".
        const QByteArray before = fileHash(m_app.database().path());
        const int cards = int(GlobalState::instance().cardCount());
        m_toasts.clear();
        QSignalSpy finished(controller(), SIGNAL(restoreFinished(bool)));
        // Listing happens as soon as the restore entry is clicked, so a PROPFIND rule must be set
        // before that click.
        if (method == "PROPFIND")
            m_proxy->setRules({{method, Fault(fault), status}});
        m_app.click(m_app.findItem(QStringLiteral("restoreBackupEntry")));
        if (method != "PROPFIND") {
            QTRY_VERIFY(popupVisible("cloudRestoreDialog"));
            QTRY_VERIFY(!m_app.findItems(QStringLiteral("backupFileEntry")).isEmpty());
            // The other rules are set only after the list has loaded, so the listing succeeds and
            // only the chosen file's request fails.
            m_proxy->setRules({{method, Fault(fault), status}});
            m_app.click(m_app.findItems(QStringLiteral("backupFileEntry")).first());
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(finished.first().first().toBool(), false);
        QTRY_VERIFY(!popupVisible("restoringDialog"));
        QTRY_VERIFY(!popupVisible("cloudRestoreDialog"));
        QVERIFY(!UiMessages::instance().dialogOpen());
        QCOMPARE(m_toasts.size(), 1);
        QVERIFY2(m_toasts.first().startsWith(toast), qPrintable(m_toasts.first()));
        // A failed list or restore leaves the status unconnected, even though connectScreen had
        // connected.
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unconnected);
        QCOMPARE(buttonText(), QStringLiteral("Unconnected, click to retry"));
        QCOMPARE(fileHash(m_app.database().path()), before);
        QCOMPARE(int(GlobalState::instance().cardCount()), cards);
        QCOMPARE(m_app.currentScreen()->objectName(), QStringLiteral("cloudSyncScreen"));
        QCOMPARE(scratchLeft(), QStringList());
    }

    // An account or password typed into the address is refused before
    // anything is stored or sent.
    void addressWithCredentialsIsRefused_data() {
        // Each row gives the text put in front of the host, and the scheme to use; the "no scheme"
        // row drops the scheme entirely.
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("user and password") << "alice:typed-in-url-1@"
                                           << "http://";
        QTest::newRow("user only") << "alice@"
                                   << "http://";
        QTest::newRow("no scheme") << "alice:typed-in-url-1@"
                                   << "";
    }
    void addressWithCredentialsIsRefused() {
        QFETCH(QString, userInfo);
        QFETCH(QString, scheme);
        openScreen();
        QObject* c = controller();
        c->setProperty("syncEnable", true);
        const std::optional<WebdavSyncConfig> before = SyncService::loadConfig();
        const QString clean = m_apache.url("basic", m_proxy->port()).toString();
        type("hostField", QString(clean).replace("http://", scheme + userInfo));
        type("accountField", QString::fromLatin1(ApacheDav::kUser));
        type("passwordField", QString::fromLatin1(ApacheDav::kPassword));
        m_proxy->clearRequests();
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("hostError")));
        QCOMPARE(m_app.findItem(QStringLiteral("hostError"))->property("text").toString(),
                 QStringLiteral("Put the account and password in their own fields"));
        QTest::qWait(200);
        QCOMPARE(m_proxy->requests(), QList<QByteArray>());
        // Comparing with the config loaded before shows nothing was saved.
        QCOMPARE(SyncService::loadConfig(), before);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unset);
        QVERIFY(!UiMessages::instance().dialogOpen());
        // Taken out again, the message goes with it.
        type("hostField", clean);
        // Retyping the clean address removes the host error.
        QTRY_VERIFY(!m_app.tryFindItem(QStringLiteral("hostError")));
    }

    // A plain-http host other than the local proxy, with a password, raises a confirmation dialog
    // before anything is sent. Closing it without accepting connects nothing and saves nothing.
    void plainHttpToAnotherHostAsksFirst() {
        openScreen();
        QObject* c = controller();
        c->setProperty("syncEnable", true);
        c->setProperty("host", QStringLiteral("http://192.0.2.1/dav"));
        c->setProperty("account", QStringLiteral("alice"));
        c->setProperty("password", QStringLiteral("pw"));
        QMetaObject::invokeMethod(c, "saveAndConnect");
        QTRY_VERIFY(UiMessages::instance().dialogOpen());
        QCOMPARE(UiMessages::instance().dialogTitle(),
                 QStringLiteral("Send the password unencrypted?"));
        UiMessages::instance().closeDialog();
        QTest::qWait(100);
        QCOMPARE(SyncService::getSyncStatus(), SyncStatus::unset);
        // The saved host is still the proxy URL from an earlier connect, so the refused address
        // was never stored.
        QCOMPARE(SyncService::loadConfig()->webdavHost,
                 m_apache.url("basic", m_proxy->port()).toString());
    }

    // No keychain here: after a connection the password is held for the run;
    // back on the screen the empty field is no error and connecting uses it.
    void withoutAKeychainThePasswordStaysForTheRun() {
        // After going home and coming back, the empty password field shows a placeholder for a
        // password kept in memory. Connecting after an edit uses it with no password error.
        connectScreen();
        Navigation::instance().backToHome();
        openScreen();
        QQuickItem* password = m_app.findItem(QStringLiteral("passwordField"));
        QCOMPARE(password->property("text").toString(), QString());
        QTRY_COMPARE(password->property("placeholderText").toString(),
                     QStringLiteral("Kept until Lumidex closes"));
        // An edit makes the form unsaved, so the button can be pressed.
        type("accountField", QString::fromLatin1(ApacheDav::kUser) + " ");
        QSignalSpy finished(controller(), SIGNAL(connectFinished(bool)));
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!m_app.tryFindItem(QStringLiteral("passwordError")));
        QCOMPARE(buttonText(), QStringLiteral("Connected"));
        QTRY_VERIFY_WITH_TIMEOUT(!SyncService::uploading(), 10000);
        // Still 1: the connect here brought no new notice.
        QCOMPARE(m_keychainNotices, 1); // said once in the whole run
    }

    // Last: from here on the keychain is a real Secret Service of the
    // test's own. The stored password shows as stored, and connecting or
    // retrying with the field left empty uses it.
    void withAKeychainAnEmptyFieldUsesTheStoredPassword() {
        // missing() names an absent tool, or is empty when all tools are present.
        if (const QString absent = PrivateSecretService::missing(); !absent.isEmpty())
            QSKIP(qPrintable(absent + " not installed (scripts/install-deps.sh installs it)"));
        QVERIFY2(m_secretService.start(), qPrintable(m_secretService.error()));
        // Nothing in this process has opened a session bus for the keychain yet.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_secretService.address().toUtf8());
        // main set LUMIDEX_KEYCHAIN to "off"; unsetting it lets the keychain be used.
        qunsetenv("LUMIDEX_KEYCHAIN");
        // A new run of the service: no password kept in memory.
        SyncService::setup(m_app.database(), getStorage(), std::make_shared<KeychainSecretStore>());
        QVERIFY(!SyncService::passwordKeptForThisRun());
        Navigation::instance().backToHome();
        connectScreen();
        // The connect has written the password to the keychain, and reading it back through the
        // store gives the server's password.
        QCOMPARE(await(KeychainSecretStore().read(QStringLiteral("webdav_password"))),
                 std::optional<QString>(QString::fromLatin1(ApacheDav::kPassword)));
        // With a keychain, the password is not also kept in memory.
        QVERIFY(!SyncService::passwordKeptForThisRun());

        Navigation::instance().backToHome();
        openScreen();
        QQuickItem* password = m_app.findItem(QStringLiteral("passwordField"));
        QCOMPARE(password->property("text").toString(), QString());
        QTRY_COMPARE(password->property("placeholderText").toString(),
                     QStringLiteral("Stored in the keychain"));
        // The first try fails on the server's side, the retry connects.
        m_proxy->setRules({{"OPTIONS", Fault::Status, 500, 1}});
        type("accountField", QString::fromLatin1(ApacheDav::kUser) + " ");
        QSignalSpy finished(controller(), SIGNAL(connectFinished(bool)));
        m_toasts.clear();
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(buttonText(), QStringLiteral("Unconnected, click to retry"));
        // An empty password field gives no error when a password is stored.
        QVERIFY(!m_app.tryFindItem(QStringLiteral("passwordError")));
        m_app.click(m_app.findItem(QStringLiteral("connectButton")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(finished.last().first().toBool(), true);
        QCOMPARE(buttonText(), QStringLiteral("Connected"));
        QVERIFY(!m_app.tryFindItem(QStringLiteral("passwordError")));
        QCOMPARE(m_toasts.size(), 1); // the failed try's, no keychain notice
        QTRY_VERIFY_WITH_TIMEOUT(!SyncService::uploading(), 10000);
    }
};

// Sets a temporary home, then the environment variables, before the QGuiApplication and the test
// object are created.
int main(int argc, char** argv) {
    QTemporaryDir home;
    useTemporaryHome(home);
    // Short stalls, and no keychain daemon to wait for: the password is kept
    // for the run, as on a desktop without a keychain.
    qputenv("LUMIDEX_WEBDAV_CONNECT_TIMEOUT_MS", "1000");
    qputenv("LUMIDEX_WEBDAV_IDLE_TIMEOUT_MS", "1000");
    // Turns the keychain off for every test except the last, which unsets it.
    qputenv("LUMIDEX_KEYCHAIN", "off");
    QGuiApplication app(argc, argv);
    TestAppCloud test;
    // Passes argc and argv on, so QtTest's command-line options apply.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_cloud.moc"
