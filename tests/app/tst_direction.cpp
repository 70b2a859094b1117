// Right-to-left layout asked for on the command line (-reverse): the window's
// texts are still shown as given, left to right, with trailing punctuation at
// the end and wrapped lines starting at the left.
#include "app/application.h"
#include "tests/shared/fakes/fakeengine.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"

#include <QPushButton>
#include <QtTest>

#include <vector>

class TestDirection : public QObject {
    Q_OBJECT
private slots:
    void noticeTextReadsLeftToRight()
    {
        const QString text = QStringLiteral("Zamisli jedan dvocifreni broj...");
        const korvalin::NoticeText block(text, 1000);
        QCOMPARE(block.characterRect(0).left(), 0);
        QVERIFY(block.characterRect(0).left() < block.characterRect(int(text.size()) - 1).left());
    }

    void wrappedLinesStartAtTheLeft()
    {
        const QString text = QString(QStringLiteral("Oduzmi od tog broja cifru jedinica... ")).repeated(6);
        const korvalin::NoticeText block(text, 300);
        QVERIFY(block.lines().size() > 2);
        int offset = 0;
        for (const QString& line : block.lines()) {
            QCOMPARE(block.characterRect(offset).left(), 0);
            offset += int(line.size());
        }
    }

    void buttonCaptionsReadLeftToRight()
    {
        // The same caption inside a left-to-right override (U+202D ... U+202C)
        // is drawn left to right whatever the paragraph's direction.
        FakeEngine engine;
        auto& app = *static_cast<korvalin::Application*>(qApp);
        Form1 form(engine, app);
        for (QPushButton* button : {form.BitBtn1, form.BitBtn2}) {
            const QString caption = button->text();
            const QImage shown = button->grab().toImage();
            button->setText(QChar(0x202D) + caption + QChar(0x202C));
            QVERIFY2(button->grab().toImage() == shown, qPrintable(caption + QStringLiteral(" is drawn reversed")));
        }
    }
};

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    char reverse[] = "-reverse";
    args.insert(args.begin() + 1, reverse);
    int count = int(args.size());
    korvalin::Application app(count, args.data());
    TestDirection test;
    return QTest::qExec(&test, count, args.data());
}

#include "tst_direction.moc"
