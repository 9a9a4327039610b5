#pragma once

#include "app/browse/NamedCountListModel.h"
#include "core/db/WatchSubscription.h"
#include "core/model/Tag.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

namespace lumidex {

class ConfigService;
class MetaCardRepository;

// The tags tab: every tag in use with its number of cards, pinned tags first.
// Follows the tags, the cards' tag links and the pins.
class TagsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lumidex::NamedCountListModel* tags READ tags CONSTANT)
    // A pin or unpin is being written; the pin buttons wait for it.
    Q_PROPERTY(bool pinning READ pinning NOTIFY pinningChanged)
public:
    explicit TagsController(QObject* parent = nullptr);
    TagsController(MetaCardRepository& cards, ConfigService& config, QObject* parent = nullptr);
    ~TagsController() override;

    NamedCountListModel* tags() { return &m_model; }
    bool pinning() const { return m_pinning; }

    // The tags to show: pinned ones in pin order (stale ids skipped), then the
    // others in `tags`' order; tags on no card are left out, pinned or not.
    static QList<NamedCountListModel::Item> listTags(const QList<Tag>& tags,
                                                     const QStringList& pinnedIds);

    // Pins or unpins as the tag is shown; ignored while an earlier one runs.
    Q_INVOKABLE void togglePin(const QString& tagId);
    // Trims the name; an empty name, a name over 512 units or another tag's
    // name is refused with a toast and changes nothing.
    Q_INVOKABLE void rename(const QString& oldName, const QString& newName);

signals:
    void pinningChanged();
    // After a rename's outcome was shown (renamed or not).
    void renameFinished(bool renamed);

private:
    void loadPins();
    void setPinning(bool pinning);
    void show();

    MetaCardRepository& m_cards;
    ConfigService& m_config;
    NamedCountListModel m_model;
    WatchSubscription m_subscription;
    QList<Tag> m_all;
    QStringList m_pins;
    bool m_pinning = false;
};

} // namespace lumidex
