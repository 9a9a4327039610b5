// The settings drawer in the real application: which entries show for each
// language and platform, each entry reaching its flow, line counts that
// restart the root and survive it, the theme closing the drawer, and the
// language switching while the drawer is open.
#include "support/AppHarness.h"

#include "app/preferences/AppPreferences.h"
#include "app/settings/AppInfoService.h"
#include "app/settings/AppInfoSettings.h"
#include "app/settings/FeatureToggle.h"
#include "app/settings/LinkOpener.h"
#include "app/settings/SettingsController.h"
#include "app/shell/AppRoot.h"
#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"

#include <QClipboard>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

AppInfoSettings fullSettings() {
    AppInfoSettings s;
    s.downloadPage = QStringLiteral("https://example.org/download");
    s.userGuideZh = QStringLiteral("https://example.org/guide-zh");
    s.userGuideEn = QStringLiteral("https://example.org/guide-en");
    s.privacyPolicyPage = QStringLiteral("https://example.org/privacy");
    s.userAgreementPage = QStringLiteral("https://example.org/agreement");
    s.appVersion = QStringLiteral("1.0.0");
    s.qqGroupNumber = QStringLiteral("123456");
    s.apkDownloadUrl = QStringLiteral("https://example.org/app.apk");
    s.wechatAccountName = QStringLiteral("Lumidex");
    s.wechatArticle = QStringLiteral("https://example.org/wechat");
    s.weiboPage = QStringLiteral("https://example.org/weibo");
    return s;
}

const QStringList optionalEntries{
    QStringLiteral("importBackupEntry"),  QStringLiteral("userGuideEntry"),
    QStringLiteral("qqGroupEntry"),       QStringLiteral("wechatEntry"),
    QStringLiteral("weiboEntry"),         QStringLiteral("checkUpdateEntry"),
    QStringLiteral("currentVersionText"), QStringLiteral("privacyPolicyEntry"),
    QStringLiteral("userAgreementEntry"), QStringLiteral("privacyEntry")};

// Serves one application-information document, counting requests.
class DocumentServer : public QObject {
public:
    explicit DocumentServer(QByteArray body) : m_body(std::move(body)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++requests;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 " + status +
                                  "\r\nContent-Type: application/json\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    int requests = 0;
    QByteArray status = "200 OK";

private:
    QTcpServer m_server;
    QByteArray m_body;
};

} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

    AppHarness m_app;
    QList<QUrl> m_opened;
    bool m_systemOpens = true;

    QObject* drawer() { return m_app.settingsDrawer(); }
    QObject* controller() {
        QObject* d = drawer();
        return d ? d->property("controller").value<QObject*>() : nullptr;
    }
    void openDrawer() {
        QObject* d = drawer();
        QVERIFY(d);
        QMetaObject::invokeMethod(d, "open");
        QTRY_VERIFY(d->property("opened").toBool());
    }
    void closeDrawer() {
        QObject* d = drawer();
        QVERIFY(d);
        QMetaObject::invokeMethod(d, "close");
        QTRY_VERIFY(!d->property("visible").toBool());
    }
    // A new root, so a new controller reads the settings in force.
    void rebuild() {
        QPointer<QQuickItem> old(m_app.findItem(QStringLiteral("homePage")));
        AppInfoService::resetForTesting();
        AppRoot::instance().restart();
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
    }
    void choose(const QString& choiceName, int index) {
        QQuickItem* combo = m_app.findItem(choiceName);
        QVERIFY(combo);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    }
    QString entryText(const char* name) {
        QQuickItem* item = m_app.findItem(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }

private slots:
    void initTestCase() {
        LinkOpener::setSystemOpener([this](const QUrl& url) {
            m_opened.append(url);
            return m_systemOpens;
        });
        AppInfoSettings::setCurrent(fullSettings());
        QVERIFY(m_app.start());
        // Tall enough for every entry of the Chinese drawer.
        m_app.resize(420, 1300);
        AppPreferences::instance().setLanguage(QStringLiteral("English"));
    }
    void cleanup() {
        m_opened.clear();
        m_systemOpens = true;
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
        if (QObject* d = m_app.settingsDrawer(); d && d->property("visible").toBool())
            closeDrawer();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void entriesShownByLanguageAndPlatform_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("chineseDevice");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("apple");
        QTest::addColumn<bool>("chinesePrivacy");
        QTest::addColumn<bool>("addresses");
        QTest::addColumn<QStringList>("shown");
        const QStringList desktop{"importBackupEntry", "userGuideEntry", "checkUpdateEntry",
                                  "privacyPolicyEntry"};
        const QStringList community{"qqGroupEntry", "wechatEntry", "weiboEntry"};
        QTest::newRow("desktop, English")
            << "English" << false << false << false << false << true << desktop;
        QTest::newRow("desktop, System on an English device")
            << "System" << false << false << false << false << true << desktop;
        QTest::newRow("desktop, 中文")
            << "中文" << false << false << false << false << true << desktop + community;
        QTest::newRow("English on a Chinese device")
            << "English" << true << false << false << false << true << desktop + community;
        QTest::newRow("macOS") << "English" << false << false << true << false << true
                               << QStringList{"importBackupEntry", "userGuideEntry",
                                              "currentVersionText", "privacyPolicyEntry"};
        QTest::newRow("Android, 中文")
            << "中文" << false << true << false << false << true
            << QStringList{"userGuideEntry", "checkUpdateEntry", "privacyPolicyEntry"} + community;
        QTest::newRow("iOS") << "English" << false << true << true << false << true
                             << QStringList{"userGuideEntry", "currentVersionText",
                                            "privacyPolicyEntry"};
        QTest::newRow("privacy toggle on")
            << "English" << false << false << false << true << true
            << QStringList{"importBackupEntry", "userGuideEntry", "checkUpdateEntry",
                           "userAgreementEntry", "privacyEntry"};
        QTest::newRow("no addresses, 中文")
            << "中文" << false << false << false << false << false
            << QStringList{"importBackupEntry", "currentVersionText", "privacyPolicyEntry"};
    }
    void entriesShownByLanguageAndPlatform() {
        QFETCH(QString, language);
        QFETCH(bool, chineseDevice);
        QFETCH(bool, mobile);
        QFETCH(bool, apple);
        QFETCH(bool, chinesePrivacy);
        QFETCH(bool, addresses);
        QFETCH(QStringList, shown);
        FeatureToggle::setOverrides({mobile, apple, chinesePrivacy});
        SettingsController::setDeviceLocaleForTesting(
            chineseDevice ? QLocale(QLocale::Chinese, QLocale::China)
                          : QLocale(QLocale::English, QLocale::UnitedStates));
        AppInfoSettings::setCurrent(addresses ? fullSettings() : AppInfoSettings{});
        AppPreferences::instance().setLanguage(language);
        rebuild();
        openDrawer();
        for (const QString& name : optionalEntries)
            QVERIFY2(bool(m_app.tryFindItem(name)) == shown.contains(name), qPrintable(name));
        // Always there.
        for (const char* name :
             {"cloudBackupEntry", "exportBackupEntry", "exportMarkdownEntry", "trashEntry",
              "languageChoice", "themeModeChoice", "displayLinesChoice", "titleLinesChoice"})
            QVERIFY2(m_app.tryFindItem(QString::fromLatin1(name)), name);
        closeDrawer();
        FeatureToggle::setOverrides({});
        SettingsController::setDeviceLocaleForTesting(std::nullopt);
        AppInfoSettings::setCurrent(fullSettings());
        AppPreferences::instance().setLanguage(QStringLiteral("English"));
    }

    void versionShowsUnderCheckUpdate() {
        rebuild();
        openDrawer();
        QQuickItem* entry = m_app.findItem(QStringLiteral("checkUpdateEntry"));
        QVERIFY(entry);
        QCOMPARE(entry->property("subtitle").toString(),
                 QStringLiteral("current ") + UpdateService::currentVersion());
    }

    void entriesReachTheirScreens_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        QTest::newRow("cloud backup") << "cloudBackupEntry"
                                      << "/cloud_sync"
                                      << "";
        QTest::newRow("trash") << "trashEntry"
                               << "/trash"
                               << "trashScreen";
        QTest::newRow("privacy policy") << "privacyPolicyEntry"
                                        << "/privacy_policy"
                                        << "privacyPolicyScreen";
    }
    void entriesReachTheirScreens() {
        QFETCH(QString, entry);
        QFETCH(QString, route);
        QFETCH(QString, screen);
        openDrawer();
        QObject* d = drawer();
        QVERIFY(d);
        m_app.click(m_app.findItem(entry));
        QTRY_COMPARE(Navigation::instance().currentRoute(), route);
        QTRY_VERIFY(!d->property("visible").toBool());
        if (!screen.isEmpty())
            QVERIFY(m_app.waitForScreen(screen));
    }

    void privacyPolicyNamesTheUpdateServer() {
        Navigation::instance().toPrivacyWithUserAgreementScreen();
        QVERIFY(m_app.waitForScreen(QStringLiteral("privacyPolicyScreen")));
        QQuickItem* server = m_app.findItem(QStringLiteral("updateServerText"));
        QVERIFY(server);
        QVERIFY(server->property("text").toString().endsWith(QStringLiteral("none")));
    }

    void publishedPagesOpenInTheBrowser() {
        Navigation::instance().toPrivacyScreen();
        QVERIFY(m_app.waitForScreen(QStringLiteral("privacyScreen")));
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/privacy"))});
        Navigation::instance().toUserAgreementScreen();
        QVERIFY(m_app.waitForScreen(QStringLiteral("userAgreementScreen")));
        QCOMPARE(m_opened.last(), QUrl(QStringLiteral("https://example.org/agreement")));
    }

    void userGuideFollowsTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("guide");
        QTest::newRow("English") << "English"
                                 << "https://example.org/guide-en";
        QTest::newRow("中文") << "中文"
                              << "https://example.org/guide-zh";
    }
    void userGuideFollowsTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, guide);
        AppPreferences::instance().setLanguage(language);
        openDrawer();
        m_app.click(m_app.findItem(QStringLiteral("userGuideEntry")));
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(guide)});
        AppPreferences::instance().setLanguage(QStringLiteral("English"));
    }

    void onlyHttpsAddressesAreOpened() {
        AppInfoSettings insecure = fullSettings();
        insecure.userGuideEn = QStringLiteral("http://example.org/guide");
        AppInfoSettings::setCurrent(insecure);
        rebuild();
        openDrawer();
        m_app.click(m_app.findItem(QStringLiteral("userGuideEntry")));
        QTRY_VERIFY(UiMessages::instance().toastVisible());
        QCOMPARE(UiMessages::instance().toastText(),
                 QStringLiteral("Failed to access the user guide"));
        QVERIFY(UiMessages::instance().toastIsError());
        QVERIFY(m_opened.isEmpty());
        AppInfoSettings::setCurrent(fullSettings());
    }

    void checkUpdateWithoutAnUpdate() {
        rebuild();
        openDrawer();
        QVERIFY(!m_app.tryFindItem(QStringLiteral("updateDot")));
        m_app.click(m_app.findItem(QStringLiteral("checkUpdateEntry")));
        QTRY_COMPARE(UiMessages::instance().toastText(),
                     QStringLiteral("Already the latest version"));
        QVERIFY(!UiMessages::instance().toastIsError());
        QVERIFY(m_opened.isEmpty());
    }

    void checkUpdateOpensTheDownloadPage() {
        DocumentServer server(
            "{\"app_version\":\"1.3.0\",\"apk_download_url\":\"https://x/app.apk\"}");
        AppInfoSettings settings = fullSettings();
        settings.updateServer = server.base();
        AppInfoSettings::setCurrent(settings);
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.2.0"));
        rebuild();
        QTRY_VERIFY(controller() && controller()->property("updateKnown").toBool());
        openDrawer();
        QVERIFY(m_app.findItem(QStringLiteral("updateDot")));
        m_app.click(m_app.findItem(QStringLiteral("checkUpdateEntry")));
        // A desktop opens the download page, not the phone package.
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/download"))});
        closeDrawer();
        // The drawer shown again asks again: the cached document, no request.
        openDrawer();
        QTest::qWait(200);
        QCOMPARE(server.requests, 1);

        m_systemOpens = false;
        m_app.click(m_app.findItem(QStringLiteral("checkUpdateEntry")));
        QTRY_COMPARE(UiMessages::instance().toastText(),
                     QStringLiteral("Failed to check the latest version"));
        QVERIFY(UiMessages::instance().toastIsError());
        UpdateService::setCurrentVersionForTesting(std::nullopt);
        AppInfoSettings::setCurrent(fullSettings());
        rebuild();
    }

    void failedCheckIsReportedAndAskedAgain() {
        DocumentServer server("{\"app_version\":\"1.3.0\"}");
        server.status = "500 Internal Server Error";
        AppInfoSettings settings = fullSettings();
        settings.updateServer = server.base();
        AppInfoSettings::setCurrent(settings);
        UpdateService::setCurrentVersionForTesting(QStringLiteral("1.2.0"));
        rebuild();
        openDrawer();
        // The controller's own check and the drawer's refresh have failed.
        QTRY_VERIFY(server.requests >= 1);
        QTest::qWait(300);
        QVERIFY(!controller()->property("updateKnown").toBool());
        for (int click = 1; click <= 2; ++click) {
            const int before = server.requests;
            UiMessages::instance().showInfo(QStringLiteral("-"));
            m_app.click(m_app.findItem(QStringLiteral("checkUpdateEntry")));
            QTRY_COMPARE(UiMessages::instance().toastText(),
                         QStringLiteral("Failed to check the latest version"));
            QVERIFY(UiMessages::instance().toastIsError());
            QCOMPARE(server.requests, before + 1);
        }
        // The server answers again: the next click finds the update.
        server.status = "200 OK";
        closeDrawer();
        openDrawer();
        QTRY_VERIFY(controller()->property("updateKnown").toBool());
        QVERIFY(m_opened.isEmpty());
        UpdateService::setCurrentVersionForTesting(std::nullopt);
        AppInfoSettings::setCurrent(fullSettings());
        rebuild();
    }

    void communityEntriesOnTheDesktop() {
        AppPreferences::instance().setLanguage(QStringLiteral("中文"));
        openDrawer();
        // No QQ app to hand the group link to: the number is copied.
        m_app.click(m_app.findItem(QStringLiteral("qqGroupEntry")));
        QTRY_COMPARE(UiMessages::instance().toastText(), QStringLiteral("已拷贝 QQ 群号 123456"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123456"));
        m_app.click(m_app.findItem(QStringLiteral("wechatEntry")));
        QTRY_COMPARE(m_opened.value(0), QUrl(QStringLiteral("https://example.org/wechat")));
        m_app.click(m_app.findItem(QStringLiteral("weiboEntry")));
        QTRY_COMPARE(m_opened.value(1), QUrl(QStringLiteral("https://example.org/weibo")));
        QCOMPARE(m_opened.size(), 2);
        AppPreferences::instance().setLanguage(QStringLiteral("English"));
    }

    void languageSwitchesWhileTheDrawerIsOpen() {
        openDrawer();
        QCOMPARE(entryText("checkUpdateEntry"), QStringLiteral("Check update"));
        const QStringList languages = controller()->property("languageChoices").toStringList();
        choose(QStringLiteral("languageChoice"), int(languages.indexOf(QStringLiteral("中文"))));
        QTRY_COMPARE(entryText("checkUpdateEntry"), QStringLiteral("检查更新"));
        QCOMPARE(entryText("cloudBackupEntry"), QStringLiteral("云备份"));
        QVERIFY(drawer()->property("visible").toBool());
        choose(QStringLiteral("languageChoice"), int(languages.indexOf(QStringLiteral("English"))));
        QTRY_COMPARE(entryText("checkUpdateEntry"), QStringLiteral("Check update"));
        QCOMPARE(AppPreferences::instance().language(), QStringLiteral("English"));
    }

    void themeChoiceClosesTheDrawer() {
        openDrawer();
        QCOMPARE(AppPreferences::instance().themeMode(), QStringLiteral("dark"));
        choose(QStringLiteral("themeModeChoice"), 1); // light
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QCOMPARE(AppPreferences::instance().themeMode(), QStringLiteral("light"));
        openDrawer();
        choose(QStringLiteral("themeModeChoice"), 2); // dark
        QTRY_VERIFY(!drawer()->property("visible").toBool());
        QCOMPARE(AppPreferences::instance().themeMode(), QStringLiteral("dark"));
    }

    void lineCountsRestartTheRootAndSurviveIt_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("lines");
        QTest::newRow("4 title lines") << "titleLinesChoice" << 4;
        QTest::newRow("5 content lines") << "displayLinesChoice" << 5;
    }
    void lineCountsRestartTheRootAndSurviveIt() {
        QFETCH(QString, choice);
        QFETCH(int, lines);
        openDrawer();
        QPointer<QQuickItem> oldPage(m_app.findItem(QStringLiteral("homePage")));
        const QVariantList values =
            controller()
                ->property(choice == QLatin1String("titleLinesChoice") ? "titleLineChoices"
                                                                       : "displayLineChoices")
                .toList();
        choose(choice, int(values.indexOf(lines)));
        // The root was rebuilt, the drawer with it (closed).
        QTRY_VERIFY(oldPage.isNull());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
        QVERIFY(!drawer()->property("visible").toBool());
        const int stored = choice == QLatin1String("titleLinesChoice")
                               ? AppPreferences::instance().titleLines()
                               : AppPreferences::instance().displayLines();
        QCOMPARE(stored, lines);
        openDrawer();
        QQuickItem* combo = m_app.findItem(choice);
        QVERIFY(combo);
        QCOMPARE(combo->property("currentText").toString(), QString::number(lines));
    }
};

LUMIDEX_APP_TEST_MAIN(TestAppSettings)
#include "tst_app_settings.moc"
