#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lumidex {

// Links that name a card or a tag: lumidex://cards?id=… and lumidex://tags?id=….
// The scheme and path are not looked at; another host, or no "id", does nothing.
namespace LinkHandler {

void jump(const QUrl& uri);
// "Card not found" / "Tag not found" when the id names nothing.
void jumpCardById(const QString& id);
void jumpTagById(const QString& id);

} // namespace LinkHandler

// Logs the link and hands it to LinkHandler::jump; an empty link does nothing.
void handleDeepLink(const QUrl& uri);

// The first argument whose scheme is "lumidex" (the desktop's launch link).
std::optional<QUrl> linkFromArguments(const QStringList& arguments);

// The launch link, handled once per process: a restart of the root does not
// open it a second time.
class DeepLinkService : public QObject {
    Q_OBJECT
public:
    static DeepLinkService& instance();

    void setInitialLink(const std::optional<QUrl>& link);
    // Called once the application has started; only the first call acts.
    void handleInitialLink();
    bool initialLinkHandled() const { return m_initialHandled; }

private:
    DeepLinkService() = default;
    std::optional<QUrl> m_initialLink;
    bool m_initialHandled = false;
};

} // namespace lumidex
