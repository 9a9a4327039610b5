#pragma once

#include "core/db/MyDatabase.h"
#include "core/repositories/MetaCardList.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/repositories/TrashRepository.h"

#include <QFuture>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace lumidex::cli {

// The core services over the database chosen with --db, for one command;
// the file must exist (see existingDatabasePath).
struct CardStore {
    CardStore();
    MyDatabase db;
    MetaCardRepository cards;
    TrashRepository trash;
    ProjectRepository projects;

    // Every card, newest change first, as the application's shared list.
    MetaCardList allCards();
};

// Bad input: one line on standard error and exit status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Option parsing for one command: flags, repeated and single values.
class Options {
public:
    Options(QStringList args, const QStringList& valueOptions, const QStringList& flags);
    bool flag(const QString& name) const { return m_flags.contains(name); }
    QStringList values(const QString& name) const { return m_values.value(name); }
    std::optional<QString> value(const QString& name) const;
    const QStringList& positional() const { return m_positional; }
    // Exactly `count` positional arguments, else a UsageError with `usage`.
    void expectPositional(qsizetype min, qsizetype max, const QString& usage) const;

private:
    QHash<QString, QStringList> m_values;
    QSet<QString> m_flags;
    QStringList m_positional;
};

// Throws when `target` exists and `options` lack --force: files are never
// replaced unasked.
void refuseExistingTarget(const QString& target, const Options& options);

// Runs a command body: a UsageError becomes one line and exit status 2,
// any other failure one line and exit status 1.
int guarded(const std::function<int()>& body);

QString readStandardInput();
void printCardsJson(const QList<MetaCard>& cards);
QString cardLine(const MetaCard& card);
void printCardDetails(const MetaCard& card);

}  // namespace lumidex::cli
