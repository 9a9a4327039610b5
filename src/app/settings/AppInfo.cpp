#include "AppInfo.h"

#include "AppInfoSettings.h"

namespace lumidex {

AppInfo AppInfo::defaults(const AppInfoSettings& s) {
    AppInfo info;
    info.appVersion = s.appVersion.isEmpty() ? QStringLiteral("1.0.0") : s.appVersion;
    info.qqGroupNumber = s.qqGroupNumber;
    info.qqGroupAndroidKey = s.qqGroupAndroidKey;
    info.apkDownloadUrl = s.apkDownloadUrl;
    info.qqGroupIosKey = s.qqGroupIosKey;
    info.userGuideZh = s.userGuideZh;
    info.userGuideEn = s.userGuideEn;
    info.wechat = s.wechat;
    return info;
}

AppInfo AppInfo::fromJson(const QJsonObject& json, const AppInfo& defaults) {
    const auto field = [&json](const char* key, const QString& fallback) {
        const QJsonValue value = json.value(QLatin1String(key));
        return value.isString() ? value.toString() : fallback;
    };
    AppInfo info;
    info.appVersion = field("app_version", defaults.appVersion);
    info.qqGroupNumber = field("qq_group_number", defaults.qqGroupNumber);
    info.qqGroupAndroidKey = field("qq_group_android_key", defaults.qqGroupAndroidKey);
    info.apkDownloadUrl = field("apk_download_url", defaults.apkDownloadUrl);
    info.qqGroupIosKey = field("qq_group_ios_key", defaults.qqGroupIosKey);
    info.userGuideZh = field("user_guide_zh", defaults.userGuideZh);
    info.userGuideEn = field("user_guide_en", defaults.userGuideEn);
    info.wechat = field("wechat", defaults.wechat);
    info.fetched = true;
    return info;
}

QJsonObject AppInfo::toJson() const {
    return {{QStringLiteral("app_version"), appVersion},
            {QStringLiteral("qq_group_number"), qqGroupNumber},
            {QStringLiteral("qq_group_android_key"), qqGroupAndroidKey},
            {QStringLiteral("apk_download_url"), apkDownloadUrl},
            {QStringLiteral("qq_group_ios_key"), qqGroupIosKey},
            {QStringLiteral("user_guide_zh"), userGuideZh},
            {QStringLiteral("user_guide_en"), userGuideEn}};
}

QString AppInfo::toString() const {
    return QStringLiteral("AppInfo{appVersion: %1, qqGroupNumber: %2, qqGroupAndroidKey: %3, "
                          "apkDownloadUrl: %4, qqGroupIosKey: %5, userGuideZh: %6, "
                          "userGuideEn: %7, wechat: %8}")
        .arg(appVersion, qqGroupNumber, qqGroupAndroidKey, apkDownloadUrl, qqGroupIosKey,
             userGuideZh, userGuideEn, wechat);
}

} // namespace lumidex
