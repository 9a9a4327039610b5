# Cuts the time of full builds (CI builds everything twice) without changing what
# is built: precompiled Qt and standard headers, and batched ("unity") compiles.
option(LUMIDEX_PCH "Precompile the Qt and standard headers most sources include" ON)
# Off by default: an edit recompiles its whole batch, which slows everyday builds.
option(LUMIDEX_UNITY_BUILD "Compile the libraries' sources in batches" OFF)

set(LUMIDEX_PCH_CORE
    <algorithm> <functional> <memory> <optional> <stdexcept> <utility> <vector>
    <QByteArray> <QDateTime> <QFuture> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QList> <QObject> <QPointer> <QSet> <QString> <QStringList>
    <QVariant>)
set(LUMIDEX_PCH_GUI ${LUMIDEX_PCH_CORE}
    <QColor> <QFont> <QGuiApplication> <QQmlEngine> <QQuickItem> <QTimer>)
set(LUMIDEX_PCH_TEST ${LUMIDEX_PCH_CORE} <QtTest>)
set(LUMIDEX_PCH_APP_TEST ${LUMIDEX_PCH_GUI} <QtTest> <QQmlApplicationEngine> <QQuickWindow>)

# lumidex_precompile(target HEADERS <header>...) gives the target its own
# precompiled header; lumidex_precompile(target REUSE_FROM other) shares other's,
# which needs the same compile flags and definitions (else GCC ignores it, see
# -Winvalid-pch in lumidex_warnings).
function(lumidex_precompile target mode)
    if(NOT LUMIDEX_PCH)
        return()
    endif()
    # A shared library's <target>_EXPORTS definition would make its header
    # differ from its users'; the project exports everything and needs none.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    endif()
    if(mode STREQUAL "REUSE_FROM")
        target_precompile_headers(${target} REUSE_FROM ${ARGN})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# Batches of eight keep both cores busy on the larger libraries.
function(lumidex_unity target)
    if(LUMIDEX_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()
