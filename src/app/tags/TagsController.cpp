#include "TagsController.h"

#include "app/preferences/Messages.h"
#include "app/shell/UiMessages.h"
#include "core/config/ConfigService.h"
#include "core/config/Pinning.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

namespace lumidex {

TagsController::TagsController(QObject* parent)
    : TagsController(ServiceRegistry::instance().find<MetaCardRepository>(),
                     ConfigService::instance(), parent) {}

TagsController::TagsController(MetaCardRepository& cards, ConfigService& config, QObject* parent)
    : QObject(parent), m_cards(cards), m_config(config), m_model(this) {
    connect(&m_config.watch(), &ChangeCounter::changed, this, &TagsController::loadPins);
    m_subscription = m_cards.watchListTagWithCounts(
        this,
        [this](QList<Tag> tags) {
            m_all = std::move(tags);
            show();
        },
        [](const QString& error) {
            logger().error(QStringLiteral("tags not listed"), {{"error", error}});
        });
    loadPins();
}

TagsController::~TagsController() = default;

QList<NamedCountListModel::Item> TagsController::listTags(const QList<Tag>& tags,
                                                          const QStringList& pinnedIds) {
    const QSet<QString> pinned(pinnedIds.cbegin(), pinnedIds.cend());
    QList<NamedCountListModel::Item> items;
    for (const Tag& tag : pinnedFirst(tags, pinnedIds, [](const Tag& t) { return t.id; })) {
        if (tag.count > 0)
            items.append({tag.id, tag.name, tag.count, pinned.contains(tag.id), false});
    }
    return items;
}

void TagsController::loadPins() {
    pinnedTags(m_config)
        .then(this,
              [this](const QStringList& pins) {
                  m_pins = pins;
                  show();
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("tag pins not read"),
                           {{"error", QString::fromUtf8(error.what())}});
        });
}

void TagsController::show() {
    m_model.setItems(listTags(m_all, m_pins));
}

void TagsController::setPinning(bool pinning) {
    if (pinning == m_pinning)
        return;
    m_pinning = pinning;
    emit pinningChanged();
}

void TagsController::togglePin(const QString& tagId) {
    // A second click before the first write is read back would decide on the
    // old pins and undo or repeat it.
    if (m_pinning)
        return;
    setPinning(true);
    QFuture<void> change =
        m_pins.contains(tagId) ? unpinTag(m_config, tagId) : pinTag(m_config, tagId);
    change.then(this, [this] { return pinnedTags(m_config); })
        .unwrap()
        .then(this,
              [this](const QStringList& pins) {
                  m_pins = pins;
                  show();
                  setPinning(false);
              })
        .onFailed(this, [this](const std::exception& error) {
            logger().error(QStringLiteral("tag pin not changed"),
                           {{"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Failed to save the change"));
            setPinning(false);
        });
}

void TagsController::rename(const QString& oldName, const QString& newName) {
    const QString name = newName.trimmed();
    m_cards.renameTag(oldName, name)
        .then(this,
              [this, name](RenameOutcome outcome) {
                  switch (outcome) {
                  case RenameOutcome::Renamed:
                      break;
                  case RenameOutcome::EmptyName:
                      UiMessages::instance().showError(QStringLiteral("Tag name cant be empty"));
                      break;
                  case RenameOutcome::NameTooLong:
                      UiMessages::instance().showError(
                          QStringLiteral("The name is too long (at most %1 characters)")
                              .arg(kMaxNameLength));
                      break;
                  case RenameOutcome::NameTaken:
                      UiMessages::instance().showError(
                          Messages::tr(QStringLiteral("Tag @tag already exists"), {{"tag", name}}));
                      break;
                  }
                  emit renameFinished(outcome == RenameOutcome::Renamed);
              })
        .onFailed(this, [this, oldName](const std::exception& error) {
            logger().error(QStringLiteral("tag not renamed"),
                           {{"tag", oldName}, {"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Failed to save the change"));
            emit renameFinished(false);
        });
}

} // namespace lumidex
