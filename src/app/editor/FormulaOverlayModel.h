#pragma once

#include "HighlightRuns.h"

#include <QAbstractListModel>
#include <QQmlEngine>

#include <vector>

namespace lumidex {

// The typeset formulas of the edited text, for the images drawn over their
// source. Roles: start and end (the source range), imageSource (the image's URL),
// imageWidth, imageHeight and imageBaseline (from the image's top), in pixels.
class FormulaOverlayModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { StartRole = Qt::UserRole + 1, EndRole, SourceRole, WidthRole, HeightRole, BaselineRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the formula runs; rows whose image stays keep their delegates.
    void update(const HighlightRuns& runs);
    const HighlightRun& at(int row) const { return m_formulas.at(size_t(row)); }

signals:
    void countChanged();

private:
    std::vector<HighlightRun> m_formulas;
};

} // namespace lumidex
