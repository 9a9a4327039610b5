#pragma once

#include "AppInfo.h"
#include "AppInfoApi.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace lumidex {

// The application information, fetched at most once per process from the
// configured update server and cached (a failed fetch caches the defaults).
// With no server configured no request is made at all.
namespace AppInfoService {

QFuture<AppInfo> init();
// The cached document, or the defaults while none has arrived.
AppInfo current();

// For tests: forget the cached document and use these time-outs next.
void resetForTesting(AppInfoApi::Timeouts timeouts = {});

} // namespace AppInfoService

namespace UpdateService {

// The installed version (the project's version unless a test set another).
QString currentVersion();
void setCurrentVersionForTesting(const std::optional<QString>& version);
// The fetched document when it announces a newer version than the installed one.
QFuture<std::optional<AppInfo>> hasNewVersion();

} // namespace UpdateService
} // namespace lumidex
