// What a screen reader is told about the window and its message boxes: names,
// roles and relations of the controls, the table of the cells, the cells' symbols,
// the filter of their events and the notices, read in-process through Qt's interfaces.
#include "engine/numbertable.h"
#include "engine/trick.h"
#include "tests/shared/fakes/fixedshell.h"
#include "tests/shared/fakes/idleengine.h"
#include "tests/shared/support/noticewatcher.h"
#include "text/cp1250.h"
#include "ui/accessibility.h"
#include "ui/form1.h"
#include "ui/noticebox.h"
#include "ui/noticetext.h"
#include "ui/shellservices.h"
#include "ui/titles.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

using namespace korvalin;

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The objects that stand in the given relation to iface.
QObjectList related(QAccessibleInterface* iface, QAccessible::Relation relation)
{
    QObjectList out;
    for (const auto& [other, kind] : iface->relations(relation))
        out << other->object();
    return out;
}

std::string bytes(QList<int> codes)
{
    std::string out;
    for (int c : codes)
        out += char(c);
    return out;
}

// What a reader found in an open notice before pressing its OK button.
struct NoticeReading {
    bool opened = false;
    QAccessible::Role role = QAccessible::NoRole;
    bool modal = false;
    QString name, value, description;
    QAccessible::Role textRole = QAccessible::NoRole;
    QString textName, textContent, textDescription;
    QStringList characterChecks; // offsets whose drawn place did not map back to them
    QString buttonName;
    bool pressed = false;
};

// What reaches the platform's bridge: the handler the application's filter hands events on to.
struct RecordedEvent {
    QObject* object;
    QAccessible::Event type;
};
QList<RecordedEvent> recorded;

void recordUpdate(QAccessibleEvent* event)
{
    recorded.append({event->object(), event->type()});
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // The interfaces the application installs at start-up, in front of a recording bridge.
    void initTestCase()
    {
        QAccessible::installUpdateHandler(recordUpdate);
        installAccessibility();
        // As when a screen reader listens: the widgets send their events.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
    }
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void window();
    void table_data();
    void table();
    void tabOrderIsKOrder();
    void cellSymbols_data();
    void cellSymbols();
    void typedTextIsDescribed();
    void writesReachingReaders_data();
    void writesReachingReaders();
    void notices_data();
    void notices();

private:
    IdleEngine m_engine;
    FixedShell m_shell;
    std::unique_ptr<TForm1> m_form;
};

void TestAccessibility::init()
{
    m_form = std::make_unique<TForm1>(m_engine, m_shell);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestAccessibility::cleanup()
{
    m_form.reset();
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("labelledBy"); // the label that names it
    QTest::addColumn<QString>("labelFor");   // the control it names
    QTest::addColumn<bool>("focusable");

    const int text = QAccessible::StaticText;
    for (const NumberCell& c : NumberTable) {
        const QString label = QString::fromStdString(c.label());
        const QString cell = QString::fromStdString(c.cell());
        const QString number = QString::number(c.number);
        QTest::addRow("%s", qPrintable(label)) << label << text << number << QString() << cell << false;
        // A cell's name is its number and what it holds, "prazno" while empty; its label is no second name.
        QTest::addRow("%s", qPrintable(cell))
            << cell << int(QAccessible::EditableText) << number + ", prazno" << QString() << QString() << true;
    }
    QTest::newRow("Label20") << "Label20" << text
                             << "Dobijeni broj pronadjite u tablici i upamtite znak pored tog broja..." << QString()
                             << QString() << false;
    QTest::newRow("Label10") << "Label10" << text
                             << "Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..."
                             << QString() << QString() << false;
    QTest::newRow("BitBtn1") << "BitBtn1" << int(QAccessible::PushButton) << "CIK POGODI ?!?!" << QString() << QString()
                             << true;
    QTest::newRow("BitBtn2") << "BitBtn2" << int(QAccessible::PushButton) << "Ponovo???" << QString() << QString()
                             << true;
}

void TestAccessibility::controls()
{
    QFETCH(QString, object);
    QFETCH(int, role);
    QFETCH(QString, name);
    QFETCH(QString, labelledBy);
    QFETCH(QString, labelFor);
    QFETCH(bool, focusable);

    auto* widget = m_form->findChild<QWidget*>(object, Qt::FindDirectChildrenOnly);
    QVERIFY2(widget, qPrintable(object));
    QAccessibleInterface* iface = accessible(widget);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->object(), widget);
    // The cells are children of the table, the table and everything else of the window.
    QAccessibleInterface* parent = iface->parent();
    if (role == QAccessible::EditableText) {
        QCOMPARE(parent->role(), QAccessible::Table);
        parent = parent->parent();
    }
    QCOMPARE(parent->object(), m_form.get());
    QCOMPARE(int(iface->role()), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(bool(iface->state().focusable), focusable);
    QVERIFY(!iface->state().invisible);

    auto child = [this](const QString& name) {
        return name.isEmpty() ? nullptr : m_form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    };
    QWidget* labelledByWidget = child(labelledBy);
    QCOMPARE(related(iface, QAccessible::Label), labelledBy.isEmpty() ? QObjectList() : QObjectList{labelledByWidget});
    QWidget* labelForWidget = child(labelFor);
    QCOMPARE(related(iface, QAccessible::Labelled), labelFor.isEmpty() ? QObjectList() : QObjectList{labelForWidget});
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->buddy(), labelForWidget);
        QCOMPARE(label->text(), name); // the label shows what it says: no mnemonic ate a character
    }

    if (role == QAccessible::PushButton) {
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    if (role == QAccessible::EditableText) {
        QVERIFY(iface->textInterface());
        QVERIFY(iface->editableTextInterface());
        QCOMPARE(iface->text(QAccessible::Value), QString());
        QCOMPARE(iface->text(QAccessible::Description), QString());
    }
}

void TestAccessibility::window()
{
    QAccessibleInterface* iface = accessible(m_form.get());
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), mainWindowCaption());
    // The instruction lines, the table of the cells and the buttons, in reading order.
    QStringList children;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        QCOMPARE(iface->indexOfChild(child), i);
        QCOMPARE(child->parent()->object(), m_form.get());
        children << (child->object() ? child->object()->objectName() : QStringLiteral("table"));
    }
    QCOMPARE(children, QStringList({"Label20", "Label10", "table", "BitBtn1", "BitBtn2"}));
}

void TestAccessibility::table_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("number"); // -1: no cell drawn there

    QTest::newRow("top left") << 0 << 0 << 0;
    QTest::newRow("top right") << 0 << 10 << 10;
    QTest::newRow("second row") << 1 << 0 << 11;
    QTest::newRow("middle") << 4 << 10 << 54;
    QTest::newRow("last full row") << 8 << 10 << 98;
    QTest::newRow("99 under 93") << 9 << 5 << 99;
    QTest::newRow("left of 99") << 9 << 4 << -1;
    QTest::newRow("right of 99") << 9 << 10 << -1;
    QTest::newRow("below the table") << 10 << 0 << -1;
}

void TestAccessibility::table()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, number);

    QAccessibleInterface* window = accessible(m_form.get());
    QAccessibleInterface* table = window->child(2);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* grid = table->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 10);
    QCOMPARE(grid->columnCount(), 11);
    QCOMPARE(table->childCount(), 100);

    QAccessibleInterface* cell = grid->cellAt(row, column);
    if (number < 0) {
        QCOMPARE(cell, nullptr);
        return;
    }
    QVERIFY(cell);
    QCOMPARE(cell->object(), m_form->cellOf(number));
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QVERIFY(place);
    QCOMPARE(place->rowIndex(), row);
    QCOMPARE(place->columnIndex(), column);
    QCOMPARE(place->table(), table);
    QCOMPARE(cell->parent(), table);
    // Row by row in reading order, and what the cell's place on the screen finds.
    QCOMPARE(table->child(table->indexOfChild(cell)), cell);
    QCOMPARE(table->indexOfChild(cell), row == 9 ? 99 : row * 11 + column);
    const QPoint centre = m_form->cellOf(number)->mapToGlobal(m_form->cellOf(number)->rect().center());
    QCOMPARE(window->childAt(centre.x(), centre.y()), cell);
}

void TestAccessibility::tabOrderIsKOrder()
{
    // Tab from the cell of 0 around the whole window.
    QStringList tabbing;
    QWidget* w = m_form->cellOf(0);
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            tabbing << w->objectName();
        w = w->nextInFocusChain();
    } while (w != m_form->cellOf(0));

    QStringList expected; // ascending K, then the two buttons
    for (int k = 1; k <= 109; ++k)
        if (k % 10 != 0 || k == 60)
            expected << QStringLiteral("Edit%1").arg(k);
    expected << QStringLiteral("BitBtn1") << QStringLiteral("BitBtn2");
    QCOMPARE(tabbing, expected);
}

void TestAccessibility::cellSymbols_data()
{
    QTest::addColumn<QList<int>>("codes"); // the 8-bit text given to the cell
    QTest::addColumn<QString>("value");    // what the cell then holds and shows
    QTest::addColumn<QString>("name");     // how a reader names the symbol, after the cell's number

    QTest::newRow("letter") << QList<int>{'A'} << "A"
                            << "A";
    QTest::newRow("digit") << QList<int>{'7'} << "7"
                           << "7";
    QTest::newRow("high half, s with caron")
        << QList<int>{0x9A} << QStringLiteral("\u0161") << QStringLiteral("\u0161");
    QTest::newRow("ampersand") << QList<int>{'&'} << "&"
                               << "ampersand, kod 38";
    QTest::newRow("exclamation mark") << QList<int>{'!'} << "!"
                                      << "uzvicnik, kod 33";
    QTest::newRow("apostrophe") << QList<int>{'\''} << "'"
                                << "apostrof, kod 39";
    QTest::newRow("trade mark") << QList<int>{0x99} << QStringLiteral("\u2122") << "zastitni znak, kod 153";
    QTest::newRow("ellipsis") << QList<int>{0x85} << QStringLiteral("\u2026") << "tri tacke, kod 133";
    QTest::newRow("caron") << QList<int>{0xA1} << QStringLiteral("\u02C7") << "kvacica, kod 161";
    QTest::newRow("double acute") << QList<int>{0xBD} << QStringLiteral("\u02DD") << "dvostruki akut, kod 189";
    QTest::newRow("ogonek") << QList<int>{0xB2} << QStringLiteral("\u02DB") << "ogonek, kod 178";
    QTest::newRow("left double quote") << QList<int>{0x93} << QStringLiteral("\u201C") << "levi navodnik, kod 147";
    QTest::newRow("left guillemet") << QList<int>{0xAB} << QStringLiteral("\u00AB")
                                    << "levi dvostruki ugaoni navodnik, kod 171";
    QTest::newRow("tilde") << QList<int>{'~'} << "~"
                           << "tilda, kod 126";
    QTest::newRow("section sign") << QList<int>{0xA7} << QStringLiteral("\u00A7") << "paragraf, kod 167";
    QTest::newRow("space") << QList<int>{0x20} << " "
                           << "razmak, kod 32";
    QTest::newRow("no-break space") << QList<int>{0xA0} << QStringLiteral("\u00A0") << "tvrdi razmak, kod 160";
    QTest::newRow("soft hyphen") << QList<int>{0xAD} << QStringLiteral("\u00AD") << "meka crtica, kod 173";
    QTest::newRow("bell") << QList<int>{7} << QStringLiteral("\u0007") << "kontrolni znak, kod 7";
    QTest::newRow("first code") << QList<int>{1} << QStringLiteral("\u0001") << "kontrolni znak, kod 1";
    QTest::newRow("tab") << QList<int>{9} << QStringLiteral("\t") << "kontrolni znak, kod 9";
    QTest::newRow("line feed") << QList<int>{10} << QStringLiteral("\n") << "kontrolni znak, kod 10";
    QTest::newRow("carriage return") << QList<int>{13} << QStringLiteral("\r") << "kontrolni znak, kod 13";
    QTest::newRow("escape") << QList<int>{27} << QStringLiteral("\u001B") << "kontrolni znak, kod 27";
    QTest::newRow("delete") << QList<int>{127} << QStringLiteral("\u007F") << "kontrolni znak, kod 127";
    QTest::newRow("undefined 0x81") << QList<int>{0x81} << QStringLiteral("\u0081") << "kontrolni znak, kod 129";
    QTest::newRow("undefined 0x98") << QList<int>{0x98} << QStringLiteral("\u0098") << "kontrolni znak, kod 152";
    QTest::newRow("code 0 leaves it empty") << QList<int>{0} << QString() << "prazno";
}

void TestAccessibility::cellSymbols()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, value);
    QFETCH(QString, name);

    for (int number : {27, 0, 99}) {
        QLineEdit* cell = m_form->cellOf(number);
        QAccessibleInterface* iface = accessible(cell);
        m_form->SetCellText(number, "x"); // a previous symbol, to be replaced
        m_form->SetCellText(number, bytes(codes));

        QCOMPARE(cell->text(), value); // what a sighted user sees is the symbol itself
        QCOMPARE(iface->text(QAccessible::Name), QString::number(number) + ", " + name);
        QCOMPARE(iface->text(QAccessible::Value), value);
        QCOMPARE(iface->textInterface()->text(0, iface->textInterface()->characterCount()), value);
        // One run of attributes over the whole text: an empty run at the caret hid the symbol from Orca.
        int start = -1, end = -1;
        iface->textInterface()->attributes(int(value.size()), &start, &end);
        QCOMPARE(QPoint(start, end), QPoint(0, int(value.size())));
        QCOMPARE(iface->text(QAccessible::Description), QString());

        // The reveal empties the cell; nothing of the symbol stays behind.
        m_form->SetCellText(number, "");
        QCOMPARE(iface->text(QAccessible::Value), QString());
        QCOMPARE(iface->text(QAccessible::Name), QString::number(number) + ", prazno");
        QCOMPARE(iface->text(QAccessible::Description), QString());
    }
}

void TestAccessibility::typedTextIsDescribed()
{
    // The cells are ordinary edit boxes: what the user types is described alike.
    QLineEdit* cell = m_form->cellOf(45);
    QAccessibleInterface* iface = accessible(cell);
    cell->setFocus();
    QTest::keyClicks(cell, QStringLiteral("a "));
    QCOMPARE(cell->text(), QStringLiteral("a "));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("45, a; razmak, kod 32"));
    QTest::keyClicks(cell, QStringLiteral("b!"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("45, a; razmak, kod 32; b; uzvicnik, kod 33"));
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("45, a"));
}

void TestAccessibility::writesReachingReaders_data()
{
    QTest::addColumn<QString>("target"); // which line edit is written
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("heard"); // whether its text events reach the bridge

    // A written cell without the focus is quiet: readers ask it when they come to it.
    QTest::newRow("unfocused cell") << "cell" << false << false;
    // The focused cell is where a user types: a reader follows every change there.
    QTest::newRow("focused cell") << "cell" << true << true;
    // A line edit the window did not register as a cell is none, wherever it stands.
    QTest::newRow("other line edit in the window") << "other" << false << true;
}

void TestAccessibility::writesReachingReaders()
{
    QFETCH(QString, target);
    QFETCH(bool, focused);
    QFETCH(bool, heard);

    QLineEdit* edit = m_form->cellOf(54);
    if (target == "other") {
        edit = new QLineEdit(m_form.get());
        edit->show();
    }
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    if (focused) {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    } else {
        m_form->BitBtn1->setFocus();
        QTRY_VERIFY(m_form->BitBtn1->hasFocus());
    }
    recorded.clear();
    edit->setText(QStringLiteral("!"));
    edit->setText(QString());

    QStringList textEvents;
    for (const RecordedEvent& e : std::as_const(recorded))
        if (e.object == edit && (e.type == QAccessible::TextInserted || e.type == QAccessible::TextRemoved ||
                                 e.type == QAccessible::TextUpdated || e.type == QAccessible::TextCaretMoved))
            textEvents << QString::number(e.type, 16);
    QCOMPARE(!textEvents.isEmpty(), heard);
    if (!heard)
        QCOMPARE(textEvents, QStringList());
}

// An engine whose reveal names a given text: the window's guess button shows it as the reveal.
class RevealingEngine : public IdleEngine {
public:
    explicit RevealingEngine(std::string text) : m_text(std::move(text)) {}
    void RevealSymbol(korvalin::TrickHost& host) override { host.ShowNotice(m_text); }

private:
    std::string m_text;
};

void TestAccessibility::notices_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("spoken"); // what readers speak for the box: its text block's name
    QTest::addColumn<bool>("reveal");    // shown by the guess button

    auto codesOf = [](const char* text, QList<int> tail = {}) {
        QList<int> out;
        for (const char* p = text; *p; ++p)
            out << static_cast<unsigned char>(*p);
        return out + tail;
    };
    const QString prefix = QStringLiteral("Zamislili ste znak  ");

    QTest::newRow("first instruction") << codesOf(FirstInstruction) << QString(FirstInstruction)
                                       << QString(FirstInstruction) << false;
    QTest::newRow("third instruction") << codesOf(ThirdInstruction) << QString(ThirdInstruction)
                                       << QString(ThirdInstruction) << false;
    QTest::newRow("reveal of a letter") << codesOf(RevealPrefix, {'K'}) << prefix + 'K' << prefix + 'K' << true;
    QTest::newRow("reveal of a digit") << codesOf(RevealPrefix, {'5'}) << prefix + '5' << prefix + '5' << true;
    QTest::newRow("reveal of c with caron") << codesOf(RevealPrefix, {0xE8}) << prefix + QStringLiteral("\u010D")
                                            << prefix + QStringLiteral("\u010D") << true;
    // The symbol by name in place of the symbol, never the two spaces before it.
    QTest::newRow("reveal of a space") << codesOf(RevealPrefix, {0x20}) << prefix + ' ' << prefix + "razmak, kod 32"
                                       << true;
    QTest::newRow("reveal of a control code")
        << codesOf(RevealPrefix, {0x1F}) << prefix + QChar(0x1F) << prefix + "kontrolni znak, kod 31" << true;
    QTest::newRow("reveal of a line feed") << codesOf(RevealPrefix, {10}) << prefix + '\n'
                                           << prefix + "kontrolni znak, kod 10" << true;
    // What readers leave unspoken at their default punctuation level.
    QTest::newRow("reveal of an exclamation mark")
        << codesOf(RevealPrefix, {'!'}) << prefix + '!' << prefix + "uzvicnik, kod 33" << true;
    QTest::newRow("reveal of a comma") << codesOf(RevealPrefix, {','}) << prefix + ',' << prefix + "zarez, kod 44"
                                       << true;
    QTest::newRow("reveal of a question mark")
        << codesOf(RevealPrefix, {'?'}) << prefix + '?' << prefix + "upitnik, kod 63" << true;
    QTest::newRow("reveal of an apostrophe")
        << codesOf(RevealPrefix, {'\''}) << prefix + '\'' << prefix + "apostrof, kod 39" << true;
    QTest::newRow("reveal of an ellipsis")
        << codesOf(RevealPrefix, {0x85}) << prefix + QStringLiteral("\u2026") << prefix + "tri tacke, kod 133" << true;
    QTest::newRow("reveal of a quotation mark")
        << codesOf(RevealPrefix, {'"'}) << prefix + '"' << prefix + "navodnik, kod 34" << true;
    QTest::newRow("reveal of the trade mark") << codesOf(RevealPrefix, {0x99}) << prefix + QStringLiteral("\u2122")
                                              << prefix + "zastitni znak, kod 153" << true;
    QTest::newRow("reveal of a double dagger") << codesOf(RevealPrefix, {0x87}) << prefix + QStringLiteral("\u2021")
                                               << prefix + "dvostruki krstic, kod 135" << true;
    QTest::newRow("reveal of code 0") << codesOf(RevealPrefix, {0}) << prefix << prefix + "prazno" << true;
    QTest::newRow("two lines") << codesOf("Prvi red\r\nDrugi red") << "Prvi red\r\nDrugi red"
                               << "Prvi red\r\nDrugi red" << false;
    // A text that reads like the reveal but is not the guess button's notice is spoken as written.
    QTest::newRow("not the reveal, reads like one")
        << codesOf(RevealPrefix, {'!'}) << prefix + '!' << prefix + '!' << false;
    QTest::newRow("other text ending in spaces") << codesOf("Tekst  ") << "Tekst  "
                                                 << "Tekst  , na kraju: razmak, kod 32; razmak, kod 32" << false;
}

void TestAccessibility::notices()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, shown);
    QFETCH(QString, spoken);
    QFETCH(bool, reveal);

    NoticeReading read;
    // A reader that finds the open box, reads it through its accessible
    // interfaces only, and presses OK through the press action.
    NoticeWatcher reader(NoticeWatcher::LeaveOpen);
    reader.onOpen = [&](QDialog* found) {
        auto* box = static_cast<NoticeBox*>(found);
        if (read.opened)
            return;
        read.opened = true;
        QAccessibleInterface* iface = accessible(box);
        read.role = iface->role();
        read.modal = iface->state().modal;
        read.name = iface->text(QAccessible::Name);
        read.value = iface->text(QAccessible::Value);
        read.description = iface->text(QAccessible::Description);
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (child->role() == QAccessible::PushButton) {
                read.buttonName = child->text(QAccessible::Name);
                QAccessibleActionInterface* actions = child->actionInterface();
                if (actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
                    QMetaObject::invokeMethod(
                        this, [actions] { actions->doAction(QAccessibleActionInterface::pressAction()); },
                        Qt::QueuedConnection);
                    read.pressed = true;
                }
            } else if (QAccessibleTextInterface* text = child->textInterface()) {
                read.textRole = child->role();
                read.textName = child->text(QAccessible::Name);
                read.textContent = text->text(0, text->characterCount());
                read.textDescription = child->text(QAccessible::Description);
                for (int offset = 0; offset < text->characterCount(); ++offset) {
                    const QRect place = text->characterRect(offset);
                    const QChar c = read.textContent.at(offset);
                    if (c == '\r' || c == '\n') {
                        if (!place.isEmpty())
                            read.characterChecks << QString::number(offset);
                    } else if (!box->geometry().contains(place.center()) ||
                               text->offsetAtPoint(place.center()) != offset) {
                        read.characterChecks << QString::number(offset);
                    }
                }
            }
        }
    };
    // Bounded: a box nobody could press closes after ten seconds and fails below.
    bool gaveUp = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [&gaveUp] {
        gaveUp = true;
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->reject();
    });
    deadline.start(10000);

    m_form->activateWindow();
    if (reveal) {
        // The guess button's notice: the engine's reveal, run by the window's own handler.
        RevealingEngine engine(bytes(codes));
        TForm1 window(engine, m_shell);
        window.show();
        window.activateWindow();
        window.BitBtn1->click();
    } else {
        m_form->ShowNotice(bytes(codes));
    }
    reader.setEnabled(false);

    QVERIFY(read.opened);
    QCOMPARE(read.role, QAccessible::AlertMessage);
    QVERIFY(read.modal);
    QCOMPARE(read.name, applicationTitle());
    QCOMPARE(read.value, shown);
    // A text spoken in other words than its characters is the box's description too, and its
    // block no loose label then: Orca 48 reads the one, Orca 43 the other, and neither twice.
    const bool inOtherWords = spoken != shown;
    QCOMPARE(read.description, inOtherWords ? spoken : QString());
    QCOMPARE(read.textRole, inOtherWords ? QAccessible::Paragraph : QAccessible::StaticText);
    QCOMPARE(read.textName, spoken);
    QCOMPARE(read.textContent, shown);
    QCOMPARE(read.characterChecks, QStringList());
    QCOMPARE(read.buttonName, QStringLiteral("OK"));
    QVERIFY(read.pressed);
    QVERIFY2(!gaveUp, "the press action did not close the box");
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
