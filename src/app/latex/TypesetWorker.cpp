#include "TypesetWorker.h"

#include "FormulaImage.h"

#include <QElapsedTimer>
#include <QThread>

namespace lumidex {

TypesetWorker::TypesetWorker(std::shared_ptr<FormulaCache> cache,
                             std::shared_ptr<TypesetStats> stats,
                             std::shared_ptr<std::atomic<bool>> stopping)
    : m_cache(std::move(cache)), m_stats(std::move(stats)), m_stopping(std::move(stopping)),
      m_svgs(16 * 1024) {}

TypesetWorker::~TypesetWorker() = default;

void TypesetWorker::process(quint64 ticket, const QList<TypesetRequest>& requests) {
    for (const TypesetRequest& request : requests) {
        if (m_stopping->load())
            return;
        // Earlier batches may have done it already.
        if (m_cache->contains(request.key))
            continue;
        const TypesetOutcome outcome = typeset(request.key.source, request.key.display);
        FormulaResult result;
        if (outcome.ok) {
            result.image = renderFormula(outcome.svg, QColor::fromRgba(request.key.colour),
                                         request.key.pixelSize, request.middleOffset);
            ++m_stats->rendered;
            if (!result.image)
                result.error = QStringLiteral("unusable SVG");
        } else {
            result.error = outcome.error;
        }
        m_cache->insert(request.key, std::move(result));
    }
    emit batchDone(ticket);
}

TypesetOutcome TypesetWorker::typeset(const QString& source, bool display) {
    const QPair<QString, bool> key(source, display);
    if (const TypesetOutcome* known = m_svgs.object(key))
        return *known;
    if (!m_engine) {
        QElapsedTimer timer;
        timer.start();
        m_engine = std::make_unique<MathJaxEngine>();
        m_engine->load();
        m_stats->engineLoadMs = timer.elapsed();
        m_stats->engineThread = QThread::currentThread();
    }
    TypesetOutcome outcome = m_engine->typeset(source, display);
    ++m_stats->typeset;
    m_svgs.insert(key, new TypesetOutcome(outcome), outcome.svg.size() / 1024 + 1);
    return outcome;
}

} // namespace lumidex
