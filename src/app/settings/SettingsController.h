#pragma once

#include "AppInfo.h"
#include "AppInfoService.h"

#include <QLocale>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

namespace lumidex {

// The settings drawer's state and actions. Created with the drawer, so with
// the home page; a restart of the root builds a new one.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY preferencesChanged)
    Q_PROPERTY(QString language READ language NOTIFY preferencesChanged)
    Q_PROPERTY(int displayLines READ displayLines NOTIFY preferencesChanged)
    Q_PROPERTY(int titleLines READ titleLines NOTIFY preferencesChanged)
    Q_PROPERTY(QVariantList displayLineChoices READ displayLineChoices CONSTANT)
    Q_PROPERTY(QVariantList titleLineChoices READ titleLineChoices CONSTANT)
    Q_PROPERTY(QStringList languageChoices READ languageChoices CONSTANT)
    Q_PROPERTY(QStringList themeChoices READ themeChoices CONSTANT)
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY versionChanged)
    Q_PROPERTY(bool updateKnown READ updateKnown NOTIFY versionChanged)
    // Empty: the build asks no server for updates.
    Q_PROPERTY(QString updateServer READ updateServer CONSTANT)
    Q_PROPERTY(QString userAgreementPage READ userAgreementPage CONSTANT)
    Q_PROPERTY(QString privacyPolicyPage READ privacyPolicyPage CONSTANT)
    // Which entries show; an entry without its address is hidden.
    Q_PROPERTY(bool communityVisible READ communityVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool userGuideVisible READ userGuideVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool qqGroupVisible READ qqGroupVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool wechatVisible READ wechatVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool weiboVisible READ weiboVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool checkUpdateVisible READ checkUpdateVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool userAgreementVisible READ userAgreementVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool privacyVisible READ privacyVisible NOTIFY entriesChanged)
public:
    explicit SettingsController(QObject* parent = nullptr);

    QString themeMode() const;
    QString language() const;
    int displayLines() const;
    int titleLines() const;
    QVariantList displayLineChoices() const;
    QVariantList titleLineChoices() const;
    QStringList languageChoices() const;
    QStringList themeChoices() const;
    QString currentVersion() const { return m_currentVersion; }
    bool updateKnown() const { return m_update.state == UpdateCheck::State::newer; }
    QString updateServer() const;
    QString userAgreementPage() const;
    QString privacyPolicyPage() const;

    bool communityVisible() const;
    bool userGuideVisible() const;
    bool qqGroupVisible() const;
    bool wechatVisible() const;
    bool weiboVisible() const;
    bool checkUpdateVisible() const;
    bool userAgreementVisible() const;
    bool privacyVisible() const;

    Q_INVOKABLE void changeTheme(const QString& mode);
    Q_INVOKABLE void changeLanguage(const QString& language);
    // Both restart the root, so every list is built with the new number.
    Q_INVOKABLE void changeDisplayLines(int lines);
    Q_INVOKABLE void changeCardFullTitle(int lines);

    // Asks for the application information (kept once it was fetched).
    Q_INVOKABLE void refreshAppInfo();
    // Acts on a fresh check: one not yet answered is waited for, a failed
    // one asked again.
    Q_INVOKABLE void checkUpdate();
    Q_INVOKABLE void openUserGuide();
    Q_INVOKABLE void joinQQGroup();
    Q_INVOKABLE void followWechat();
    Q_INVOKABLE void openWeibo();
    Q_INVOKABLE void openUserAgreement();
    Q_INVOKABLE void openPrivacyPolicy();

    // For tests: the device locale that "System" stands for.
    static void setDeviceLocaleForTesting(const std::optional<QLocale>& locale);

signals:
    void preferencesChanged();
    void versionChanged();
    void entriesChanged();
    // The theme changed: the drawer closes.
    void closeRequested();

private:
    void setAppInfo(const AppInfo& info);
    void setUpdate(const UpdateCheck& check);
    bool chineseUser() const;
    QString userGuideAddress() const;

    QString m_currentVersion = QStringLiteral("1.0.0");
    UpdateCheck m_update;
    AppInfo m_appInfo;
};

} // namespace lumidex
