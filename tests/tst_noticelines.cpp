// A notice's text breaks into lines at CR, LF and CRLF, each ending exactly one line.
#include "noticetext.h"

#include <QtTest>

using korvalin::NoticeText;

class TestNoticeLines : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
};

// A text with n line ends gives n + 1 lines, empty ones included: two CRLF in a row give "a", ""
// and "b", and a closing CR leaves a last empty line.
void TestNoticeLines::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << "Zamisli jedan dvocifreni broj..." << QStringList{"Zamisli jedan dvocifreni broj..."};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("CRLF is one end") << "a\r\nb" << QStringList{"a", "b"};
    // Only CR followed by LF pairs up; in this order the LF ends "a" and the CR ends an empty
    // line.
    QTest::newRow("LFCR is two") << "a\n\rb" << QStringList{"a", "", "b"};
    QTest::newRow("two CRLF") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("trailing CR") << "a\r" << QStringList{"a", ""};
    QTest::newRow("only CRLF") << "\r\n" << QStringList{"", ""};
    QTest::newRow("spaces kept") << "  a  \n  b  " << QStringList{"  a  ", "  b  "};
}

void TestNoticeLines::lineEnds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    // Wide enough that no line wraps.
    NoticeText block(text, 2000);
    // The whole list is compared, so a dropped empty line or a trimmed space fails too.
    QCOMPARE(block.lines(), lines);
}

QTEST_MAIN(TestNoticeLines)
#include "tst_noticelines.moc"
