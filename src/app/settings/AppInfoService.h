#pragma once

#include "AppInfo.h"
#include "AppInfoApi.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace lumidex {

// The application information, fetched from the configured update server
// and cached once it arrived. A failed fetch answers the defaults and is not
// cached, so the next call asks again; callers during a fetch share it. With
// no server configured no request is made at all.
namespace AppInfoService {

QFuture<AppInfo> init();
// The cached document, or the defaults while none has arrived.
AppInfo current();

// For tests: forget the cached document and use these time-outs next.
void resetForTesting(AppInfoApi::Timeouts timeouts = {});

} // namespace AppInfoService

// What an update check found. `unknown`: the document could not be fetched.
struct UpdateCheck {
    enum class State { newer, upToDate, unknown };
    State state = State::unknown;
    // The fetched document when `state` is `newer`.
    AppInfo info;
};

namespace UpdateService {

// The installed version (the project's version unless a test set another).
QString currentVersion();
void setCurrentVersionForTesting(const std::optional<QString>& version);
// Newer when the fetched document announces a later version than the
// installed one; up to date also when no server is configured.
QFuture<UpdateCheck> hasNewVersion();

} // namespace UpdateService
} // namespace lumidex
