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

// A typed address split at its user information ("user:secret@"), which
// would put a password into settings files and process listings.
struct AddressCredentials {
    QString address;          // the text without the user information
    QString user;             // percent-decoded; empty when none was given
    bool hadUserInfo = false; // an "@" before the host, even with nothing in front
    bool hadPassword = false;
};
AddressCredentials splitAddressCredentials(const QString& text);

// "localhost" or a loopback address; a name that merely looks like one is not.
bool isLoopbackHost(const QString& host);

}  // namespace lumidex
