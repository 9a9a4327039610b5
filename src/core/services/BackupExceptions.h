#pragma once

#include <QString>

#include <stdexcept>

namespace lumidex {

// The shared backup file is empty or unreadable: typically the application's
// own backup shared back to itself.
class BackupToSelfException : public std::runtime_error {
public:
    explicit BackupToSelfException(const QString& path)
        : std::runtime_error(("backup to self: " + path).toStdString()), m_path(path) {}
    QString path() const { return m_path; }

private:
    QString m_path;
};

}  // namespace lumidex
