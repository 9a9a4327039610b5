#pragma once

#include <QJSEngine>
#include <QObject>

namespace lumidex {

// Hands a process-wide C++ object to QML as a singleton without letting the
// engine own it: the object outlives every engine and every root restart.
template <class T>
T* exposeToQml(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

}  // namespace lumidex
