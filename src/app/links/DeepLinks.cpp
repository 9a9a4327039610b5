#include "DeepLinks.h"

#include "app/shell/Navigation.h"
#include "app/shell/UiMessages.h"
#include "core/repositories/MetaCardRepository.h"
#include "core/util/Logger.h"
#include "core/util/ServiceRegistry.h"

#include <QUrlQuery>

namespace lumidex {

namespace {

void readFailed(const QString& id, const std::exception& error) {
    logger().error(QStringLiteral("link target not read"),
                   {{"id", id}, {"error", QString::fromUtf8(error.what())}});
    UiMessages::instance().showError(QStringLiteral("Failed to read cards"));
}

} // namespace

namespace LinkHandler {

void jump(const QUrl& uri) {
    const QString id = QUrlQuery(uri).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (id.isEmpty())
        return;
    // Hosts are case-insensitive: QUrl keeps them in lower case.
    if (uri.host() == QLatin1String("cards"))
        jumpCardById(id);
    else if (uri.host() == QLatin1String("tags"))
        jumpTagById(id);
}

void jumpCardById(const QString& id) {
    auto& cards = ServiceRegistry::instance().find<MetaCardRepository>();
    // The id reaches the database only as a bound parameter.
    cards.retrieveMetaCardById(id)
        .then(&Navigation::instance(),
              [](const std::optional<MetaCard>& card) {
                  if (!card) {
                      UiMessages::instance().showError(QStringLiteral("Card not found"));
                      return;
                  }
                  logger().info(QStringLiteral("link opens card"), {{"id", card->id()}});
                  Navigation::instance().toCardViewScreen(*card);
              })
        .onFailed(&Navigation::instance(),
                  [id](const std::exception& error) { readFailed(id, error); });
}

void jumpTagById(const QString& id) {
    auto& cards = ServiceRegistry::instance().find<MetaCardRepository>();
    cards.retrieveTagById(id)
        .then(&Navigation::instance(),
              [](const std::optional<QString>& name) {
                  if (!name) {
                      UiMessages::instance().showError(QStringLiteral("Tag not found"));
                      return;
                  }
                  Navigation::instance().toCardsOfTagScreen(*name);
              })
        .onFailed(&Navigation::instance(),
                  [id](const std::exception& error) { readFailed(id, error); });
}

} // namespace LinkHandler

void handleDeepLink(const QUrl& uri) {
    if (uri.isEmpty())
        return;
    logger().info(QStringLiteral("got uri: ") + uri.toString() + QStringLiteral(", ") + uri.host() +
                  QStringLiteral(" path: ") + uri.path() + QStringLiteral(" args: ") + uri.query());
    LinkHandler::jump(uri);
}

std::optional<QUrl> linkFromArguments(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1String("lumidex:"), Qt::CaseInsensitive))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid()) {
            logger().info(QStringLiteral("malformed initial uri ") + url.errorString());
            continue;
        }
        return url;
    }
    return std::nullopt;
}

DeepLinkService& DeepLinkService::instance() {
    static DeepLinkService* service = new DeepLinkService;
    return *service;
}

void DeepLinkService::setInitialLink(const std::optional<QUrl>& link) {
    m_initialLink = link;
}

void DeepLinkService::handleInitialLink() {
    if (m_initialHandled)
        return;
    m_initialHandled = true;
    if (!m_initialLink) {
        logger().info(QStringLiteral("no initial uri"));
        return;
    }
    const QUrl& uri = *m_initialLink;
    logger().info(QStringLiteral("got initial uri: ") + uri.toString() +
                  QStringLiteral(", path: ") + uri.path() + QStringLiteral(" args: ") +
                  uri.query());
    handleDeepLink(uri);
}

} // namespace lumidex
