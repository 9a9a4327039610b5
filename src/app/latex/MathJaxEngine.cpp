#include "MathJaxEngine.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

namespace lumidex {
namespace {

// Qt's JS compiler lints the bundle ("variable used before its declaration"), about twenty
// warnings of minified MathJax code per load that nobody can act on. Muted only while the
// bundle compiles; loads are serialised so that filters are restored in order.
QMutex loadMutex;
QLoggingCategory::CategoryFilter previousFilter = nullptr;

void muteCompilerWarnings(QLoggingCategory* category) {
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}

QJSValue evaluateQuietly(QJSEngine& engine, const QString& program, const QString& fileName) {
    QMutexLocker lock(&loadMutex);
    previousFilter = QLoggingCategory::installFilter(muteCompilerWarnings);
    QJSValue result = engine.evaluate(program, fileName);
    QLoggingCategory::installFilter(previousFilter);
    return result;
}

} // namespace

MathJaxEngine::MathJaxEngine() = default;
MathJaxEngine::~MathJaxEngine() = default;

bool MathJaxEngine::load(QString* error) {
    if (isLoaded())
        return true;
    if (!m_loadError.isEmpty()) {
        // A bundle that failed once fails again; do not pay for it per formula.
        if (error)
            *error = m_loadError;
        return false;
    }
    QFile file(QStringLiteral(":/lumidex/latex/mathjax.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("typesetter bundle missing: ") + file.errorString();
    } else {
        m_engine = std::make_unique<QJSEngine>();
        const QJSValue result = evaluateQuietly(*m_engine, QString::fromUtf8(file.readAll()),
                                                QStringLiteral("mathjax.js"));
        const QJSValue typeset = m_engine->globalObject()
                                     .property(QStringLiteral("LumidexMath"))
                                     .property(QStringLiteral("typeset"));
        if (result.isError())
            m_loadError = result.toString();
        else if (!typeset.isCallable())
            m_loadError = QStringLiteral("typesetter bundle defines no typeset function");
        else
            m_typeset = typeset;
    }
    if (!m_loadError.isEmpty()) {
        m_engine.reset();
        if (error)
            *error = m_loadError;
        return false;
    }
    return true;
}

TypesetOutcome MathJaxEngine::typeset(const QString& tex, bool display) {
    QString error;
    if (!load(&error))
        return {false, {}, error};
    const QJSValue result = m_typeset.call({QJSValue(tex), QJSValue(display)});
    if (result.isError())
        return {false, {}, result.toString()};
    const QJSValue svg = result.property(QStringLiteral("svg"));
    if (svg.isString())
        return {true, svg.toString(), {}};
    return {false, {}, result.property(QStringLiteral("error")).toString()};
}

} // namespace lumidex
