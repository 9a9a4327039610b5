#pragma once

#include <QObject>
#include <QQmlEngine>

#include <functional>

class QQuickItem;

namespace lumidex {

class KeyValueStore;

// The first-run consent to the user agreement and the privacy policy, asked
// only where the Chinese privacy rules apply. Asked at most once per process;
// once given it is kept and never asked again.
class PrivacyConsent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Whether a frame of the home list should still ask: false with the
    // toggle off, so those starts do no more than read this.
    Q_PROPERTY(bool mayAsk READ mayAsk NOTIFY mayAskChanged)
public:
    static PrivacyConsent& instance();
    static PrivacyConsent* create(QQmlEngine*, QJSEngine*);

    static inline const QString approveKey = QStringLiteral("privacy_approve10");

    bool mayAsk() const;
    bool approved() const;

    // Calls showPrivacyPopupIfNotApprove() after each frame of the window
    // showing `homeList`, for as long as the item lives and the popup may
    // still be asked for; does nothing at all when it may not.
    Q_INVOKABLE void askAfterFrames(QQuickItem* homeList);

    // True when the popup is to be shown now; it then counts as shown for the
    // rest of the process, answered or not.
    Q_INVOKABLE bool showPrivacyPopupIfNotApprove();
    Q_INVOKABLE void approve();
    // "不同意并退出": the application ends.
    Q_INVOKABLE void refuseAndQuit();

    // For tests: what quitting does instead of ending the process ({} restores
    // it), and a fresh process's flag.
    static void setQuitForTesting(std::function<void()> quit);
    static void resetForTesting();

signals:
    void mayAskChanged();
    // From askAfterFrames: the popup is to be shown now.
    void popupRequested();

private:
    PrivacyConsent();
    KeyValueStore& store() const;

    bool m_shown = false;
};

} // namespace lumidex
