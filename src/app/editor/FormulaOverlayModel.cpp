/*
 * Keeps the formula runs of the highlighted text as a list model, so QML can draw each formula's
 * image over its source. update picks the formula runs out of all runs. When every image matches
 * the stored one in the same order, it keeps the rows and reports only moved start and end
 * offsets; otherwise it resets the model. data maps each role to a field of the stored run, and
 * the image source is built from the typesetter's provider name and the image id.
 */
#include "FormulaOverlayModel.h"

#include "app/latex/LatexTypesetter.h"

#include <algorithm>

namespace lumidex {

int FormulaOverlayModel::rowCount(const QModelIndex& parent) const {
    // As a flat list, only the invalid root parent has rows.
    return parent.isValid() ? 0 : int(m_formulas.size());
}

QVariant FormulaOverlayModel::data(const QModelIndex& index, int role) const {
    // IndexIsValid also checks the row against rowCount, so the vector access below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HighlightRun& run = m_formulas[size_t(index.row())];
    switch (role) {
    case StartRole: return run.start;
    case EndRole: return run.end;
    case SourceRole:
        return QStringLiteral("image://%1/%2").arg(LatexTypesetter::providerName(), run.formula.imageId);
    case WidthRole: return run.formula.width;
    case HeightRole: return run.formula.height;
    case BaselineRole: return run.formula.baseline;
    default: return {};
    }
}

QHash<int, QByteArray> FormulaOverlayModel::roleNames() const {
    return {{StartRole, "start"},          {EndRole, "end"},
            {SourceRole, "imageSource"},       {WidthRole, "imageWidth"},
            {HeightRole, "imageHeight"},   {BaselineRole, "imageBaseline"}};
}

void FormulaOverlayModel::update(const HighlightRuns& runs) {
    std::vector<HighlightRun> formulas;
    for (const HighlightRun& run : runs) {
        if (run.kind == HighlightRun::Kind::Formula)
            formulas.push_back(run);
    }
    // The two-range std::equal returns false when the lengths differ, so a change in count always
    // resets. Only the formula geometry is compared here, not the source offsets.
    const bool sameImages =
        std::equal(formulas.cbegin(), formulas.cend(), m_formulas.cbegin(), m_formulas.cend(),
                   [](const HighlightRun& a, const HighlightRun& b) { return a.formula == b.formula; });
    if (!sameImages) {
        // Measured before the move below, which leaves `formulas` empty.
        const bool countChanges = formulas.size() != m_formulas.size();
        beginResetModel();
        m_formulas = std::move(formulas);
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    // Typing before formulas only moves them.
    int first = -1;
    int last = -1;
    // Both vectors have the same length here. One dataChanged covers everything from the first
    // differing row to the last, including unchanged rows in between: if rows 1 and 3 moved, rows
    // 1 to 3 are reported.
    for (size_t row = 0; row < formulas.size(); ++row) {
        if (formulas[row] == m_formulas[row])
            continue;
        if (first < 0)
            first = int(row);
        last = int(row);
    }
    m_formulas = std::move(formulas);
    if (first >= 0)
        emit dataChanged(index(first), index(last), {StartRole, EndRole});
}

} // namespace lumidex
