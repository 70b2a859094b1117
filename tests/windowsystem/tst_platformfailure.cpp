// The line printed when Qt's platform plugins cannot start the program: it
// names qt6-wayland only when Wayland was asked for and Qt found no Wayland plugin.
#include "windowsystem/platformfailure.h"

#include <QtTest>

namespace {

// Qt's fatal text, with the plugins of a machine without qt6-wayland, and with it.
constexpr char WithoutWayland[] =
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem.\n\nAvailable platform plugins are: eglfs, linuxfb, minimal, minimalegl, "
    "offscreen, vkkhrdisplay, vnc, xcb.\n";
// Differs from WithoutWayland only by "wayland-egl, wayland" in the list, so a changed result
// between the two comes from the list alone.
constexpr char WithWayland[] =
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem.\n\nAvailable platform plugins are: eglfs, linuxfb, minimal, minimalegl, "
    "offscreen, vkkhrdisplay, vnc, wayland-egl, wayland, xcb.\n";
// Has no list at all, so nothing in it shows that the Wayland plugin is absent.
constexpr char NoList[] = "This application failed to start because no Qt platform plugin could be initialized.";

// Both expected lines are compared whole, so any change of wording in platformFailure has to be
// repeated here.
constexpr char MissingPlugin[] = "korvalin: cannot open a window system: Qt's Wayland platform plugin is not "
                                 "installed; install the package qt6-wayland";
constexpr char NoneConnected[] = "korvalin: cannot open a window system: no Qt platform plugin could connect (see "
                                 "above); start from a desktop";

} // namespace

// Each row pairs a requested platform and Qt's fatal text with the exact line platformFailure must
// return. Qt Test runs line() once per row of line_data(), matching the two by the "_data" suffix.
class TestPlatformFailure : public QObject {
    Q_OBJECT
private slots:
    void line_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("qtFatal");
        QTest::addColumn<QString>("line");
        QTest::newRow("wayland, no Wayland plugin") << "wayland" << WithoutWayland << MissingPlugin;
        QTest::newRow("wayland-egl, no Wayland plugin") << "wayland-egl" << WithoutWayland << MissingPlugin;
        // The part from the colon on holds options: "wayland:nohidpi" still counts as a request
        // for wayland.
        QTest::newRow("wayland with options, no Wayland plugin")
            << "wayland:nohidpi" << WithoutWayland << MissingPlugin;
        // A request may list several platforms separated by semicolons, and Wayland counts here
        // though it stands second.
        QTest::newRow("xcb falling back to wayland, no Wayland plugin")
            << "xcb;wayland" << WithoutWayland << MissingPlugin;
        QTest::newRow("wayland, the plugin there but no compositor") << "wayland" << WithWayland << NoneConnected;
        QTest::newRow("xcb, no Wayland plugin") << "xcb" << WithoutWayland << NoneConnected;
        QTest::newRow("nothing asked for, no Wayland plugin") << "" << WithoutWayland << NoneConnected;
        // "xwayland" contains "wayland", so a plain substring search would wrongly give
        // MissingPlugin.
        QTest::newRow("a platform named like wayland's, no Wayland plugin")
            << "xwayland" << WithoutWayland << NoneConnected;
        QTest::newRow("wayland, Qt lists no plugins") << "wayland" << NoList << NoneConnected;
    }

    void line()
    {
        QFETCH(QString, requested);
        QFETCH(QString, qtFatal);
        QFETCH(QString, line);
        // The third argument supplies the advice that ends NoneConnected; the MissingPlugin rows
        // pass it too, but their line ends with the package to install.
        QCOMPARE(QString::fromStdString(
                     korvalin::platformFailure(requested.toStdString(), qtFatal.toStdString(), "start from a desktop")),
                 line);
    }
};

// No application object is created, so the test runs even where no platform plugin can start.
QTEST_APPLESS_MAIN(TestPlatformFailure)
#include "tst_platformfailure.moc"
