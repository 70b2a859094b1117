// The fontconfig warm-up finds the fontconfig the toolkit is linked with: looked up
// at run time, a wrong name or scope would silently leave the start without it.
#include "app/fontwarmup.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

class FontWarmUpTest : public QObject {
    Q_OBJECT
private slots:
    void loadsTheToolkitsFontconfig()
    {
        korvalin::FontWarmUp fonts;
        QVERIFY(fonts.started());
        fonts.wait();
        fonts.wait(); // a second wait returns at once

        // The toolkit's font database then reads the configuration the thread loaded.
        int argc = 1;
        char name[] = "tst_fontwarmup";
        char* argv[] = {name, nullptr};
        QGuiApplication app(argc, argv);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")));
    }
};

QTEST_APPLESS_MAIN(FontWarmUpTest)
#include "tst_fontwarmup.moc"
