#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <memory>

namespace lumidex {

struct TypesetOutcome {
    bool ok = false;
    QString svg;   // MathJax's SVG when ok
    QString error; // TeX parse error or engine failure otherwise
};

// MathJax (TeX in, SVG out) inside a QJSEngine. Not thread-safe: construct, load and use
// it on one thread, and never the UI thread, since loading takes a few hundred
// milliseconds and each formula a few more.
class MathJaxEngine {
public:
    MathJaxEngine();
    ~MathJaxEngine();
    MathJaxEngine(const MathJaxEngine&) = delete;
    MathJaxEngine& operator=(const MathJaxEngine&) = delete;

    // Evaluates the bundled MathJax; false with `error` set when that fails.
    bool load(QString* error = nullptr);
    bool isLoaded() const { return !m_typeset.isUndefined(); }

    // Loads on first use.
    TypesetOutcome typeset(const QString& tex, bool display);

private:
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_typeset;
    QString m_loadError;
};

} // namespace lumidex
