// A shell stand-in for the message box: a fixed title and a settable terminate request.
#pragma once

#include "shellservices.h"

class FixedShell : public korvalin::ShellServices {
public:
    QString title() const override { return QStringLiteral("Test title  with  spaces "); }
    bool terminateRequested() const override { return terminate; }
    bool terminate = false;
};
