#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QQmlEngine>

#include <functional>

namespace lumidex {

// Toasts and the confirmation dialog, callable from any C++ code on the UI
// thread without a screen at hand; the QML overlay shows what this holds.
// Messages are translation keys, translated when shown.
class UiMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
    Q_PROPERTY(bool toastIsError READ toastIsError NOTIFY toastChanged)
    Q_PROPERTY(QColor toastColor READ toastColor NOTIFY toastChanged)
    Q_PROPERTY(QString notificationText READ notificationText NOTIFY notificationChanged)
    Q_PROPERTY(bool notificationVisible READ notificationVisible NOTIFY notificationChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogContent READ dialogContent NOTIFY dialogChanged)
public:
    static UiMessages& instance();
    static UiMessages* create(QQmlEngine*, QJSEngine*);

    static constexpr int infoMs = 2000;
    static constexpr int errorMs = 3000;
    static constexpr int notificationMs = 3000;

    Q_INVOKABLE void showInfo(const QString& message, int durationMs = infoMs,
                              const QColor& backgroundColor = {});
    Q_INVOKABLE void showError(const QString& message);
    // A floating notification at the top of the window: the translated
    // message as its title, no body.
    Q_INVOKABLE void showNotification(const QString& message);
    // After one event-loop turn, opens the modal dialog; "Ok" runs `confirm`,
    // which closes the dialog itself (closeDialog) when it is done.
    void showSimpleDialog(const QString& title, std::function<void()> confirm,
                          const QString& content = {});
    Q_INVOKABLE void confirmDialog();
    Q_INVOKABLE void closeDialog();
    // Status-bar colouring exists on phones only.
    Q_INVOKABLE void changeStatusBarByMode(bool init = false) { Q_UNUSED(init); }

    QString toastText() const { return m_toastText; }
    bool toastVisible() const { return m_toastVisible; }
    bool toastIsError() const { return m_toastIsError; }
    QColor toastColor() const { return m_toastColor; }
    QString notificationText() const { return m_notificationText; }
    bool notificationVisible() const { return m_notificationVisible; }
    bool dialogOpen() const { return m_dialogOpen; }
    QString dialogTitle() const { return m_dialogTitle; }
    QString dialogContent() const { return m_dialogContent; }

signals:
    void toastChanged();
    void dialogChanged();
    void notificationChanged();

private:
    UiMessages();
    void showToast(const QString& message, int durationMs, const QColor& color, bool error);

    QTimer m_toastTimer;
    QTimer m_notificationTimer;
    QString m_notificationText;
    bool m_notificationVisible = false;
    QString m_toastText;
    QColor m_toastColor;
    bool m_toastVisible = false;
    bool m_toastIsError = false;
    bool m_dialogOpen = false;
    QString m_dialogTitle;
    QString m_dialogContent;
    std::function<void()> m_confirm;
};

}  // namespace lumidex
