#pragma once

#include "FormulaCache.h"
#include "FormulaKey.h"
#include "MathJaxEngine.h"

#include <QCache>
#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

namespace lumidex {

struct TypesetRequest {
    FormulaKey key;
    std::optional<qreal> middleOffset; // for inline images, see middleAlignedPadding
};

// Counters shared between the worker and whoever wants to watch it.
struct TypesetStats {
    std::atomic<int> typeset{0};  // MathJax runs
    std::atomic<int> rendered{0}; // SVG drawn into an image
    std::atomic<qint64> engineLoadMs{-1};
    std::atomic<QThread*> engineThread{nullptr};
};

// Lives on the typesetting thread. Owns the MathJax engine (loaded on the first request)
// and MathJax's colour- and size-free SVG per formula, so a new colour or size only
// redraws. Writes every result into the shared cache before reporting the batch done.
class TypesetWorker : public QObject {
    Q_OBJECT
public:
    TypesetWorker(std::shared_ptr<FormulaCache> cache, std::shared_ptr<TypesetStats> stats,
                  std::shared_ptr<std::atomic<bool>> stopping);
    ~TypesetWorker() override;

    void process(quint64 ticket, const QList<TypesetRequest>& requests);

signals:
    void batchDone(quint64 ticket);

private:
    TypesetOutcome typeset(const QString& source, bool display);

    std::shared_ptr<FormulaCache> m_cache;
    std::shared_ptr<TypesetStats> m_stats;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    std::unique_ptr<MathJaxEngine> m_engine;
    QCache<QPair<QString, bool>, TypesetOutcome> m_svgs;
};

} // namespace lumidex
