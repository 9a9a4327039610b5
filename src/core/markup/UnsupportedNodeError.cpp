/*
 * Builds the exception text from a fixed prefix, the container name, ": " and the node's text
 * form, converted to std::string.
 */
#include "core/markup/UnsupportedNodeError.h"

#include "core/markup/AstNode.h"

namespace lumidex {

UnsupportedNodeError::UnsupportedNodeError(const char* container, const AstNode& node)
    : std::runtime_error((QLatin1String("Not support node inside ") + QLatin1String(container) +
                          QLatin1String(": ") + node.toString())
                             .toStdString()) {}

} // namespace lumidex
