#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumidex {

// The platform's file facilities around backups: asking for storage access,
// saving exported bytes where the user chooses, sharing a file, picking one.
// Desktop and phone shells provide their own; the default allows access and
// has no dialogs (headless use, tests).
class PlatformFiles {
public:
    virtual ~PlatformFiles() = default;

    // Phones ask for the storage permission; desktops always allow.
    virtual bool fileAccessAllowed() { return true; }
    // Lets the user choose where to save `bytes` as `fileName`; false when cancelled.
    virtual bool exportBytes(const QString& fileName, const QByteArray& bytes);
    // Offers a file to other applications (phones).
    virtual void shareFile(const QString& path) { Q_UNUSED(path); }
    // Lets the user pick a file; nothing when cancelled.
    virtual std::optional<QString> pickFilePath() { return std::nullopt; }
    // Shared paths may arrive as file URLs on some platforms.
    virtual QString normalizeSharedPath(const QString& path) const;

    static PlatformFiles& headless();
};

}  // namespace lumidex
