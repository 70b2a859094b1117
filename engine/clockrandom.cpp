/*
 * Feeds a clock reading and a process-wide reseed count into one Mersenne twister, from which
 * bounded integers are then drawn.
 */
#include "engine/clockrandom.h"

#include <atomic>
#include <chrono>

namespace korvalin {

namespace {
// Mixed into every seed so that two reseeds within one clock tick still differ.
std::atomic<std::uint64_t> reseedCounter{0};
} // namespace

void ClockRandom::seedFrom(std::uint64_t clockReading, std::uint64_t reseedCount)
{
    // Seed words are 32 bits wide, so each 64-bit value is split, low half first.
    std::seed_seq seq{static_cast<std::uint32_t>(clockReading), static_cast<std::uint32_t>(clockReading >> 32),
                      static_cast<std::uint32_t>(reseedCount), static_cast<std::uint32_t>(reseedCount >> 32)};
    m_engine.seed(seq);
}

void ClockRandom::ReseedFromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
    seedFrom(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
             reseedCounter.fetch_add(1, std::memory_order_relaxed));
}

int ClockRandom::RandomBelow(int range)
{
    // Both bounds are inclusive: range 255 yields 0 to 254, and range must be at least 1.
    return std::uniform_int_distribution<int>(0, range - 1)(m_engine);
}

} // namespace korvalin
