// A trick engine stand-in: counts what the window asks of it and plays a short
// trick through the window's host operations, in the order the real one does.
#pragma once

#include "engine/numbertable.h"
#include "engine/trick.h"

#include <string>

class FakeEngine : public korvalin::TrickEngine {
public:
    int starts = 0;         // StartTrick entered
    int finishedStarts = 0; // StartTrick ran to its end
    int reveals = 0;

    // What a dealt cell shows: a letter that tells the cells apart.
    static std::string dealtText(int number) { return std::string(1, char('A' + number % 26)); }
    static constexpr char RevealText[] = "revealed";

    void StartTrick(korvalin::TrickHost& host) override
    {
        ++starts;
        host.ShowNotice("first instruction");
        host.ShowNotice("second instruction");
        host.ShowNotice("third instruction");
        for (int n = 0; n < korvalin::NumberCount; ++n)
            host.SetCellText(n, dealtText(n));
        host.FocusGuessButton();
        ++finishedStarts;
    }

    void RevealSymbol(korvalin::TrickHost& host) override
    {
        ++reveals;
        for (int n = 0; n < korvalin::NumberCount; ++n)
            host.SetCellText(n, {});
        host.ShowNotice(RevealText);
    }
};
