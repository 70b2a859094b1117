// The real generator: a Mersenne twister reseeded from the nanosecond clock.
#pragma once

#include "engine/trick.h"

#include <cstdint>
#include <random>

namespace korvalin {

class ClockRandom final : public RandomSource {
public:
    void ReseedFromClock() override;
    int RandomBelow(int range) override;

    // Seeds from explicit words instead of the clock, so a stream can be pinned.
    void seedFrom(std::uint64_t clockReading, std::uint64_t reseedCount);

private:
    std::mt19937 m_engine;
};

} // namespace korvalin
