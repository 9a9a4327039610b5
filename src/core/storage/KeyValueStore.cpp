/*
 * Stores typed values in an INI file through QSettings, each value written as text and parsed back
 * by the typed readers. A mutex guards every access to the QSettings object; the typed readers go
 * through read and the writers through writeVariant. Both constructors set up an owner-only folder
 * and file before any write, and getStorage keeps one default store for the process, which the
 * search history helpers use.
 */
#include "KeyValueStore.h"

#include "PrivateFiles.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace lumidex {

namespace {

// The store keeps the server account among other things. QSettings replaces
// the file on every write but keeps the mode of the file it replaces, so a
// file that exists, private, before the first write stays private.
void keepPrivate(const QSettings& settings, bool ownFolder) {
    const QString folder = QFileInfo(settings.fileName()).absolutePath();
    // Only the store's own default folder has its mode narrowed when it already exists; for an
    // explicit file the folder is made 0700 if missing and otherwise left as it is.
    if (ownFolder)
        makeFolderPrivate(folder);
    else
        createFolderPrivate(folder);
    makeFilePrivate(settings.fileName(), true);
}

} // namespace

KeyValueStore::KeyValueStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    keepPrivate(*m_settings, false);
}

KeyValueStore::KeyValueStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("lumidex"),
                                             QStringLiteral("lumidex"))) {
    keepPrivate(*m_settings, true);
}

std::optional<QVariant> KeyValueStore::read(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    // contains separates an absent key from one stored with an empty value, which value() alone
    // could not.
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void KeyValueStore::writeVariant(const QString& key, const QVariant& value) {
    QMutexLocker lock(&m_mutex);
    m_settings->setValue(key, value);
}

std::optional<QString> KeyValueStore::readString(const QString& key) const {
    const auto value = read(key);
    return value ? std::optional(value->toString()) : std::nullopt;
}

std::optional<bool> KeyValueStore::readBool(const QString& key) const {
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    // INI files keep booleans as text.
    const QString text = value->toString();
    // Only the exact words count: "1" or "TRUE" read as absent, not as a boolean.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> KeyValueStore::readInt(const QString& key) const {
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    // E.g. "42" gives 42, while "4.2" or an empty text fail the parse and read as absent.
    const qint64 number = value->toString().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<double> KeyValueStore::readDouble(const QString& key) const {
    const auto value = read(key);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->toString().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QJsonObject> KeyValueStore::readJson(const QString& key) const {
    const auto text = readString(key);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // Valid JSON that is not an object, such as an array, also reads as absent.
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

void KeyValueStore::write(const QString& key, const QString& value) {
    writeVariant(key, value);
}
void KeyValueStore::write(const QString& key, bool value) {
    writeVariant(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}
void KeyValueStore::write(const QString& key, qint64 value) {
    writeVariant(key, QString::number(value));
}
void KeyValueStore::write(const QString& key, double value) {
    // Seventeen significant digits make any double read back as the same double, e.g. 0.1 returns
    // bit for bit.
    writeVariant(key, QString::number(value, 'g', 17));
}
void KeyValueStore::write(const QString& key, const QJsonObject& value) {
    writeVariant(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

void KeyValueStore::remove(const QString& key) {
    QMutexLocker lock(&m_mutex);
    m_settings->remove(key);
}

bool KeyValueStore::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
}

void KeyValueStore::sync() {
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
}

KeyValueStore& getStorage() {
    // A function-local static: built on the first call with thread-safe initialization, and kept
    // until the process exits.
    static KeyValueStore store;
    return store;
}

std::optional<QString> readStorage() {
    return getStorage().readString(QStringLiteral("search_history"));
}

void writeStorage(const QString& text) {
    KeyValueStore& store = getStorage();
    store.write(QStringLiteral("search_history"), text);
    // Synced right away, so the history reaches the file without waiting for QSettings to flush on
    // its own.
    store.sync();
}

}  // namespace lumidex
