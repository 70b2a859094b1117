// KORVALIN: start-up, the event loop and the end.
#include "app/application.h"
#include "app/processguards.h"
#include "engine/clockrandom.h"
#include "engine/trick.h"
#include "ui/fontprefetch.h"
#include "ui/form1.h"
#include "windowsystem/displaycheck.h"
#include "windowsystem/platformchoice.h"

#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    korvalin::guardProcess();
    korvalin::prefetchDesignFontFiles(); // early, so that the disk reads them while the rest loads
    korvalin::preferX11WhereOffered();
    // A program that cannot start says why, in one line, and ends with status 1.
    if (const std::string problem = korvalin::displayProblem(argc, argv); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    korvalin::failStartCleanly();
    korvalin::Application app(argc, argv);
    korvalin::stopFailingStartCleanly();
    if (app.terminateRequested())
        return 0; // asked to end before there was a window to show
    if (!QGuiApplication::primaryScreen()) {
        std::fprintf(stderr, "korvalin: the window system \"%s\" has no screen to show the window on\n",
                     qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    korvalin::ClockRandom random;
    korvalin::Trick trick(random);
    {
        Form1 form(trick, app);
        app.setMainWindow(&form, [&form] { form.FormActivate(); });
        form.show();
        app.runEventLoop();
    }
    return 0;
}
