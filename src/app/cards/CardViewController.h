#pragma once

#include "CardContentHtml.h"
#include "CardViewText.h"
#include "core/db/WatchSubscription.h"
#include "core/model/MetaCard.h"

#include <QColor>
#include <functional>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QQmlEngine>

namespace lumidex {

class MetaCardRepository;
class ProjectRepository;
class LatexTypesetter;

// One opened card view ("/card_view"): created with its screen, destroyed
// with it. Follows the card in the database, derives what the screen lists,
// and runs the copy and delete actions.
class CardViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The route's CardViewScreenArguments.
    Q_PROPERTY(QVariant arguments READ arguments WRITE setArguments NOTIFY cardChanged)
    Q_PROPERTY(QString cardId READ cardId NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString heroPrefix READ heroPrefix NOTIFY cardChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY cardChanged)
    Q_PROPERTY(QString documentHtml READ documentHtml NOTIFY documentChanged)
    Q_PROPERTY(QStringList parents READ parents NOTIFY cardChanged)
    Q_PROPERTY(QStringList children READ children NOTIFY listsChanged)
    Q_PROPERTY(QStringList backlinks READ backlinks NOTIFY listsChanged)
    Q_PROPERTY(bool childrenVisible READ childrenVisible NOTIFY listsChanged)
    Q_PROPERTY(bool backlinksVisible READ backlinksVisible NOTIFY listsChanged)
    Q_PROPERTY(bool dividerVisible READ dividerVisible NOTIFY listsChanged)
    Q_PROPERTY(bool showDuplicatesOffered READ showDuplicatesOffered NOTIFY listsChanged)
    Q_PROPERTY(bool showDuplicates READ showDuplicates WRITE setShowDuplicates NOTIFY listsChanged)
    // The card no longer exists (deleted elsewhere).
    Q_PROPERTY(bool missing READ missing NOTIFY cardChanged)
public:
    // With the registered services (as QML creates it).
    explicit CardViewController(QObject* parent = nullptr);
    CardViewController(MetaCardRepository& cards, ProjectRepository& projects,
                       LatexTypesetter& typesetter, QObject* parent = nullptr);
    ~CardViewController() override;

    QVariant arguments() const;
    void setArguments(const QVariant& arguments);
    void setCard(const MetaCard& card);
    const MetaCard& card() const { return m_card; }

    QString cardId() const { return m_card.id(); }
    QString title() const { return m_card.title(); }
    QString heroPrefix() const { return m_heroPrefix; }
    QStringList tags() const { return m_card.tags(); }
    QString documentHtml() const { return m_text.html(); }
    QStringList parents() const;
    QStringList children() const;
    QStringList backlinks() const;
    bool childrenVisible() const;
    bool backlinksVisible() const;
    bool dividerVisible() const;
    bool showDuplicatesOffered() const;
    bool showDuplicates() const { return m_showDuplicates; }
    void setShowDuplicates(bool show);
    bool missing() const { return m_missing; }

    // `lineHeight`: of the content, as a multiple of `pixelSize`.
    Q_INVOKABLE void setTextStyle(const QColor& text, const QColor& accent, int pixelSize,
                                  qreal lineHeight);
    // What a copy of the document range [from, to) puts on the clipboard.
    Q_INVOKABLE QString selectedActualText(int from, int to) const;
    Q_INVOKABLE void copySelection(int from, int to);
    Q_INVOKABLE void copyCard();
    Q_INVOKABLE void copyTitle();
    Q_INVOKABLE void copyContent();
    Q_INVOKABLE void openTitle(const QString& title);
    // A link of the rich text: references open their card.
    Q_INVOKABLE void openLink(const QString& link);
    // Refuses when other cards refer to the card; otherwise asks first.
    Q_INVOKABLE void deleteCard();

signals:
    void cardChanged();
    void documentChanged();
    void listsChanged();
    // The card went to the trash; the screen closes.
    void deleted();

private:
    void watch();
    void rebuildDocument();
    void copy(const QString& text);
    void moveToTrash();

    void withWholeCard(std::function<void(const MetaCard&)> use);

    MetaCardRepository& m_cards;
    ProjectRepository& m_projects;
    CardContentHtml m_html;
    MetaCard m_card;
    QString m_heroPrefix;
    CardViewText m_text;
    CardViewText::Style m_textStyle;
    WatchSubscription m_subscription;
    bool m_showDuplicates = false;
    bool m_missing = false;
    bool m_deleting = false;
};

}  // namespace lumidex
