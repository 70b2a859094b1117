// The files read ahead at start are the ones the window's faces come from: a face
// changed in fonts.cpp, or a font package that moves its files, shows here.
#include "ui/fontprefetch.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QRawFont>
#include <QTest>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>

using namespace korvalin;

class TestFontPrefetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void faceIsReadAhead_data();
    void faceIsReadAhead();
};

void TestFontPrefetch::initTestCase()
{
    installFontSubstitutes();
}

void TestFontPrefetch::faceIsReadAhead_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("window") << windowFont();
    QTest::newRow("instruction lines") << instructionFont();
    QTest::newRow("guess button") << guessButtonFont();
    QTest::newRow("notices") << QApplication::font();
}

void TestFontPrefetch::faceIsReadAhead()
{
    QFETCH(QFont, font);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    const QString file =
        QFileInfo(QString::fromLocal8Bit(QRawFontPrivate::get(raw)->fontEngine->faceId().filename)).canonicalFilePath();
    QStringList ahead;
    for (const char* path : designFontFiles())
        ahead << QFileInfo(QString::fromLocal8Bit(path)).canonicalFilePath();
    QVERIFY2(ahead.contains(file), qPrintable(QStringLiteral("%1 (%2) is not read ahead").arg(file, font.family())));
}

QTEST_MAIN(TestFontPrefetch)
#include "tst_fontprefetch.moc"
