#pragma once

#include <QJsonObject>
#include <QString>

namespace lumidex {

// The operator's addresses and community ids shipped with the build
// (":/settings/app-info.json"). An empty address hides its entry; an empty
// `updateServer` means the application makes no update request at all.
struct AppInfoSettings {
    QString updateServer; // base address of "/lumidex/config.json"
    QString downloadPage; // what "Check update" opens on desktops
    QString userGuideZh;
    QString userGuideEn;
    QString privacyPolicyPage;
    QString userAgreementPage;
    // Defaults of the remote document's fields.
    QString appVersion;
    QString wechat;
    QString qqGroupNumber;
    QString qqGroupAndroidKey;
    QString qqGroupIosKey;
    QString apkDownloadUrl;
    // Community entries of the Chinese drawer.
    QString wechatAccountName;
    QString wechatArticle;
    QString weiboUid;
    QString weiboPage;

    static AppInfoSettings fromJson(const QJsonObject& json);
    // The shipped settings, read once.
    static const AppInfoSettings& shipped();
    // The settings in force: the shipped ones unless a test replaced them.
    static const AppInfoSettings& current();
    static void setCurrent(const AppInfoSettings& settings);
};

} // namespace lumidex
