#include "AppInfoSettings.h"

#include "core/util/Logger.h"

#include <QFile>
#include <QJsonDocument>

#include <optional>

namespace lumidex {

namespace {

std::optional<AppInfoSettings>& replaced() {
    static std::optional<AppInfoSettings> settings;
    return settings;
}

} // namespace

AppInfoSettings AppInfoSettings::fromJson(const QJsonObject& json) {
    const auto text = [&json](const char* key) {
        return json.value(QLatin1String(key)).toString().trimmed();
    };
    AppInfoSettings s;
    s.updateServer = text("update_server");
    s.downloadPage = text("download_page");
    s.userGuideZh = text("user_guide_zh");
    s.userGuideEn = text("user_guide_en");
    s.privacyPolicyPage = text("privacy_policy_page");
    s.userAgreementPage = text("user_agreement_page");
    s.appVersion = text("app_version");
    s.wechat = text("wechat");
    s.qqGroupNumber = text("qq_group_number");
    s.qqGroupAndroidKey = text("qq_group_android_key");
    s.qqGroupIosKey = text("qq_group_ios_key");
    s.apkDownloadUrl = text("apk_download_url");
    s.wechatAccountName = text("wechat_account_name");
    s.wechatArticle = text("wechat_article");
    s.weiboUid = text("weibo_uid");
    s.weiboPage = text("weibo_page");
    return s;
}

const AppInfoSettings& AppInfoSettings::shipped() {
    static const AppInfoSettings settings = [] {
        QFile file(QStringLiteral(":/settings/app-info.json"));
        QJsonParseError error{};
        const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                      ? QJsonDocument::fromJson(file.readAll(), &error)
                                      : QJsonDocument();
        if (!doc.isObject())
            logger().error(QStringLiteral("app info settings not read"),
                           {{"error", error.errorString()}});
        return fromJson(doc.object());
    }();
    return settings;
}

const AppInfoSettings& AppInfoSettings::current() {
    return replaced() ? *replaced() : shipped();
}

void AppInfoSettings::setCurrent(const AppInfoSettings& settings) {
    replaced() = settings;
}

} // namespace lumidex
