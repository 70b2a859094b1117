// A window stand-in that writes down every call the trick makes, in one log.
#pragma once

#include "engine/trick.h"

#include <string>
#include <vector>

struct HostCall {
    enum Kind { Notice, SetCell, Focus, Reseed, Draw } kind;
    int number = -1;  // SetCell: the number; Draw: the range asked for
    std::string text; // Notice, SetCell: the text; Draw: the value returned
};

class RecordingHost : public korvalin::TrickHost {
public:
    explicit RecordingHost(std::vector<HostCall>& log) : m_log(log) {}
    void ShowNotice(const std::string& text) override { m_log.push_back({HostCall::Notice, -1, text}); }
    void SetCellText(int number, const std::string& text) override
    {
        m_log.push_back({HostCall::SetCell, number, text});
    }
    void FocusGuessButton() override { m_log.push_back({HostCall::Focus, -1, {}}); }

private:
    std::vector<HostCall>& m_log;
};
