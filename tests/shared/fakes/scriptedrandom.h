// A generator stand-in that returns scripted values in turn and logs each call.
#pragma once

#include "tests/shared/fakes/recordinghost.h"

#include <functional>

class ScriptedRandom : public korvalin::RandomSource {
public:
    // value(i) gives the i-th draw (0-based) since the last reseed.
    ScriptedRandom(std::vector<HostCall>& log, std::function<int(int)> value) : m_log(log), m_value(std::move(value)) {}
    void ReseedFromClock() override
    {
        m_drawsSinceReseed = 0;
        m_log.push_back({HostCall::Reseed, -1, {}});
    }
    int RandomBelow(int range) override
    {
        const int v = m_value(m_drawsSinceReseed++);
        m_log.push_back({HostCall::Draw, range, std::to_string(v)});
        return v;
    }

private:
    std::vector<HostCall>& m_log;
    std::function<int(int)> m_value;
    int m_drawsSinceReseed = 0;
};
