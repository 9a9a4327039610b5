#pragma once

#include <QJsonObject>
#include <QString>

namespace lumidex {

struct AppInfoSettings;

// The remote application-information document.
struct AppInfo {
    QString appVersion;
    QString qqGroupNumber;
    QString qqGroupAndroidKey;
    QString apkDownloadUrl;
    QString qqGroupIosKey;
    QString userGuideZh;
    QString userGuideEn;
    QString wechat;
    // False for the built-in defaults: they never announce an update.
    bool fetched = false;

    static AppInfo defaults(const AppInfoSettings& settings);
    // Field by field: a missing or non-string field keeps its default.
    static AppInfo fromJson(const QJsonObject& json, const AppInfo& defaults);
    // Without "wechat", which is only shown in the log.
    QJsonObject toJson() const;
    QString toString() const;
};

} // namespace lumidex
