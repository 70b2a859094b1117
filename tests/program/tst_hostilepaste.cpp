// Hostile text in the cells: ten megabytes pasted into one, and every code
// from 0 to 255 typed and pasted into others. The cells keep Qt's own limit of
// 32,767 characters and take the rest of it, and the next trick or reveal
// overwrites or empties whatever was put there. What the paste costs (the
// repaint of a full cell, the deal over it) is bench/trick's, against its bound.
#include "tests/shared/support/apptestmain.h"
#include "tests/shared/support/programsession.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace korvalin;

namespace {

QString tenMegabytes()
{
    const QString unit = QStringLiteral("Zamislili ste znak  \x8a\x9e\t\r\n"); // with codes a cell never gets
    QString text;
    text.reserve(10 * 1024 * 1024 + unit.size());
    while (text.size() < 10 * 1024 * 1024)
        text += unit;
    text.truncate(10 * 1024 * 1024);
    return text;
}

QString everyCode()
{
    QString text;
    for (int code = 0; code <= 255; ++code)
        text += QChar(code);
    return text;
}

} // namespace

class TestHostilePaste : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileText_data();
    void hostileText();

private:
    void paste(QLineEdit* cell, const QString& text);
    void type(QLineEdit* cell, const QString& text);

    std::unique_ptr<ProgramSession> m_session;
};

void TestHostilePaste::initTestCase()
{
    m_session = std::make_unique<ProgramSession>(*static_cast<Application*>(qApp), 11);
    QVERIFY(m_session->start());
}

void TestHostilePaste::paste(QLineEdit* cell, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    cell->setFocus(Qt::MouseFocusReason); // the caret where the user clicked, nothing selected
    cell->end(false);
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
}

void TestHostilePaste::type(QLineEdit* cell, const QString& text)
{
    cell->setFocus(Qt::MouseFocusReason);
    cell->end(false);
    for (QChar c : text) {
        const int key = c.isPrint() ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, cell, Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

void TestHostilePaste::hostileText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<bool>("reveal"); // what comes next: a reveal, or else a trick
    QTest::newRow("10 MB pasted into the cell of 0, then a trick") << "10 MB" << QList<int>{0} << false;
    QTest::newRow("10 MB pasted into the key cell of 45, then a reveal") << "10 MB" << QList<int>{45} << true;
    QTest::newRow("codes 0-255 typed into 0 and 54, then a trick") << "typed" << QList<int>{0, 54} << false;
    QTest::newRow("codes 0-255 typed into 9 and 99, then a reveal") << "typed" << QList<int>{9, 99} << true;
    QTest::newRow("codes 0-255 pasted into 10, 90 and 99, then a trick") << "pasted" << QList<int>{10, 90, 99} << false;
    QTest::newRow("codes 0-255 pasted into 0 and 81, then a reveal") << "pasted" << QList<int>{0, 81} << true;
}

// Qt's own limit for a line edit, which the cells keep: with no limit, a 10 MB
// cell took two seconds for every repaint of its cursor (bench/README.md).
constexpr qsizetype CellCharacterLimit = 32767;

void TestHostilePaste::hostileText()
{
    QFETCH(QString, how);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, reveal);
    TForm1& form = m_session->form();
    RecordingEngine& engine = m_session->engine();

    // An ordinary trick first.
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    QString disagreement;
    const QString keyCells = m_session->keyCellsText(&disagreement); // before the user types over them
    QCOMPARE(disagreement, QString());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    const QString text = how == "10 MB" ? tenMegabytes() : everyCode();
    for (int number : numbers) {
        QLineEdit* cell = form.cellOf(number);
        const QString before = cell->text();
        if (how == "typed")
            type(cell, text);
        else
            paste(cell, text);
        QVERIFY2(cell->text().startsWith(before), "the cell lost what it held");
        if (how == "10 MB")
            QCOMPARE(cell->text().size(), CellCharacterLimit); // filled up to the cells' limit, the rest dropped
        else
            QVERIFY(cell->text().size() > before.size());
    }

    if (reveal) {
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QCOMPARE(m_session->nonEmptyCell(), QString());
        QCOMPARE(m_session->revealMismatch(keyCells), QString());
    } else {
        const int tricks = engine.tricksDone();
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        QCOMPARE(engine.tricksDone(), tricks + 1);
        QCOMPARE(m_session->cellMismatch(), QString());
    }
}

KORVALIN_APP_TEST_MAIN(TestHostilePaste)
#include "tst_hostilepaste.moc"
