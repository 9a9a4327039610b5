#pragma once

#include "core/model/MetaCard.h"

#include <QList>

#include <cstdint>
#include <random>

namespace lumidex {

// A draw uniform in [0, bound) from `generator`, for bound >= 1, by rejection:
// the standard distributions differ between library implementations, so the
// draw is our own to keep an order the same on every platform.
std::uint32_t boundedDraw(std::mt19937& generator, std::uint32_t bound);

// The cards sorted by id, then shuffled by Fisher–Yates from the end with
// std::mt19937 seeded with `seed`. The standard fixes mt19937's output
// sequence exactly, so for a given seed and set of cards the order is the
// same whatever order the cards arrive in, on every run and platform.
QList<MetaCard> stableShuffle(QList<MetaCard> cards, std::uint32_t seed);

} // namespace lumidex
