#pragma once

#include <QString>

namespace lumidex {

// Makes `path` a folder that only this user can enter: created with mode 0700
// (parents as the umask says), a looser mode of our own folder tightened. False,
// with `error` set, when the path is a link, not a folder, or someone else's.
bool ensurePrivateFolder(const QString& path, QString* error = nullptr);

// Where this user's hand-over sockets live: "lumidex" under $XDG_RUNTIME_DIR
// when that is an absolute folder of ours that nobody else may enter; without
// one, a private folder in our cache location. Never a shared temporary
// folder, where another user could take a name first. Empty, with `error`
// set, when no private folder can be had.
QString handOverFolder(QString* error = nullptr);

} // namespace lumidex
