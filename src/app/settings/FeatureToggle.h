#pragma once

#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace lumidex {

// The platform switches. Each is fixed by the platform the program was built
// for; tests may pin them to see another platform's screens.
class FeatureToggle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isMobile READ mobile NOTIFY changed)
    Q_PROPERTY(bool isDesktop READ desktop NOTIFY changed)
    Q_PROPERTY(bool isApple READ apple NOTIFY changed)
    Q_PROPERTY(bool allowSelfUpgrade READ selfUpgrade NOTIFY changed)
    Q_PROPERTY(bool improvedChinesePrivacy READ chinesePrivacy NOTIFY changed)
public:
    static FeatureToggle& instance();
    static FeatureToggle* create(QQmlEngine*, QJSEngine*);

    static bool isMobile();
    static bool isDesktop();
    static bool isApple();
    static bool isLargeScreen() { return !isMobile(); }
    static bool allowSelfUpgrade() { return !isApple(); }
    static bool improvedChinesePrivacy();

    struct Overrides {
        std::optional<bool> mobile;
        std::optional<bool> apple;
        std::optional<bool> chinesePrivacy;
    };
    // For tests; {} goes back to the platform's values.
    static void setOverrides(const Overrides& overrides);

    bool mobile() const { return isMobile(); }
    bool desktop() const { return isDesktop(); }
    bool apple() const { return isApple(); }
    bool selfUpgrade() const { return allowSelfUpgrade(); }
    bool chinesePrivacy() const { return improvedChinesePrivacy(); }

signals:
    void changed();

private:
    FeatureToggle() = default;
};

} // namespace lumidex
