// Preferences, themes and translations: the stored values and their
// defaults, and switching language and theme in the running application.
#include "support/AppHarness.h"

#include "app/preferences/AppPreferences.h"
#include "app/preferences/Language.h"
#include "app/preferences/Messages.h"
#include "app/preferences/Preferences.h"
#include "app/preferences/ThemeService.h"
#include "app/shell/AppRoot.h"
#include "app/shell/GlobalState.h"
#include "app/shell/Navigation.h"
#include "core/storage/KeyValueStore.h"

#include <QPointer>
#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

class TestAppPreferences : public QObject {
    Q_OBJECT
private slots:
    void freshInstallationDefaults() {
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(QStringLiteral("prefs.conf")));
        QCOMPARE(ThemeService::userThemeMode(store), ThemeMode::Dark);
        QCOMPARE(preferences::getStoredLanguage(store), QStringLiteral("System"));
        QCOMPARE(preferences::getStoredDisplayCardLines(store), 1);
        QCOMPARE(preferences::getStoredCardTitleLines(store), 2);
    }

    void storedValuesOutsideTheChoicesReadAsDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("4 title lines") << "card_title_lines" << "4" << "4";
        QTest::newRow("50 title lines") << "card_title_lines" << "50" << "2";
        QTest::newRow("all title lines") << "card_title_lines" << "9999" << "9999";
        QTest::newRow("50 content lines") << "card_display_lines" << "50" << "50";
        QTest::newRow("4 content lines") << "card_display_lines" << "4" << "1";
        QTest::newRow("garbage lines") << "card_display_lines" << "many" << "1";
        QTest::newRow("Chinese") << "language" << "中文" << "中文";
        QTest::newRow("lower-case english") << "language" << "english" << "System";
        QTest::newRow("light") << "user_theme_mode" << "light" << "light";
        QTest::newRow("unknown theme") << "user_theme_mode" << "sepia" << "system";
    }
    void storedValuesOutsideTheChoicesReadAsDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QTemporaryDir dir;
        KeyValueStore store(dir.filePath(QStringLiteral("prefs.conf")));
        store.write(key, stored);
        QString value;
        if (key == QLatin1String("card_title_lines"))
            value = QString::number(preferences::getStoredCardTitleLines(store));
        else if (key == QLatin1String("card_display_lines"))
            value = QString::number(preferences::getStoredDisplayCardLines(store));
        else if (key == QLatin1String("language"))
            value = preferences::getStoredLanguage(store);
        else
            value = ThemeService::themeModeToStr(ThemeService::userThemeMode(store));
        QCOMPARE(value, read);
    }

    void languageRules() {
        const QLocale chineseDevice(QLocale::Chinese, QLocale::Taiwan);
        const QLocale germanDevice(QLocale::German, QLocale::Germany);
        QCOMPARE(localeFromLanguage(QStringLiteral("English"), chineseDevice).name(),
                 QStringLiteral("en_US"));
        QVERIFY(isLocalOfZh(QStringLiteral("English"), chineseDevice));
        QCOMPARE(localeFromLanguage(QStringLiteral("中文"), germanDevice).name(),
                 QStringLiteral("zh_CN"));
        QVERIFY(isLocalOfZh(QStringLiteral("中文"), germanDevice));
        QCOMPARE(localeFromLanguage(QStringLiteral("System"), germanDevice), germanDevice);
        QVERIFY(!isLocalOfZh(QStringLiteral("System"), germanDevice));
        QVERIFY(usesChineseTable(chineseDevice));
    }

    void chineseTableKeys() {
        Messages::applyLocale(QLocale(QLocale::Chinese, QLocale::Taiwan), nullptr);
        QCOMPARE(Messages::tr(QStringLiteral("Links")), QStringLiteral("引用"));
        QCOMPARE(Messages::tr(QStringLiteral("Links ")), QStringLiteral("引用数"));
        QCOMPARE(Messages::tr(QStringLiteral("System")), QStringLiteral("跟随系统"));
        QCOMPARE(Messages::tr(QStringLiteral("SYSTEM")), QStringLiteral("SYSTEM"));
        QCOMPARE(Messages::tr(QStringLiteral("(failed)")), QStringLiteral("(failed)"));
        QCOMPARE(Messages::tr(QStringLiteral("Current version: ")), QStringLiteral("当前版本: "));
        QCOMPARE(Messages::tr(QStringLiteral("Project @project already created"),
                              {{QStringLiteral("project"), QStringLiteral("Alpha")}}),
                 QStringLiteral("项目 Alpha 已存在"));
        Messages::applyLocale(QLocale(QLocale::English, QLocale::UnitedStates), nullptr);
        QCOMPARE(Messages::tr(QStringLiteral("Links")), QStringLiteral("Links"));
        QCOMPARE(Messages::tr(QStringLiteral("Project @project already created"),
                              {{QStringLiteral("project"), QStringLiteral("Alpha")}}),
                 QStringLiteral("Project Alpha already created"));
    }

    void startTheApplication() {
        QVERIFY(m_app.start());
        QCOMPARE(AppPreferences::instance().themeMode(), QStringLiteral("dark"));
        m_app.createCards({{"Parent card", ""}, {"Child card", "text", {}, {"Parent card"}}});
        QVERIFY(m_app.waitForCardCount(2));
    }

    void switchingLanguageChangesTextsAtOnce() {
        AppPreferences::instance().setLanguage(QStringLiteral("English"));
        Navigation::instance().toCardViewScreenById(
            GlobalState::metaCards().at(0).id());
        QVERIFY(m_app.waitForScreen(QStringLiteral("cardViewScreen")));
        QQuickItem* copyCard = menuItem(QStringLiteral("copyCard"));
        QVERIFY(copyCard);
        QCOMPARE(copyCard->property("text").toString(), QStringLiteral("Copy card"));

        AppPreferences::instance().setLanguage(QStringLiteral("中文"));
        QCOMPARE(copyCard->property("text").toString(), QStringLiteral("复制卡片"));
        QCOMPARE(menuItem(QStringLiteral("deleteCard"))->property("text").toString(),
                 QStringLiteral("删除卡片"));
        QVERIFY(AppPreferences::instance().chinese());

        AppPreferences::instance().setLanguage(QStringLiteral("English"));
        QCOMPARE(copyCard->property("text").toString(), QStringLiteral("Copy card"));
        QCOMPARE(getStorage().readString(QStringLiteral("language")).value_or(QString()),
                 QStringLiteral("English"));
        Navigation::instance().backToHome();
        QVERIFY(m_app.waitForScreen(QStringLiteral("layout")));
    }

    void themeSwitchChangesColours() {
        const int counter = GlobalState::instance().themeMode();
        const QColor dark = m_app.window()->color();
        QVERIFY(dark.lightness() < 128);
        AppPreferences::instance().setThemeMode(QStringLiteral("light"));
        QTRY_VERIFY(m_app.window()->color().lightness() > 200);
        QCOMPARE(GlobalState::instance().themeMode(), counter + 1);
        QCOMPARE(getStorage().readString(QStringLiteral("user_theme_mode")).value_or(QString()),
                 QStringLiteral("light"));
        AppPreferences::instance().setThemeMode(QStringLiteral("dark"));
        QTRY_COMPARE(m_app.window()->color(), dark);
    }

    void restartRebuildsTheInterface() {
        QQuickItem* before = m_app.findItem(QStringLiteral("homePage"));
        QVERIFY(before);
        QPointer<QQuickItem> old(before);
        AppRoot::instance().restart();
        QTRY_VERIFY(old.isNull());
        QTRY_VERIFY(m_app.tryFindItem(QStringLiteral("homePage")));
        QTRY_COMPARE(m_app.visibleTiles().size(), 2);
    }

private:
    QQuickItem* menuItem(const QString& name) {
        // Menu items exist once the menu was built; open and close it.
        m_app.click(m_app.findItems(QStringLiteral("moreButton")).last());
        QQuickItem* item = nullptr;
        QElapsedTimer timer;
        timer.start();
        while (!(item = m_app.tryFindItem(name)) && timer.elapsed() < 3000)
            QTest::qWait(20);
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        return item;
    }

    AppHarness m_app;
};

LUMIDEX_APP_TEST_MAIN(TestAppPreferences)
#include "tst_app_preferences.moc"
