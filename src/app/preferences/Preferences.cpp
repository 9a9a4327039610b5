#include "Preferences.h"

#include "core/storage/KeyValueStore.h"

#include <QStringList>
#include <QThreadPool>

namespace lumidex::preferences {

namespace {

const QString displayLinesKey = QStringLiteral("card_display_lines");
const QString titleLinesKey = QStringLiteral("card_title_lines");
const QString languageKey = QStringLiteral("language");

int readChoice(const KeyValueStore& store, const QString& key, const QList<int>& choices,
               int fallback) {
    const auto stored = store.readInt(key);
    return stored && choices.contains(int(*stored)) ? int(*stored) : fallback;
}

}  // namespace

const QList<int>& displayLineChoices() {
    static const QList<int> choices{1, 2, 3, 5, 8, 12, 25, 50, allLines};
    return choices;
}

const QList<int>& titleLineChoices() {
    static const QList<int> choices{1, 2, 3, 4, 5, 8, 12, 25, allLines};
    return choices;
}

const QStringList& languageChoices() {
    static const QStringList choices{QStringLiteral("System"), QStringLiteral("中文"),
                                     QStringLiteral("English")};
    return choices;
}

int getStoredDisplayCardLines(const KeyValueStore& store) {
    return readChoice(store, displayLinesKey, displayLineChoices(), 1);
}

void saveDisplayCardLine(KeyValueStore& store, int lines) {
    store.write(displayLinesKey, lines);
    persistInBackground(store);
}

int getStoredCardTitleLines(const KeyValueStore& store) {
    return readChoice(store, titleLinesKey, titleLineChoices(), 2);
}

void saveCardTitleLines(KeyValueStore& store, int lines) {
    store.write(titleLinesKey, lines);
    persistInBackground(store);
}

QString getStoredLanguage(const KeyValueStore& store) {
    const auto stored = store.readString(languageKey);
    return stored && languageChoices().contains(*stored) ? *stored : languageChoices().first();
}

void saveLanguage(KeyValueStore& store, const QString& language) {
    store.write(languageKey, language);
    persistInBackground(store);
}

void persistInBackground(KeyValueStore& store) {
    QThreadPool::globalInstance()->start([&store] { store.sync(); });
}

}  // namespace lumidex::preferences
