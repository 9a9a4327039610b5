#pragma once

#include <QString>

#include <stdexcept>

namespace lumidex {

class AstNode;

// A renderer met a node kind where the markup allows none ("Not support node
// inside bold: BoldNode{...}"). Parsed trees never contain one; only trees
// built by hand can.
class UnsupportedNodeError : public std::runtime_error {
public:
    // `container` is "ast", "bold" or "italic".
    UnsupportedNodeError(const char* container, const AstNode& node);

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace lumidex
