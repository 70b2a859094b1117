// An engine that forwards every call to the real one and writes down what the
// window was asked to do, so a test can watch the whole program at work.
#pragma once

#include "engine/numbertable.h"
#include "engine/trick.h"

#include <array>
#include <functional>
#include <string>

class RecordingEngine : public korvalin::TrickEngine {
public:
    explicit RecordingEngine(korvalin::TrickEngine& real) : m_real(real) {}

    // Called on entry, before the real engine runs.
    std::function<void()> onStart;
    std::function<void()> onReveal;

    void StartTrick(korvalin::TrickHost& host) override
    {
        ++m_starts;
        if (onStart)
            onStart();
        Running running(m_running);
        Host recorder(*this, host);
        m_real.StartTrick(recorder);
        ++m_tricksDone;
    }

    void RevealSymbol(korvalin::TrickHost& host) override
    {
        ++m_reveals;
        if (onReveal)
            onReveal();
        Running running(m_running);
        Host recorder(*this, host);
        m_real.RevealSymbol(recorder);
        ++m_revealsDone;
    }

    int starts() const { return m_starts; }
    int reveals() const { return m_reveals; }
    int tricksDone() const { return m_tricksDone; }
    int revealsDone() const { return m_revealsDone; }
    // How many StartTrick or RevealSymbol calls are on the stack right now.
    int running() const { return m_running; }
    int noticesShown() const { return m_notices; }
    // How many ShowNotice calls are on the stack right now.
    int noticesOpen() const { return m_noticesOpen; }
    const std::string& lastNotice() const { return m_lastNotice; }
    // The last text the engine gave each number's cell.
    const std::string& written(int number) const { return m_written.at(number); }

private:
    struct Running {
        explicit Running(int& n) : count(n) { ++count; }
        ~Running() { --count; }
        int& count;
    };

    class Host : public korvalin::TrickHost {
    public:
        Host(RecordingEngine& e, korvalin::TrickHost& window) : m_e(e), m_window(window) {}
        void ShowNotice(const std::string& text) override
        {
            ++m_e.m_notices;
            m_e.m_lastNotice = text;
            Running open(m_e.m_noticesOpen);
            m_window.ShowNotice(text);
        }
        void SetCellText(int number, const std::string& text) override
        {
            m_e.m_written.at(number) = text;
            m_window.SetCellText(number, text);
        }
        void FocusGuessButton() override { m_window.FocusGuessButton(); }

    private:
        RecordingEngine& m_e;
        korvalin::TrickHost& m_window;
    };

    korvalin::TrickEngine& m_real;
    int m_starts = 0;
    int m_reveals = 0;
    int m_tricksDone = 0;
    int m_revealsDone = 0;
    int m_running = 0;
    int m_notices = 0;
    int m_noticesOpen = 0;
    std::string m_lastNotice;
    std::array<std::string, korvalin::NumberCount> m_written{};
};
