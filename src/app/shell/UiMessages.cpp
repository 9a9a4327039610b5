/*
 * Holds the toast, notification and dialog state that the QML overlay binds to. Each show call
 * stores the translated text, makes the message visible, starts a single-shot timer and emits the
 * change signal, and the timer's timeout hides the message again. A new toast replaces the current
 * one and restarts its timer. Dialogs open one event-loop turn after they are requested;
 * confirming runs the stored action without closing, and closeDialog clears it.
 */
#include "UiMessages.h"

#include "QmlSingleton.h"
#include "app/preferences/Messages.h"
#include "core/util/Logger.h"

namespace lumidex {

UiMessages::UiMessages() {
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, [this] {
        m_toastVisible = false;
        emit toastChanged();
    });
    m_notificationTimer.setSingleShot(true);
    connect(&m_notificationTimer, &QTimer::timeout, this, [this] {
        m_notificationVisible = false;
        emit notificationChanged();
    });
}

UiMessages& UiMessages::instance() {
    static UiMessages* messages = new UiMessages;
    return *messages;
}

UiMessages* UiMessages::create(QQmlEngine*, QJSEngine*) { return exposeToQml(&instance()); }

void UiMessages::showToast(const QString& message, int durationMs, const QColor& color,
                           bool error) {
    // The text shown is translated, while the log keeps the untranslated key.
    m_toastText = Messages::tr(message);
    m_toastColor = color;
    m_toastIsError = error;
    m_toastVisible = true;
    // Restarting a running timer gives the newest toast its full duration.
    m_toastTimer.start(durationMs);
    logger().debug(QStringLiteral("toast"), {{"message", message}});
    emit toastChanged();
}

void UiMessages::showInfo(const QString& message, int durationMs, const QColor& backgroundColor) {
    showToast(message, durationMs, backgroundColor, false);
}

void UiMessages::showError(const QString& message) {
    // Errors use a fixed red background and last errorMs (3000 ms).
    showToast(message, errorMs, QColor(0xd3, 0x2f, 0x2f), true);
}

void UiMessages::showNotification(const QString& message) {
    m_notificationText = Messages::tr(message);
    m_notificationVisible = true;
    m_notificationTimer.start(notificationMs);
    logger().debug(QStringLiteral("notification"), {{"message", message}});
    emit notificationChanged();
}

void UiMessages::showSimpleDialog(const QString& title, std::function<void()> confirm,
                                  const QString& content) {
    // When two dialogs are requested in the same turn, the later one's title, content and action
    // overwrite the earlier one's.
    QTimer::singleShot(0, this, [this, title, content, confirm = std::move(confirm)] {
        m_dialogTitle = Messages::tr(title);
        m_dialogContent = content;
        m_confirm = confirm;
        m_dialogOpen = true;
        emit dialogChanged();
    });
}

void UiMessages::confirmDialog() {
    // This does nothing when no dialog is open or the dialog has no action.
    if (!m_dialogOpen || !m_confirm)
        return;
    // The action may open another dialog; keep it alive while it runs.
    const std::function<void()> confirm = m_confirm;
    confirm();
}

void UiMessages::closeDialog() {
    if (!m_dialogOpen)
        return;
    m_dialogOpen = false;
    // With the action cleared, confirmDialog does nothing until the next dialog is shown.
    m_confirm = nullptr;
    emit dialogChanged();
}

}  // namespace lumidex
