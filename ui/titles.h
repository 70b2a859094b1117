// The two names the program goes by: the application title (taskbar entry and
// every message box) and the main window's caption, which differs only in the
// doubled spaces around "by".
#pragma once

#include <QString>

namespace korvalin {

// The maker's contact number; fictitious, in the Serbian area/number format.
inline constexpr char ContactPhone[] = "011/000-0000";

inline QString applicationTitle()
{
    return QStringLiteral("KORVALIN ver 1.0 by TARLOX software - ") + QLatin1String(ContactPhone);
}

inline QString mainWindowCaption()
{
    return QStringLiteral("KORVALIN ver 1.0  by  TARLOX software - ") + QLatin1String(ContactPhone);
}

} // namespace korvalin
