#pragma once

#include <QString>
#include <QUrl>

namespace lumidex {

// The address a user or a setting typed: trimmed, and https:// in front when
// it names no scheme, so a bare host never sends anything readable. Empty for
// an empty text.
QUrl parseServerAddress(const QString& text, QUrl::ParsingMode mode);

// `subPath` under `base`: its query and fragment dropped, the trailing
// slashes of its path replaced by one.
QUrl urlUnder(QUrl base, const QString& subPath);

// "localhost" or a loopback address; a name that merely looks like one is not.
bool isLoopbackHost(const QString& host);

}  // namespace lumidex
