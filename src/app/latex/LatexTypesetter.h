#pragma once

#include "FormulaCache.h"
#include "FormulaImage.h"
#include "FormulaKey.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lumidex {

class TypesetWorker;
struct TypesetStats;

// Given a formula's source and style, the HTML standing for it in Qt rich text, or
// nullopt to show the formula as text.
using FormulaResolver = std::function<std::optional<QString>(const QString& formula, bool display)>;

// Typesets TeX formulas into images for Qt rich text, off the UI thread.
//
// Rich-text views never show an image that their provider delivers late, so callers
// typeset ahead: prepare() the formulas of a text, wait for prepared(), then build the
// HTML with resolver(), which gives <img> tags only for finished formulas. The images are
// served by the provider from createImageProvider(), registered under providerName().
class LatexTypesetter : public QObject {
    Q_OBJECT
public:
    struct Formula {
        QString source; // TeX, without the dollar signs
        bool display = false;
    };
    enum class State { Unknown, Ready, Failed };

    explicit LatexTypesetter(QObject* parent = nullptr);
    ~LatexTypesetter() override;

    // Queues the formulas not finished yet for `colour` and `pixelSize` (the font's pixel
    // size; one em). prepared(ticket) follows once all of them are ready or failed, also
    // when nothing was left to do. Loads the engine on first use, on the worker thread.
    quint64 prepare(const QList<Formula>& formulas, const QColor& colour, int pixelSize);

    State state(const QString& source, bool display, const QColor& colour, int pixelSize) const;
    std::optional<FormulaImage> cached(const QString& source, bool display, const QColor& colour,
                                       int pixelSize) const;
    QString error(const QString& source, bool display, const QColor& colour, int pixelSize) const;

    // An inline formula is an <img align="middle"> padded so that its baseline sits on the
    // text's; a display formula is its image centred in a block of its own (a one-cell
    // table). nullopt while the formula is unfinished and when it failed.
    std::optional<QString> imageHtml(const QString& source, bool display, const QColor& colour,
                                     int pixelSize) const;
    // imageHtml() for one colour and size; usable while this typesetter lives.
    FormulaResolver resolver(const QColor& colour, int pixelSize) const;

    static QString providerName() { return QStringLiteral("latex"); }
    // For QQmlEngine::addImageProvider, which takes ownership.
    QQuickImageProvider* createImageProvider() const;

    // Diagnostics: MathJax runs so far, images drawn, the engine's load time (-1 before) and
    // the thread it runs on (nullptr before it is loaded).
    int typesetCount() const;
    int renderCount() const;
    qint64 engineLoadMs() const;
    QThread* engineThread() const;

signals:
    void prepared(quint64 ticket);

private:
    FormulaKey key(const QString& source, bool display, const QColor& colour, int pixelSize) const;

    std::shared_ptr<FormulaCache> m_cache;
    std::shared_ptr<TypesetStats> m_stats;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    QThread m_thread;
    TypesetWorker* m_worker = nullptr;
    quint64 m_lastTicket = 0;
};

} // namespace lumidex
