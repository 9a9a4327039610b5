#pragma once

#include <QString>

#include <optional>

namespace lumidex {

// The platform's file facilities around backups: asking for storage access,
// choosing where to save, sharing a file, picking one. Phone shells provide
// their own; the default allows access and has no dialogs (headless use,
// tests). The desktop application asks through its own dialogs instead.
class PlatformFiles {
public:
    virtual ~PlatformFiles() = default;

    // Phones hand files to the share sheet instead of a save dialog.
    virtual bool sharesInsteadOfSaving() const { return false; }
    // Phones ask for the storage permission; desktops always allow.
    virtual bool fileAccessAllowed() { return true; }
    // Where to save a file suggested as `fileName`; nothing when cancelled.
    virtual std::optional<QString> selectSaveFilePath(const QString& fileName);
    // Offers a file to other applications; returns once the file has been
    // handed over (it may be deleted afterwards).
    virtual void shareFile(const QString& path) { Q_UNUSED(path); }
    // Lets the user pick a file; nothing when cancelled.
    virtual std::optional<QString> pickFilePath() { return std::nullopt; }
    // Shared paths may arrive as file URLs on some platforms.
    virtual QString normalizeSharedPath(const QString& path) const;

    static PlatformFiles& headless();
};

}  // namespace lumidex
