#include "ui/form1.h"

#include "text/cp1250.h"
#include "ui/accessibilitycells.h"
#include "ui/appicon.h"
#include "ui/cellstyle.h"
#include "ui/fonts.h"
#include "ui/form1layout.h"
#include "ui/labelsize.h"
#include "ui/noticebox.h"
#include "ui/onelinelabel.h"
#include "ui/screencentre.h"
#include "ui/symbolcell.h"
#include "ui/titles.h"
#include "windowsystem/nomaximise.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>

using namespace korvalin;

namespace {

// A label in the window's font unless it is given one, sized to its caption once,
// in its own font, with its left edge fixed.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, QPoint pos, const QFont* font = nullptr)
{
    auto* label = new OneLineLabel(caption, parent); // laid out once, for its size and its paints
    label->setObjectName(name);
    if (font)
        label->setFont(*font);
    label->setGeometry(QRect(pos, label->fittedSize())); // what adjustSize() gives
    return label;
}

} // namespace

TForm1::TForm1(TrickEngine& engine, const ShellServices& shell, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_engine(engine), m_shell(shell)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(mainWindowCaption());
    // The icon name is the text a task bar gives the entry (icewm labels it so):
    // the application title, while the title bar keeps the caption.
    setWindowIconText(applicationTitle());
    setWindowIcon(applicationIcon());
    // min = max is what stops window managers maximising; the missing button hint alone does not.
    setFixedSize(layout::ClientSize);
    refuseMaximising(this);

    installFontSubstitutes();
    setFont(windowFont());
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192)); // fixed, whatever the desktop's scheme
    setPalette(silver);
    setAutoFillBackground(true);

    QPalette navy = silver;
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    const QFont instruction = instructionFont();
    Label20 = makeLabel(this, QStringLiteral("Label20"),
                        QStringLiteral("Dobijeni broj pronadjite u tablici i upamtite znak pored tog broja..."),
                        layout::Label20Pos, &instruction);
    Label10 = makeLabel(
        this, QStringLiteral("Label10"),
        QStringLiteral("Kliknite na taster  CIK POGODI ?!?!  da vidite da li ce racunar pogoditi vas znak..."),
        layout::Label10Pos, &instruction);
    for (QLabel* line : {Label20, Label10})
        line->setPalette(navy);

    registerNumberCells(this, m_cells); // a screen reader reads them as one table
    // Qt's focus chain follows creation order, so cells are made in tab order.
    std::array<const NumberCell*, NumberCount> inTabOrder{};
    for (const NumberCell& c : NumberTable)
        inTabOrder[layout::tabOrder(c)] = &c;
    const int cellHeight = fontMetrics().height() + layout::CellHeightOverLine;
    for (const NumberCell* c : inTabOrder) {
        m_labels[c->number] =
            makeLabel(this, QString::fromStdString(c->label()), QString::number(c->number), layout::labelPos(*c));
        auto* cell = new SymbolCell(this);
        cell->setStyle(cellStyle()); // the same frame, copied instead of stroked anew (see there)
        cell->setObjectName(QString::fromStdString(c->cell()));
        cell->setGeometry(QRect(layout::cellPos(*c), QSize(layout::CellWidth, cellHeight)));
        m_cells[c->number] = cell;
        // The label names the cell: a reader hears the number with the cell, not the label apart.
        m_labels[c->number]->setBuddy(cell);
    }

    BitBtn1 = new QPushButton(QStringLiteral("CIK POGODI ?!?!"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(layout::BitBtn1Rect);
    BitBtn1->setFont(guessButtonFont());
    QPalette red = BitBtn1->palette();
    red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
    BitBtn1->setPalette(red);

    BitBtn2 = new QPushButton(QStringLiteral("Ponovo???"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(layout::BitBtn2Rect);

    for (QPushButton* button : {BitBtn1, BitBtn2}) {
        // Outside a dialog Qt presses a focused button only on Space; Enter must press it too.
        button->setAutoDefault(true);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);

    centreOnScreenOnce(this);
    // The first trick's first box is built in the first turn of the event loop: after
    // show(), while the window manager maps this window.
    QMetaObject::invokeMethod(
        this, [this] { korvalin::PrepareNotice(m_shell, this, FirstInstruction); }, Qt::QueuedConnection);
    FormCreate();
}

void TForm1::FormCreate() {}

void TForm1::FormActivate()
{
    // The same click a user's press makes: no focus move, no pressed look.
    BitBtn2->click();
}

void TForm1::BitBtn1Click()
{
    const QScopedValueRollback<bool> revealing(m_revealing, true);
    m_engine.RevealSymbol(*this);
}

void TForm1::BitBtn2Click()
{
    m_engine.StartTrick(*this);
}

void TForm1::ShowNotice(const std::string& text)
{
    korvalin::ShowNotice(m_shell, this, text, m_revealing ? korvalin::NoticeKind::Reveal : korvalin::NoticeKind::Plain);
}

void TForm1::SetCellText(int number, const std::string& text)
{
    m_cells.at(number)->setText(fromWindows1250(text));
}

void TForm1::FocusGuessButton()
{
    BitBtn1->setFocus(Qt::OtherFocusReason);
}
