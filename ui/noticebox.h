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

    // Whether the box asks for the keyboard focus when it is shown.
    void setTakesFocus(bool takes) { m_takesFocus = takes; }
    // Whether the box held the keyboard focus when it was closed.
    bool closedWithFocus() const { return m_closedWithFocus; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_takesFocus = false;
    bool m_closedWithFocus = false;
    NoticeText* m_text;
    QPushButton* m_ok;
};

// Shows an 8-bit text in a box owned by the main window and returns when the
// box has been closed in any way; once the shell has been asked to terminate,
// returns at once without showing a box.
// A reveal is the notice that names the secret symbol, which a screen reader is
// told in the words of the table's cells.
enum class NoticeKind { Plain, Reveal };
void ShowNotice(const ShellServices& shell, QWidget* owner, const std::string& text,
                NoticeKind kind = NoticeKind::Plain);
// The same for a text that is characters already (a failure's own text), shown as it is.
void showNoticeText(const ShellServices& shell, QWidget* owner, const QString& text,
                    NoticeKind kind = NoticeKind::Plain);

// Builds, lays out and polishes the box that the next ShowNotice shows if it has
// the same text, title and owner; any other call builds its own and drops this
// one. The box's native window is still made when it is shown.
void PrepareNotice(const ShellServices& shell, QWidget* owner, const std::string& text);

} // namespace korvalin
