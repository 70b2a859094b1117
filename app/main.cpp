// KORVALIN: start-up, the event loop and the end.
#include "application.h"
#include "clockrandom.h"
#include "form1.h"
#include "platformchoice.h"
#include "trick.h"

int main(int argc, char** argv)
{
    korvalin::preferX11WhereOffered();
    korvalin::Application app(argc, argv);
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
