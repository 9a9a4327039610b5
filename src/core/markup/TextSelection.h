#pragma once

#include <algorithm>

namespace lumidex {

// A selection in UTF-16 offsets. The base is where the selection was started,
// the extent where it ends now; the base lies after the extent for a selection
// made backwards. Equal offsets are a caret. (-1, -1) means no selection.
struct TextSelection {
    int baseOffset = -1;
    int extentOffset = -1;

    static TextSelection collapsed(int offset) { return {offset, offset}; }

    int start() const { return std::min(baseOffset, extentOffset); }
    int end() const { return std::max(baseOffset, extentOffset); }
    bool isCollapsed() const { return baseOffset == extentOffset; }
    bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }

    friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

} // namespace lumidex
