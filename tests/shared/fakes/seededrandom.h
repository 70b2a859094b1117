// The real generator, but every reseed takes the next seed of a pinned stream
// instead of the clock, so a whole run can be replayed from one number.
#pragma once

#include "engine/clockrandom.h"
#include "engine/numbertable.h"

#include <cstdint>
#include <optional>

class SeededRandom : public korvalin::RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : m_seed(seed) {}

    // Starts the stream again from a new seed.
    void pin(std::uint64_t seed)
    {
        m_seed = seed;
        m_reseeds = 0;
    }
    // Makes the draw after the hundred cells, the secret symbol, this code.
    void setSecret(std::optional<int> code) { m_secret = code; }

    void ReseedFromClock() override
    {
        m_random.seedFrom(m_seed, m_reseeds++);
        m_draws = 0;
    }
    int RandomBelow(int range) override
    {
        const int value = m_random.RandomBelow(range);
        return m_draws++ == korvalin::NumberCount && m_secret ? *m_secret : value;
    }

private:
    korvalin::ClockRandom m_random;
    std::uint64_t m_seed;
    std::uint64_t m_reseeds = 0;
    int m_draws = 0;
    std::optional<int> m_secret;
};
