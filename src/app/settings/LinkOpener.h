#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace lumidex {

// Hands addresses to the system (browser, or an app's own link scheme).
namespace LinkOpener {

// Opens an https address in the browser; anything else is refused (false).
bool openWebAddress(const QString& address);
// An app's own scheme ("mqqapi:", "sinaweibo:"): phones only, desktops have
// no such apps to hand it to.
bool openAppLink(const QUrl& link);

// For tests: receives what would go to the system and answers for it;
// an empty function restores the system.
void setSystemOpener(std::function<bool(const QUrl&)> opener);

} // namespace LinkOpener
} // namespace lumidex
