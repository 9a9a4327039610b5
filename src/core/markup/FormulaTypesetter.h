#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace lumidex {

// Typesets one formula (LaTeX source without the "$$") in display or inline
// style. Returns what stands for the typeset formula in the output (for the
// rich-text HTML: an <img> of the formula), or nullopt when the formula does
// not typeset, in which case the renderings fall back to its source.
using FormulaTypesetter =
    std::function<std::optional<QString>(const QString& formula, bool display)>;

} // namespace lumidex
