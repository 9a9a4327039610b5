/*
 * Drives one card view. setArguments takes the card from the route, shows it and subscribes to its
 * changes in the database. Each update replaces m_card and rebuilds the CardViewText document. The
 * children and backlinks lists, and their visibility, are derived from m_card on every read and
 * gated by m_showDuplicates. The copy actions first make sure they have the complete content,
 * fetching the card when needed. Delete refuses referenced cards, asks in a dialog and moves the
 * card to the trash; meanwhile m_deleting stops the watch's error from marking the card missing.
 */
#include "CardViewController.h"

#include "CardTile.h"
#include "app/latex/LatexTypesetter.h"
#include "app/shell/Navigation.h"
#include "app/shell/RouteArguments.h"
#include "app/shell/UiMessages.h"
#include "core/editing/DeleteCard.h"
#include "core/markup/RichTextHtml.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/repositories/ProjectRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace lumidex {

namespace {
const QString copied = QStringLiteral("Copy successfully");
const QString referencedMessage =
    QStringLiteral("Delete failed, please remove the reference to the card from other cards first");
}  // namespace

CardViewController::CardViewController(QObject* parent)
    : CardViewController(ServiceRegistry::instance().find<MetaCardRepository>(),
                         ServiceRegistry::instance().find<ProjectRepository>(),
                         ServiceRegistry::instance().find<LatexTypesetter>(), parent) {}

CardViewController::CardViewController(MetaCardRepository& cards, ProjectRepository& projects,
                                       LatexTypesetter& typesetter, QObject* parent)
    : QObject(parent), m_cards(cards), m_projects(projects), m_html(typesetter) {
    // A formula image arriving, or a colour or size change, re-renders the document from the
    // current card.
    connect(&m_html, &CardContentHtml::changed, this, &CardViewController::rebuildDocument);
}

CardViewController::~CardViewController() = default;

QVariant CardViewController::arguments() const {
    return QVariant::fromValue(CardViewScreenArguments{m_card, m_heroPrefix});
}

void CardViewController::setArguments(const QVariant& arguments) {
    if (!arguments.canConvert<CardViewScreenArguments>())
        return;
    const auto args = arguments.value<CardViewScreenArguments>();
    m_heroPrefix = args.heroPrefix;
    // setCard must run before watch, since watch subscribes by m_card.id(). It also shows the
    // route's card at once, before the database answers.
    setCard(args.metaCard);
    watch();
}

void CardViewController::setCard(const MetaCard& card) {
    m_card = card;
    m_missing = false;
    rebuildDocument();
    emit cardChanged();
    emit listsChanged();
}

void CardViewController::watch() {
    // Each value the watch delivers goes through setCard, so the title, lists and document all
    // follow the database. An error marks the card missing but keeps the last card on screen.
    m_subscription = m_cards.watchRetrieveMetaCardById(
        m_card.id(), this, [this](MetaCard card) { setCard(card); },
        [this](const QString& error) {
            // While this controller is deleting the card, errors from the watch are ignored, so
            // missing stays false until the screen closes.
            if (m_deleting)
                return;
            logger().info(QStringLiteral("viewed card gone"), {{"id", m_card.id()}, {"error", error}});
            m_missing = true;
            emit cardChanged();
        });
}

void CardViewController::rebuildDocument() {
    m_text = CardViewText(m_card, m_html, m_textStyle);
    emit documentChanged();
}

void CardViewController::setTextStyle(const QColor& text, const QColor& accent, int pixelSize,
                                      qreal lineHeight) {
    // The line height is compared before m_textStyle is overwritten. Colour and size changes
    // rebuild through changed, but a change of line height alone reaches the document only through
    // the explicit rebuild below.
    const bool linesChanged = lineHeight != m_textStyle.contentLineHeight;
    m_textStyle = {pixelSize, lineHeight};
    // Rebuilds through `changed` when the colours or the size differ.
    m_html.setStyle(text, accent, pixelSize);
    if (linesChanged)
        rebuildDocument();
}

QStringList CardViewController::parents() const { return titlesOf(m_card.from()); }

QStringList CardViewController::children() const {
    // Deduped children come first; the duplicates are appended after them, and only when they are
    // shown.
    QList<MetaCard> cards = m_card.toDeduped();
    if (m_showDuplicates)
        cards += m_card.toDuped();
    return titlesOf(cards);
}

QStringList CardViewController::backlinks() const {
    QList<MetaCard> cards = m_card.referencedDeduped();
    if (m_showDuplicates)
        cards += m_card.referencedDuped();
    return titlesOf(cards);
}

bool CardViewController::childrenVisible() const {
    // Visibility follows the same gating as the lists, so a list is never shown as visible while
    // its shown titles are empty.
    return m_showDuplicates ? !m_card.to().isEmpty() : !m_card.toDeduped().isEmpty();
}

bool CardViewController::backlinksVisible() const {
    return m_showDuplicates ? !m_card.referenced().isEmpty()
                            : !m_card.referencedDeduped().isEmpty();
}

// The divider sits between the children and the backlinks, so it needs both of them to be
// non-empty.
bool CardViewController::dividerVisible() const {
    if (m_showDuplicates)
        return !m_card.to().isEmpty() && !m_card.referenced().isEmpty();
    return !m_card.referencedDeduped().isEmpty() && !m_card.toDeduped().isEmpty();
}

bool CardViewController::showDuplicatesOffered() const {
    // The option is offered only while duplicates are hidden and at least one duplicate child or
    // backlink exists to reveal.
    return !m_showDuplicates &&
           (!m_card.toDuped().isEmpty() || !m_card.referencedDuped().isEmpty());
}

void CardViewController::setShowDuplicates(bool show) {
    if (show == m_showDuplicates)
        return;
    m_showDuplicates = show;
    emit listsChanged();
}

QString CardViewController::selectedActualText(int from, int to) const {
    // A selection can run backwards, so (10, 4) is read as actualText(4, 10).
    return m_text.actualText(qMin(from, to), qMax(from, to));
}

void CardViewController::copy(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    UiMessages::instance().showInfo(copied);
}

void CardViewController::copySelection(int from, int to) {
    const QString text = selectedActualText(from, to);
    // Unlike copy, this shows no message, and an empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void CardViewController::withWholeCard(std::function<void(const MetaCard&)> use) {
    // A complete card runs `use` at once. Otherwise `use` runs later with the fetched card rather
    // than m_card, and a card that no longer exists skips it without a message.
    if (m_card.isContentComplete()) {
        use(m_card);
        return;
    }
    // Opened from the shared list, whose cards hold only the beginning of
    // their content, and the whole card has not arrived yet.
    m_cards.retrieveMetaCardById(m_card.id())
        .then(this,
              [use](const std::optional<MetaCard>& card) {
                  if (card)
                      use(*card);
              })
        .onFailed(this, [](const std::exception& error) {
            logger().error(QStringLiteral("card not read"),
                           {{"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
        });
}

void CardViewController::copyCard() {
    withWholeCard([this](const MetaCard& card) {
        // The copy uses the same "# title" heading and blank line that actualText gives for a
        // selection starting at position 0.
        copy(QStringLiteral("# ") + card.title() + QStringLiteral("\n\n") + card.content());
    });
}

void CardViewController::copyTitle() { copy(m_card.title()); }

void CardViewController::copyContent() {
    withWholeCard([this](const MetaCard& card) { copy(card.content()); });
}

void CardViewController::openTitle(const QString& title) {
    Navigation::instance().toCardViewScreenByTitle(title);
}

void CardViewController::openLink(const QString& link) {
    // Links that are not card links are ignored.
    if (const auto title = titleFromCardLink(link))
        openTitle(*title);
}

void CardViewController::deleteCard() {
    // This early refusal relies on the loaded card's backlinks. A CardReferencedError from the
    // delete itself leads to the same message.
    if (!m_card.referenced().isEmpty()) {
        UiMessages::instance().showError(referencedMessage);
        return;
    }
    UiMessages::instance().showSimpleDialog(
        QStringLiteral("Delete Card?"),
        [self = QPointer<CardViewController>(this)] {
            if (self)
                self->moveToTrash();
            else
                UiMessages::instance().closeDialog();
        },
        m_card.title());
}

void CardViewController::moveToTrash() {
    const QString id = m_card.id();
    // Set before the delete starts, so the watch errors that arrive during it are ignored.
    m_deleting = true;
    deleteCardToTrash(m_cards.database(), m_projects, id)
        .then(this,
              [this] {
                  UiMessages::instance().showInfo(QStringLiteral("Delete successfully"));
                  UiMessages::instance().closeDialog();
                  emit deleted();
                  Navigation::instance().back();
              })
        .onFailed(this, [this, id](const std::exception& error) {
            // After a failure the flag is cleared, so a later disappearance of the card shows as
            // missing again.
            m_deleting = false;
            UiMessages::instance().closeDialog();
            // The database can hold references that the loaded card did not yet show; these get
            // the same message as the early refusal.
            if (dynamic_cast<const CardReferencedError*>(&error)) {
                UiMessages::instance().showError(referencedMessage);
                return;
            }
            logger().error(QStringLiteral("card not deleted"),
                           {{"id", id}, {"error", QString::fromUtf8(error.what())}});
            UiMessages::instance().showError(QStringLiteral("Delete failed"));
        });
}

}  // namespace lumidex
