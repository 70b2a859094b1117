// TForm1, the main window: the table of the numbers 0 to 99 with their cells,
// the two instruction lines and the two buttons, wired to the trick engine.
//
// One trick through the program: the shell sees the window take the keyboard
// focus for the first time and calls FormActivate, which clicks BitBtn2 in code
// (later tricks: the user clicks it). BitBtn2Click hands the engine's
// StartTrick this window as its host: three ShowNotice boxes, then 101 draws
// written through SetCellText, the secret one into the ten key cells, and
// FocusGuessButton. BitBtn1Click runs RevealSymbol: every cell emptied through
// SetCellText, then the secret named in one more ShowNotice.
#pragma once

#include "engine/numbertable.h"
#include "engine/trick.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvalin {
class ShellServices;
}

class TForm1 : public QWidget, public korvalin::TrickHost {
    Q_OBJECT
public:
    TForm1(korvalin::TrickEngine& engine, const korvalin::ShellServices& shell, QWidget* parent = nullptr);

    // The engine's host operations.
    void ShowNotice(const std::string& text) override;
    void SetCellText(int number, const std::string& text) override;
    void FocusGuessButton() override;

    QLineEdit* cellOf(int number) const { return m_cells.at(number); }
    QLabel* labelOf(int number) const { return m_labels.at(number); }

    QLabel* Label20;
    QLabel* Label10;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

public slots:
    void FormActivate();

private slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormCreate();

    korvalin::TrickEngine& m_engine;
    const korvalin::ShellServices& m_shell;
    bool m_revealing = false; // inside BitBtn1Click: the notice shown is the reveal
    std::array<QLabel*, korvalin::NumberCount> m_labels{};
    std::array<QLineEdit*, korvalin::NumberCount> m_cells{};
};

// The window is Form1 in the layout and TForm1 as a class; the shell makes one.
using Form1 = TForm1;
