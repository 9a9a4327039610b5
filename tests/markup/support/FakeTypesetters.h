#pragma once

#include "core/markup/FormulaTypesetter.h"

namespace lumidex::test {

// Typesets everything except formulas containing "\bad", which it rejects as
// a real typesetter rejects a LaTeX error.
inline FormulaTypesetter fakeTypesetter() {
    return [](const QString& formula, bool display) -> std::optional<QString> {
        if (formula.contains(QLatin1String("\\bad")))
            return std::nullopt;
        return QStringLiteral("<img src=\"latex:%1:%2\">")
            .arg(display ? QLatin1String("display") : QLatin1String("inline"), formula);
    };
}

} // namespace lumidex::test
