#include "SettingsController.h"

#include "AppInfoService.h"
#include "AppInfoSettings.h"
#include "FeatureToggle.h"
#include "LinkOpener.h"
#include "app/preferences/AppPreferences.h"
#include "app/preferences/Language.h"
#include "app/preferences/Preferences.h"
#include "app/shell/AppRoot.h"
#include "app/shell/UiMessages.h"
#include "core/util/Logger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrlQuery>

namespace lumidex {

namespace {

std::optional<QLocale>& deviceLocale() {
    static std::optional<QLocale> locale;
    return locale;
}

constexpr int communityToastMs = 3000;
constexpr int longToastMs = 10000;

QVariantList toVariants(const QList<int>& values) {
    QVariantList list;
    for (int value : values)
        list.append(value);
    return list;
}

void copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The QQ app's link to the users' group.
QUrl qqGroupUri(const AppInfo& info) {
    QUrl url;
    QUrlQuery query;
    if (FeatureToggle::isMobile() && !FeatureToggle::isApple()) {
        url = QUrl(QStringLiteral("mqqopensdkapi://bizAgent/qm/qr"));
        query.addQueryItem(QStringLiteral("url"),
                           QStringLiteral("http://qm.qq.com/cgi-bin/qm/qr?from=app&p=android&k=") +
                               info.qqGroupAndroidKey);
    } else {
        url = QUrl(QStringLiteral("mqqapi://card/show_pslcard"));
        query.addQueryItem(QStringLiteral("src_type"), QStringLiteral("internal"));
        query.addQueryItem(QStringLiteral("version"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("uin"), info.qqGroupNumber);
        query.addQueryItem(QStringLiteral("key"), info.qqGroupIosKey);
        query.addQueryItem(QStringLiteral("card_type"), QStringLiteral("group"));
        query.addQueryItem(QStringLiteral("source"), QStringLiteral("external"));
    }
    url.setQuery(query);
    return url;
}

} // namespace

SettingsController::SettingsController(QObject* parent)
    : QObject(parent), m_appInfo(AppInfoService::current()) {
    AppPreferences& preferences = AppPreferences::instance();
    connect(&preferences, &AppPreferences::themeChanged, this,
            &SettingsController::preferencesChanged);
    connect(&preferences, &AppPreferences::linesChanged, this,
            &SettingsController::preferencesChanged);
    connect(&preferences, &AppPreferences::languageChanged, this, [this] {
        emit preferencesChanged();
        emit entriesChanged();
    });
    connect(&FeatureToggle::instance(), &FeatureToggle::changed, this,
            &SettingsController::entriesChanged);

    m_currentVersion = UpdateService::currentVersion();
    QPointer<SettingsController> self(this);
    UpdateService::hasNewVersion().then(this, [self](const UpdateCheck& check) {
        if (self)
            self->setUpdate(check);
    });
}

QString SettingsController::themeMode() const {
    return AppPreferences::instance().themeMode();
}
QString SettingsController::language() const {
    return AppPreferences::instance().language();
}
int SettingsController::displayLines() const {
    return AppPreferences::instance().displayLines();
}
int SettingsController::titleLines() const {
    return AppPreferences::instance().titleLines();
}

QVariantList SettingsController::displayLineChoices() const {
    return toVariants(preferences::displayLineChoices());
}

QVariantList SettingsController::titleLineChoices() const {
    return toVariants(preferences::titleLineChoices());
}

QStringList SettingsController::languageChoices() const {
    return preferences::languageChoices();
}

QStringList SettingsController::themeChoices() const {
    return {QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")};
}

QString SettingsController::updateServer() const {
    return AppInfoSettings::current().updateServer;
}

QString SettingsController::userAgreementPage() const {
    return AppInfoSettings::current().userAgreementPage;
}

QString SettingsController::privacyPolicyPage() const {
    return AppInfoSettings::current().privacyPolicyPage;
}

bool SettingsController::chineseUser() const {
    return isLocalOfZh(language(), deviceLocale().value_or(QLocale::system()));
}

QString SettingsController::userGuideAddress() const {
    return chineseUser() ? m_appInfo.userGuideZh : m_appInfo.userGuideEn;
}

bool SettingsController::communityVisible() const {
    return chineseUser() && (qqGroupVisible() || wechatVisible() || weiboVisible());
}

bool SettingsController::userGuideVisible() const {
    return !userGuideAddress().isEmpty();
}

bool SettingsController::qqGroupVisible() const {
    return chineseUser() && !m_appInfo.qqGroupNumber.isEmpty();
}

bool SettingsController::wechatVisible() const {
    const AppInfoSettings& s = AppInfoSettings::current();
    return chineseUser() &&
           !(FeatureToggle::isMobile() ? s.wechatAccountName : s.wechatArticle).isEmpty();
}

bool SettingsController::weiboVisible() const {
    const AppInfoSettings& s = AppInfoSettings::current();
    return chineseUser() && !(s.weiboUid.isEmpty() && s.weiboPage.isEmpty());
}

bool SettingsController::checkUpdateVisible() const {
    if (!FeatureToggle::allowSelfUpgrade())
        return false;
    // A desktop opens the download page, never a phone's package.
    return FeatureToggle::isMobile() ? !m_appInfo.apkDownloadUrl.isEmpty()
                                     : !AppInfoSettings::current().downloadPage.isEmpty();
}

bool SettingsController::userAgreementVisible() const {
    return !AppInfoSettings::current().userAgreementPage.isEmpty();
}

bool SettingsController::privacyVisible() const {
    return !AppInfoSettings::current().privacyPolicyPage.isEmpty();
}

void SettingsController::setAppInfo(const AppInfo& info) {
    m_appInfo = info;
    emit entriesChanged();
}

void SettingsController::setUpdate(const UpdateCheck& check) {
    m_update = check;
    setAppInfo(AppInfoService::current());
    emit versionChanged();
}

void SettingsController::changeTheme(const QString& mode) {
    UiMessages::instance().changeStatusBarByMode();
    // Saves the mode and raises the theme counter.
    AppPreferences::instance().setThemeMode(mode);
    emit closeRequested();
}

void SettingsController::changeLanguage(const QString& language) {
    AppPreferences::instance().setLanguage(language);
}

void SettingsController::changeDisplayLines(int lines) {
    if (lines == displayLines())
        return;
    AppPreferences::instance().setDisplayLines(lines);
    AppRoot::instance().restart();
}

void SettingsController::changeCardFullTitle(int lines) {
    if (lines == titleLines())
        return;
    AppPreferences::instance().setTitleLines(lines);
    AppRoot::instance().restart();
}

void SettingsController::refreshAppInfo() {
    // Also retries a check that failed before, so the dot can still appear.
    QPointer<SettingsController> self(this);
    UpdateService::hasNewVersion().then(this, [self](const UpdateCheck& check) {
        if (self)
            self->setUpdate(check);
    });
}

void SettingsController::checkUpdate() {
    QPointer<SettingsController> self(this);
    UpdateService::hasNewVersion().then(this, [self](const UpdateCheck& check) {
        if (!self)
            return;
        self->setUpdate(check);
        UiMessages& messages = UiMessages::instance();
        switch (check.state) {
        case UpdateCheck::State::upToDate:
            messages.showInfo(QStringLiteral("Already the latest version"), UiMessages::errorMs);
            return;
        case UpdateCheck::State::unknown:
            messages.showError(QStringLiteral("Failed to check the latest version"));
            return;
        case UpdateCheck::State::newer:
            break;
        }
        const QString address = FeatureToggle::isMobile() ? check.info.apkDownloadUrl
                                                          : AppInfoSettings::current().downloadPage;
        if (!LinkOpener::openWebAddress(address))
            messages.showError(QStringLiteral("Failed to check the latest version"));
    });
}

void SettingsController::openUserGuide() {
    QPointer<SettingsController> self(this);
    AppInfoService::init().then(this, [self](const AppInfo& info) {
        if (!self)
            return;
        self->setAppInfo(info);
        if (!LinkOpener::openWebAddress(self->userGuideAddress()))
            UiMessages::instance().showError(QStringLiteral("Failed to access the user guide"));
    });
}

void SettingsController::joinQQGroup() {
    AppInfoService::init().then(this, [](const AppInfo& info) {
        if (LinkOpener::openAppLink(qqGroupUri(info)))
            return;
        copyToClipboard(info.qqGroupNumber);
        UiMessages::instance().showInfo(QStringLiteral("已拷贝 QQ 群号 ") + info.qqGroupNumber,
                                        communityToastMs);
    });
}

void SettingsController::followWechat() {
    const AppInfoSettings& s = AppInfoSettings::current();
    if (FeatureToggle::isMobile()) {
        copyToClipboard(s.wechatAccountName);
        UiMessages::instance().showInfo(QStringLiteral("已拷贝公众号名字「") + s.wechatAccountName +
                                            QStringLiteral("」，请打开微信关注"),
                                        longToastMs);
        return;
    }
    LinkOpener::openWebAddress(s.wechatArticle);
}

void SettingsController::openWeibo() {
    const AppInfoSettings& s = AppInfoSettings::current();
    QUrl app(QStringLiteral("sinaweibo://userinfo"));
    app.setQuery(QUrlQuery{{QStringLiteral("uid"), s.weiboUid}});
    if (!s.weiboUid.isEmpty() && LinkOpener::openAppLink(app))
        return;
    if (LinkOpener::openWebAddress(s.weiboPage))
        return;
    copyToClipboard(s.weiboPage);
    UiMessages::instance().showInfo(QStringLiteral("已拷贝作者微博链接，请复制到浏览器访问"),
                                    longToastMs);
}

void SettingsController::openUserAgreement() {
    LinkOpener::openWebAddress(AppInfoSettings::current().userAgreementPage);
}

void SettingsController::openPrivacyPolicy() {
    LinkOpener::openWebAddress(AppInfoSettings::current().privacyPolicyPage);
}

void SettingsController::setDeviceLocaleForTesting(const std::optional<QLocale>& locale) {
    deviceLocale() = locale;
}

} // namespace lumidex
