// The order of a trick's steps, against a recording window and a scripted generator.
#include "engine/numbertable.h"
#include "engine/trick.h"
#include "tests/shared/fakes/recordinghost.h"
#include "tests/shared/fakes/scriptedrandom.h"

#include <QtTest>

using namespace korvalin;

namespace {

// The text a cell should show for a code: nothing for 0, otherwise one byte. Codes above 127 keep
// their bit pattern even where char is signed, so comparing the strings still works.
std::string expectedText(int code)
{
    return code == 0 ? std::string() : std::string(1, char(code));
}

// Runs one trick with draws given by value(i); returns the log.
std::vector<HostCall> runTrick(std::function<int(int)> value)
{
    // The host and the generator write to the same log. That is what lets a test see how draws and
    // cell writes alternate, which two separate logs would lose.
    std::vector<HostCall> log;
    RecordingHost host(log);
    ScriptedRandom random(log, std::move(value));
    StartTrick(host, random);
    return log;
}

} // namespace

class TestTrick : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function and each data row, so no secret left by an
    // earlier trick can make a check pass.
    void init() { SecretSymbol = 0; }
    void startTrickOrder();
    void secretSymbol_data();
    void secretSymbol();
    void symbolText_data();
    void symbolText();
    void revealEmptiesThenNames();
    void twoRevealsInARow();
    void noticesShowTheTexts_data();
    void noticesShowTheTexts();
};

void TestTrick::startTrickOrder()
{
    // Draw i returns i + 1, so every cell's text tells which draw it got.
    const auto log = runTrick([](int i) { return i + 1; });

    // 3 notices, reseed, 100 (draw, set) pairs, the secret draw, 10 key sets, focus.
    QCOMPARE(log.size(), size_t(3 + 1 + 200 + 1 + 10 + 1));
    QCOMPARE(log[0].kind, HostCall::Notice);
    QCOMPARE(log[0].text, std::string(FirstInstruction));
    QCOMPARE(log[1].text, std::string(SecondInstruction));
    QCOMPARE(log[2].text, std::string(ThirdInstruction));
    QCOMPARE(log[1].kind, HostCall::Notice);
    QCOMPARE(log[2].kind, HostCall::Notice);
    // The reseed comes after the last notice and before the first draw.
    QCOMPARE(log[3].kind, HostCall::Reseed);

    // Entries 0 to 3 are the notices and the reseed.
    size_t at = 4;
    for (int p = 0; p < NumberCount; ++p) {
        // Each turn takes two entries: p = 49 reads log[102] and log[103], the draw of 50 and its
        // write to the cell of 54.
        const HostCall& draw = log[at++];
        const HostCall& set = log[at++];
        QCOMPARE(draw.kind, HostCall::Draw);
        QCOMPARE(draw.number, 255);
        QCOMPARE(set.kind, HostCall::SetCell);
        QCOMPARE(set.number, FillOrder[p]);
        QCOMPARE(set.text, expectedText(p + 1)); // this draw, written before the next
    }
    // The index is now 4 + 200 = 204, the draw of the secret.
    QCOMPARE(log[at].kind, HostCall::Draw);
    QCOMPARE(log[at].number, 255);
    QCOMPARE(log[at].text, std::string("101"));
    ++at;
    // The key cells already got a symbol of their own in the deal and are now written over: 54
    // first received code 50, then 101.
    for (int i = 0; i < KeyCount; ++i, ++at) {
        QCOMPARE(log[at].kind, HostCall::SetCell);
        QCOMPARE(log[at].number, KeyNumbers[i]);
        QCOMPARE(log[at].text, expectedText(101));
    }
    // Entry 215, the last: the focus moves only after every cell is written.
    QCOMPARE(log[at].kind, HostCall::Focus);
    QCOMPARE(int(SecretSymbol), 101);
}

void TestTrick::secretSymbol_data()
{
    // The secret is what draw 100 returns, after the hundred draws 0 to 99 of the deal, which
    // return the value in others. The two differ in each row, so a mix-up shows.
    QTest::addColumn<int>("secret");
    QTest::addColumn<int>("others");
    QTest::newRow("code 0 empties the key cells") << 0 << 7;
    QTest::newRow("code 1") << 1 << 0;
    QTest::newRow("code 254, the top") << 254 << 253;
    QTest::newRow("code 128, high half") << 128 << 254;
}

void TestTrick::secretSymbol()
{
    QFETCH(int, secret);
    QFETCH(int, others);
    const auto log = runTrick([&](int i) { return i == 100 ? secret : others; });
    QCOMPARE(int(SecretSymbol), secret);

    // The last text each number received is what its cell shows.
    std::map<int, std::string> shown;
    // Going through the log in order lets a later write replace an earlier one, so the key cells
    // end with their second text.
    for (const HostCall& c : log)
        if (c.kind == HostCall::SetCell)
            shown[c.number] = c.text;
    // Must come before the lookups below: operator[] adds an empty text for a number that is
    // absent, which would pass for a key cell when the secret is 0.
    QCOMPARE(shown.size(), size_t(100));
    for (const NumberCell& cell : NumberTable)
        QCOMPARE(shown[cell.number], expectedText(cell.isKey() ? secret : others));

    // The reveal gets a log of its own; only the global SecretSymbol carries over from the trick.
    std::vector<HostCall> revealLog;
    RecordingHost host(revealLog);
    RevealSymbol(host);
    QCOMPARE(revealLog.back().text, std::string(RevealPrefix) + expectedText(secret));
    // The prefix is 20 characters long, its two closing spaces included. Code 0 adds nothing to
    // it, any other code one byte.
    QCOMPARE(revealLog.back().text.size(), size_t(secret == 0 ? 20 : 21));
}

void TestTrick::symbolText_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("9 tab") << 9;
    QTest::newRow("38 ampersand") << 38;
    QTest::newRow("127") << 127;
    QTest::newRow("160") << 160;
    QTest::newRow("254") << 254;
}

void TestTrick::symbolText()
{
    QFETCH(int, code);
    const std::string text = SymbolText(Symbol(code));
    if (code == 0) {
        QVERIFY(text.empty());
    } else {
        QCOMPARE(text.size(), size_t(1));
        // Where plain char is signed, 254 would read back as -2 without the cast to unsigned char.
        QCOMPARE(int(static_cast<unsigned char>(text[0])), code);
    }
}

void TestTrick::revealEmptiesThenNames()
{
    // The secret is A and the other draws are B, so a reveal that took its symbol from an ordinary
    // cell would name the wrong letter.
    runTrick([](int i) { return i == 100 ? 65 : 66; });
    std::vector<HostCall> log;
    RecordingHost host(log);
    RevealSymbol(host);

    QCOMPARE(log.size(), size_t(101));
    for (int p = 0; p < NumberCount; ++p) {
        QCOMPARE(log[p].kind, HostCall::SetCell);
        // The cells are emptied in the same order in which they were dealt.
        QCOMPARE(log[p].number, FillOrder[p]);
        QVERIFY(log[p].text.empty());
    }
    QCOMPARE(log[100].kind, HostCall::Notice);
    QCOMPARE(log[100].text, std::string("Zamislili ste znak  A"));
    // The reveal leaves the secret as it was, which is why a second one can name it again.
    QCOMPARE(int(SecretSymbol), 65);
}

void TestTrick::twoRevealsInARow()
{
    runTrick([](int i) { return i == 100 ? 200 : 3; });
    std::vector<HostCall> first, second;
    RecordingHost a(first), b(second);
    RevealSymbol(a);
    RevealSymbol(b);
    // The second reveal finds the cells already empty, yet makes the same number of calls and ends
    // with the same text.
    QCOMPARE(first.back().text, second.back().text);
    QCOMPARE(second.size(), first.size());
    QCOMPARE(int(SecretSymbol), 200);

    // A new trick replaces the secret only after its three notices.
    std::vector<HostCall> log;
    RecordingHost host(log);
    int notices = 0;
    // The log does not record SecretSymbol, so its value has to be checked while each notice is
    // being shown.
    struct NoticeCounter : RecordingHost {
        NoticeCounter(std::vector<HostCall>& l, int& n) : RecordingHost(l), count(n) {}
        void ShowNotice(const std::string& t) override
        {
            // A failed QCOMPARE returns from this method only; the count then stays short and the
            // check for 3 notices fails as well.
            QCOMPARE(int(SecretSymbol), 200);
            ++count;
            RecordingHost::ShowNotice(t);
        }
        int& count;
    } counting(log, notices);
    ScriptedRandom random(log, [](int i) { return i == 100 ? 5 : 6; });
    StartTrick(counting, random);
    QCOMPARE(notices, 3);
    QCOMPARE(int(SecretSymbol), 5);
}

void TestTrick::noticesShowTheTexts_data()
{
    QTest::addColumn<int>("notice"); // 0 to 2 the instructions of a trick, 3 the reveal
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("first instruction") << 0 << QByteArray("Zamisli jedan dvocifreni broj...");
    QTest::newRow("second instruction") << 1 << QByteArray("Oduzmi od tog broja cifru jedinica...<< npr 47-7=40 >>");
    QTest::newRow("third instruction") << 2
                                       << QByteArray("Oduzmi od dobijenog broja cifru desetica... << npr 53-5=48 >>");
    QTest::newRow("reveal, the prefix and the secret 'Q'") << 3 << QByteArray("Zamislili ste znak  Q");
}

// What the boxes are given, letter for letter (the length too, and the two
// spaces that end the reveal's prefix), against the texts as written down here
// rather than the engine's own constants.
void TestTrick::noticesShowTheTexts()
{
    QFETCH(int, notice);
    QFETCH(QByteArray, text);
    // The reveal below appends to this same log, so its notice follows the trick's three and gets
    // index 3.
    std::vector<HostCall> log = runTrick([](int i) { return i == 100 ? 'Q' : 'x'; });
    RecordingHost host(log);
    RevealSymbol(host);
    std::vector<std::string> notices;
    for (const HostCall& c : log)
        if (c.kind == HostCall::Notice)
            notices.push_back(c.text);
    // Checked before the indexing below, since a failure here leaves the test before notice 3 is
    // read from a shorter list.
    QCOMPARE(notices.size(), size_t(4));
    QCOMPARE(QByteArray::fromStdString(notices[size_t(notice)]), text);
}

// Runs the tests without an application object: the host and the generator are fakes, so no window
// or event loop is needed.
QTEST_APPLESS_MAIN(TestTrick)
#include "tst_trick.moc"
