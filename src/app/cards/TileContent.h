#pragma once

#include <QCache>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>

namespace lumidex {

class MetaCard;

// The content of a card tile, cut to the lines the tile shows at its width:
// a cut of the rendered text, so a long card costs no more than its first
// lines. Results are cached per card, lines and width; `revision` grows when
// they must be built again (formula images arrived, the style changed).
class TileContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    static TileContent& instance();
    static TileContent* create(QQmlEngine*, QJSEngine*);

    // Rich-text HTML of the card's content, cut to `lines` at `width` in `font`.
    // Empty for a card that is in no list.
    Q_INVOKABLE QString html(const QString& cardId, int lines, qreal width, const QFont& font);
    QString html(const MetaCard& card, int lines, qreal width, const QFont& font);

    int revision() const { return m_revision; }

signals:
    void revisionChanged();

private:
    TileContent();
    void invalidate();
    void loadWholeContent(const QString& cardId);

    QCache<QString, QString> m_cache{4000};
    // Whole contents of the listed cards whose beginning was not enough, by
    // card id; weighed in kilobytes.
    QCache<QString, QString> m_wholeContents{20000};
    QSet<QString> m_loading;
    int m_revision = 0;
    bool m_connected = false;
};

} // namespace lumidex
