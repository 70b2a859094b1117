// An engine stand-in that does nothing: for tests of the window alone.
#pragma once

#include "engine/trick.h"

class IdleEngine : public korvalin::TrickEngine {
public:
    void StartTrick(korvalin::TrickHost&) override {}
    void RevealSymbol(korvalin::TrickHost&) override {}
};
