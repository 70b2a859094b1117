// The program's message box: a text, one "OK" button, the application title,
// modal, built for each notice and destroyed before the notice returns.
#pragma once

#include <QDialog>

#include <string>

class QPushButton;

namespace korvalin {

class NoticeText;
class ShellServices;

class NoticeBox : public QDialog {
    Q_OBJECT
public:
    NoticeBox(const QString& title, const QString& text, QWidget* owner);

    NoticeText* textBlock() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    NoticeText* m_text;
    QPushButton* m_ok;
};

// Shows an 8-bit text in a box owned by the main window and returns when the
// box has been closed in any way; once the shell has been asked to terminate,
// returns at once without showing a box.
void ShowNotice(const ShellServices& shell, QWidget* owner, const std::string& text);

} // namespace korvalin
