/*
 * Shared plumbing for the card commands. CardStore resolves a database file that must already
 * exist and builds the repositories over it. Options splits a command's arguments, guarded turns
 * thrown errors into exit statuses, and the print helpers write cards as single lines, detail
 * blocks or JSON arrays. A command parses its Options before building a CardStore, so bad usage is
 * reported before any database is opened.
 */
#include "CardStore.h"

#include "CliCommand.h"
#include "DatabasePath.h"
#include "core/model/TextUtil.h"
#include "core/storage/KeyValueStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace lumidex::cli {

// existingDatabasePath throws when the file is missing, so construction fails before db opens
// anything. Members are initialized in declaration order and db comes first, so cards, trash and
// projects are built over an opened database.
CardStore::CardStore()
    : db(existingDatabasePath()), cards(db, getStorage()), trash(db), projects(db) {}

MetaCardList CardStore::allCards() {
    // Blocks on result(), so the call returns only once the read has finished.
    return db.run([](DbSession& s) { return MetaCardRepository::listAllMetaCards(s); }).result();
}

// Consumes args from the front. A value option takes the next argument, so "--tag a --tag b"
// stores ["a", "b"] under --tag. A lone "--" ends option parsing, and everything after it becomes
// positional, even when it starts with "--".
Options::Options(QStringList args, const QStringList& valueOptions, const QStringList& flags) {
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--")) {
            m_positional += args;
            break;
        }
        if (valueOptions.contains(arg)) {
            // A value option given as the last argument has nothing left to take.
            if (args.isEmpty())
                throw UsageError(arg + QStringLiteral(" needs a value"));
            m_values[arg].append(args.takeFirst());
        } else if (flags.contains(arg)) {
            m_flags.insert(arg);
        } else if (arg.startsWith(QLatin1String("--"))) {
            // Not its value: "--password=…" must not be repeated on the screen.
            throw UsageError(QStringLiteral("unknown option ") +
                             arg.section(QLatin1Char('='), 0, 0));
        } else {
            // Anything not starting with "--", including "-" and "-x", is positional.
            m_positional.append(arg);
        }
    }
}

// For single-value options, a repeated option is a usage error rather than a silent pick of one
// value; an absent option gives nullopt.
std::optional<QString> Options::value(const QString& name) const {
    const QStringList values = m_values.value(name);
    if (values.size() > 1)
        throw UsageError(name + QStringLiteral(" given more than once"));
    return values.isEmpty() ? std::nullopt : std::optional<QString>(values.first());
}

// Both bounds are inclusive, so (0, 1) accepts none or one.
void Options::expectPositional(qsizetype min, qsizetype max, const QString& usage) const {
    if (m_positional.size() < min || m_positional.size() > max)
        throw UsageError(QStringLiteral("usage: ") + usage);
}

void refuseExistingTarget(const QString& target, const Options& options) {
    const QFileInfo info(target);
    // isSymLink is checked as well because exists() follows the link and is false for a dangling
    // link, which would otherwise be replaced without --force.
    if ((info.exists() || info.isSymLink()) && !options.flag(QStringLiteral("--force")))
        throw std::runtime_error(
            QStringLiteral("%1 exists; use --force to replace it").arg(target).toStdString());
}

// UsageError is caught first because it derives from std::runtime_error; swapping the handlers
// would report bad usage with status 1. Exceptions not derived from std::exception are not caught
// here.
int guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& error) {
        printError(QString::fromUtf8(error.what()));
        return 2;
    } catch (const std::exception& error) {
        printError(QString::fromUtf8(error.what()));
        return 1;
    }
}

QString readStandardInput() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw std::runtime_error("cannot read standard input");
    return QString::fromUtf8(in.readAll());
}

void printCardsJson(const QList<MetaCard>& cards) {
    // Written piece by piece: the card form keeps its key order.
    QByteArray out = "[";
    // Commas go only between elements, so an empty list prints "[]".
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i > 0)
            out += ',';
        out += cards[i].toJsonBytes();
    }
    out += ']';
    printLine(QString::fromUtf8(out));
}

// The line is the id, two blanks, the update time with its year, two blanks and the title. Tags a
// and b then add "  #a #b"; an untagged card has no tag part.
QString cardLine(const MetaCard& card) {
    QString line = card.id() + QStringLiteral("  ") + card.humanizedUpdatedAtWithYear() +
                   QStringLiteral("  ") + card.title();
    if (!card.tags().isEmpty())
        line += QStringLiteral("  #") + card.tags().join(QStringLiteral(" #"));
    return line;
}

namespace {

// Each linked card appears as "Title (id)", joined by ", ". No links give an empty string.
QString titles(const QList<MetaCard>& cards) {
    QStringList list;
    for (const MetaCard& card : cards)
        list.append(card.title() + QStringLiteral(" (") + card.id() + QLatin1Char(')'));
    return list.join(QStringLiteral(", "));
}

}  // namespace

void printCardDetails(const MetaCard& card) {
    printLine(QStringLiteral("id: ") + card.id());
    printLine(QStringLiteral("title: ") + card.title());
    // A card without a creation time prints the label with nothing after it.
    printLine(QStringLiteral("created: ") +
              (card.createdAt() ? humanizedTime(*card.createdAt(), true) : QString()));
    printLine(QStringLiteral("updated: ") + card.humanizedUpdatedAtWithYear());
    printLine(QStringLiteral("tags: ") + card.tags().join(QStringLiteral(", ")));
    printLine(QStringLiteral("parents: ") + titles(card.from()));
    printLine(QStringLiteral("children: ") + titles(card.to()));
    printLine(QStringLiteral("references: ") + titles(card.references()));
    printLine(QStringLiteral("backlinks: ") + titles(card.referenced()));
    // A blank line separates the header fields from the content.
    printLine(QString());
    printLine(card.content());
}

}  // namespace lumidex::cli
