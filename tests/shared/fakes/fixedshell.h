// A shell stand-in for the message box: a given title and a settable terminate request.
#pragma once

#include "ui/shellservices.h"
#include "ui/titles.h"

class FixedShell : public korvalin::ShellServices {
public:
    explicit FixedShell(QString title = korvalin::applicationTitle()) : m_title(std::move(title)) {}
    QString title() const override { return m_title; }
    bool terminateRequested() const override { return terminate; }
    bool terminate = false;

private:
    QString m_title;
};
