// The application shell as the message box sees it, without an application object.
#pragma once

#include "shellservices.h"

class FakeShell : public korvalin::ShellServices {
public:
    QString title() const override { return QStringLiteral("fake application title"); }
    bool terminateRequested() const override { return false; }
};
