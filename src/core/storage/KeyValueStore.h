#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace lumidex {

// The device-local key/value store over the platform's settings store
// ($XDG_CONFIG_HOME/lumidex/lumidex.ini on Linux), private to the user (file
// 0600, folder 0700). Values are typed; JSON maps are stored as compact JSON
// text. Safe to use from any thread.
class KeyValueStore {
public:
    // A store over an explicit file (tests, tools); the default container
    // comes from getStorage().
    explicit KeyValueStore(const QString& filePath);
    KeyValueStore();

    std::optional<QString> readString(const QString& key) const;
    std::optional<bool> readBool(const QString& key) const;
    std::optional<qint64> readInt(const QString& key) const;
    std::optional<double> readDouble(const QString& key) const;
    std::optional<QJsonObject> readJson(const QString& key) const;

    void write(const QString& key, const QString& value);
    void write(const QString& key, bool value);
    void write(const QString& key, qint64 value);
    void write(const QString& key, int value) { write(key, qint64(value)); }
    void write(const QString& key, double value);
    void write(const QString& key, const QJsonObject& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;

    // Writes pending values to disk.
    void sync();

private:
    std::optional<QVariant> read(const QString& key) const;
    void writeVariant(const QString& key, const QVariant& value);

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
};

// The single handle of the default container, created on the first call.
KeyValueStore& getStorage();

// The search history text under "search_history".
std::optional<QString> readStorage();
void writeStorage(const QString& text);

}  // namespace lumidex
