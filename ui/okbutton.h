// The message box's OK button: Return and Enter press it when they are let go,
// as Space does any button, where a plain QPushButton clicks on the key's press.
#pragma once

#include <QPushButton>

namespace korvalin {

// No meta-object of its own: to Qt's styles and to screen readers it is a QPushButton.
// Closed on the press, a box gave way to the next one before the key came up, and Orca 43
// took the window that was active at the release for the one it had already presented,
// leaving the next box's text unsaid; a held key also ran through box after box.
class OkButton : public QPushButton {
public:
    explicit OkButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Return or Enter went down on this button and has not come up. Not shown as pressed,
    // as a click on the press was not: a screen reader hears no state change for it.
    bool m_armed = false;
};

} // namespace korvalin
