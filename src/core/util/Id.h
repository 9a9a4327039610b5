#pragma once

#include <QString>

namespace lumidex {

// Identifier of every stored entity: 21 symbols of the URL-safe alphabet
// (A–Z, a–z, 0–9, "_", "-"), drawn from the system's secure random source.
QString newId();

bool isValidId(const QString& id);

}  // namespace lumidex
