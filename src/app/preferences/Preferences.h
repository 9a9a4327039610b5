#pragma once

#include <QList>
#include <QString>

namespace lumidex {

class KeyValueStore;

// Device-local user preferences in the key/value store. A stored value outside
// a key's accepted values reads as that key's default.
namespace preferences {

const QList<int>& displayLineChoices(); // 1, 2, 3, 5, 8, 12, 25, 50, 9999
const QList<int>& titleLineChoices();   // 1, 2, 3, 4, 5, 8, 12, 25, 9999
const QStringList& languageChoices();   // "System", "中文", "English"
constexpr int allLines = 9999;

int getStoredDisplayCardLines(const KeyValueStore& store);
void saveDisplayCardLine(KeyValueStore& store, int lines);
int getStoredCardTitleLines(const KeyValueStore& store);
void saveCardTitleLines(KeyValueStore& store, int lines);
// "System" when nothing, or nothing accepted, is stored.
QString getStoredLanguage(const KeyValueStore& store);
void saveLanguage(KeyValueStore& store, const QString& language);

// Writes the store's pending values to disk on a pool thread.
void persistInBackground(KeyValueStore& store);

}  // namespace preferences
}  // namespace lumidex
