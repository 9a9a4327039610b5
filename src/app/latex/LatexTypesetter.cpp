/*
 * Owns the cache, the stats, the stop flag and a worker living on its own thread. prepare() drops
 * formulas already cached, posts the rest to the worker, and relays the worker's batchDone as
 * prepared. The lookups (state, cached, error, imageHtml) read the shared cache directly on the
 * caller's thread. The image provider reads that same cache, so an <img> built by imageHtml names
 * an image that is already stored.
 */
#include "LatexTypesetter.h"

#include "LatexImageProvider.h"
#include "TypesetWorker.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

namespace lumidex {

LatexTypesetter::LatexTypesetter(QObject* parent)
    : QObject(parent), m_cache(std::make_shared<FormulaCache>()),
      m_stats(std::make_shared<TypesetStats>()),
      m_stopping(std::make_shared<std::atomic<bool>>(false)) {
    m_thread.setObjectName(QStringLiteral("latex-typesetter"));
    // The worker is created without a parent, because Qt refuses to move an object that has a
    // parent to another thread.
    m_worker = new TypesetWorker(m_cache, m_stats, m_stopping);
    m_worker->moveToThread(&m_thread);
    // The worker, and with it the JS engine, must die on the thread it lives on.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // batchDone is emitted on the worker thread. The queued connection delivers prepared on this
    // object's thread.
    connect(m_worker, &TypesetWorker::batchDone, this, &LatexTypesetter::prepared,
            Qt::QueuedConnection);
    m_thread.start();
}

// The stop flag is raised before quit() so that the worker, which shares it, can see it. wait()
// blocks until the thread ends, and the finished connection then deletes the worker.
LatexTypesetter::~LatexTypesetter() {
    *m_stopping = true;
    m_thread.quit();
    m_thread.wait();
}

quint64 LatexTypesetter::prepare(const QList<Formula>& formulas, const QColor& colour,
                                 int pixelSize) {
    // Tickets count up from 1, so a caller can ignore prepared() for any ticket older than its
    // latest one.
    const quint64 ticket = ++m_lastTicket;
    QFont font = QGuiApplication::font();
    font.setPixelSize(qMax(1, pixelSize));
    // The offset is half the x-height of the application font at this pixel size. Only inline
    // formulas use it; display formulas are centred in a table instead of being padded.
    const qreal middleOffset = QFontMetrics(font).xHeight() / 2.0;

    QList<TypesetRequest> requests;
    for (const Formula& formula : formulas) {
        TypesetRequest request{key(formula.source, formula.display, colour, pixelSize), {}};
        if (!formula.display)
            request.middleOffset = middleOffset;
        // Formulas that are already finished or failed are skipped; a failure is cached too, so it
        // is not retried.
        if (!m_cache->contains(request.key))
            requests.append(request);
    }
    // Posting the signal, rather than emitting it, keeps prepared() from reaching handlers before
    // prepare() has returned its ticket.
    if (requests.isEmpty()) {
        // Same order of events as when there is work: never from inside prepare().
        QMetaObject::invokeMethod(
            this, [this, ticket] { emit prepared(ticket); }, Qt::QueuedConnection);
        return ticket;
    }
    // With m_worker as the context, the lambda runs on the worker thread; `requests` is copied
    // into it.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, ticket, requests] { worker->process(ticket, requests); },
        Qt::QueuedConnection);
    return ticket;
}

LatexTypesetter::State LatexTypesetter::state(const QString& source, bool display,
                                              const QColor& colour, int pixelSize) const {
    const auto result = m_cache->find(key(source, display, colour, pixelSize));
    if (!result)
        return State::Unknown;
    // An entry without an image is a cached failure, which is distinct from a formula that is not
    // in the cache at all.
    return result->image ? State::Ready : State::Failed;
}

std::optional<FormulaImage> LatexTypesetter::cached(const QString& source, bool display,
                                                    const QColor& colour, int pixelSize) const {
    const auto result = m_cache->find(key(source, display, colour, pixelSize));
    // Unknown and failed formulas both give nullopt.
    return result ? result->image : std::nullopt;
}

QString LatexTypesetter::error(const QString& source, bool display, const QColor& colour,
                               int pixelSize) const {
    const auto result = m_cache->find(key(source, display, colour, pixelSize));
    return result ? result->error : QString();
}

std::optional<QString> LatexTypesetter::imageHtml(const QString& source, bool display,
                                                  const QColor& colour, int pixelSize) const {
    const FormulaKey formulaKey = key(source, display, colour, pixelSize);
    const auto image = cached(source, display, colour, pixelSize);
    if (!image)
        return std::nullopt;
    const QString img = QStringLiteral(R"(<img src="image://%1/%2" width="%3" height="%4"%5>)")
                            .arg(providerName(), formulaImageId(formulaKey))
                            .arg(image->image.width())
                            .arg(image->image.height())
                            .arg(display ? QString() : QStringLiteral(R"( align="middle")"));
    // Qt Quick's text items draw an image that is alone in a centred block at the left
    // edge (Qt 6.4); a centred one-cell table does centre it.
    return display ? QStringLiteral(R"(<table align="center" cellspacing="0" cellpadding="0">)"
                                    R"(<tr><td>%1</td></tr></table>)")
                         .arg(img)
                   : img;
}

FormulaResolver LatexTypesetter::resolver(const QColor& colour, int pixelSize) const {
    // The lambda captures `this` without ownership and copies the colour and size, so each call
    // sees the cache as it is at that moment.
    return [this, colour, pixelSize](const QString& formula, bool display) {
        return imageHtml(formula, display, colour, pixelSize);
    };
}

QQuickImageProvider* LatexTypesetter::createImageProvider() const {
    // The provider holds the cache through its shared_ptr, so the cache stays alive for as long as
    // the QML engine keeps the provider.
    return new LatexImageProvider(m_cache);
}

int LatexTypesetter::typesetCount() const {
    return m_stats->typeset;
}
int LatexTypesetter::renderCount() const {
    return m_stats->rendered;
}
qint64 LatexTypesetter::engineLoadMs() const {
    return m_stats->engineLoadMs;
}
QThread* LatexTypesetter::engineThread() const {
    return m_stats->engineThread;
}

FormulaKey LatexTypesetter::key(const QString& source, bool display, const QColor& colour,
                                int pixelSize) const {
    // rgba() keeps the alpha, so the same RGB at two opacities gives two keys and two images.
    return {source, display, colour.rgba(), pixelSize};
}

} // namespace lumidex
