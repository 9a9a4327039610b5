#include "AppRoot.h"

#include "Navigation.h"
#include "QmlSingleton.h"

namespace lumidex {

AppRoot& AppRoot::instance() {
    static AppRoot* root = new AppRoot;
    return *root;
}

AppRoot* AppRoot::create(QQmlEngine*, QJSEngine*) { return exposeToQml(&instance()); }

void AppRoot::restart() {
    Navigation::instance().reset();
    ++m_key;
    emit keyChanged();
}

}  // namespace lumidex
