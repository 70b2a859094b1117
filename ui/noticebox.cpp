#include "ui/noticebox.h"

#include "text/cp1250.h"
#include "ui/noticetext.h"
#include "ui/okbutton.h"
#include "ui/screencentre.h"
#include "ui/shellservices.h"
#include "windowsystem/inputfocus.h"
#include "windowsystem/nomaximise.h"
#include "windowsystem/notaskbarentry.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace korvalin {

namespace {
// Without a screen (a platform that has none, or every monitor unplugged) the
// text wraps as on the smallest common screen, 640 pixels wide.
constexpr int NoScreenHalfWidth = 320;

int halfScreenWidth(const QWidget* owner)
{
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() / 2 : NoScreenHalfWidth;
}

std::unique_ptr<NoticeBox> buildNotice(const QString& title, const QString& text, QWidget* owner)
{
    auto box = std::make_unique<NoticeBox>(title, text, owner);
    box->adjustSize();
    centreOnScreenOnce(box.get());
    return box;
}

// The box PrepareNotice built; its owner window deletes it if no notice takes it.
QPointer<NoticeBox> prepared;
} // namespace

NoticeBox::NoticeBox(const QString& title, const QString& text, QWidget* owner)
    // An owner makes the box transient for the main window: no taskbar entry of its own.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NoticeBox"));
    setWindowTitle(title);
    // A box shows no icon. A window without one of its own gets the application's,
    // and window managers draw one of theirs where none is given; a fully
    // transparent icon is the one that draws nothing.
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    setWindowIcon(QIcon(none));

    m_text = new NoticeText(text, halfScreenWidth(owner), this);
    m_ok = new OkButton(this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(16);
    layout->addWidget(m_text, 0, Qt::AlignLeft);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Fixed in size like the main window, and as unfit for a maximised state.
    refuseMaximising(this);
    m_ok->setFocus();
}

void NoticeBox::showEvent(QShowEvent* event)
{
    // Qt sends this before it maps the window: the last moment a window manager
    // still reads the state from the window. Being transient is not enough for
    // every one of them.
    askForNoTaskbarEntry(windowHandle());
    QDialog::showEvent(event);
    // Window managers focus a new modal box themselves; without one nobody does.
    if (m_takesFocus)
        activateWindow();
}

void NoticeBox::done(int result)
{
    m_closedWithFocus = holdsInputFocus(this);
    QDialog::done(result);
}

void ShowNotice(const ShellServices& shell, QWidget* owner, const std::string& text, NoticeKind kind)
{
    showNoticeText(shell, owner, fromWindows1250(text), kind);
}

void showNoticeText(const ShellServices& shell, QWidget* owner, const QString& text, NoticeKind kind)
{
    // The program is ending: a box would only flash up and close again, and a
    // window manager that places new windows by hand would wait for the user.
    // The caller goes on as after a cancel.
    if (shell.terminateRequested())
        return;
    const QString title = shell.title();
    std::unique_ptr<NoticeBox> box(prepared.data());
    prepared = nullptr;
    if (!box || box->parentWidget() != owner || box->windowTitle() != title || box->textBlock()->text() != text)
        box = buildNotice(title, text, owner);
    box->textBlock()->setReveal(kind == NoticeKind::Reveal);
    // A program the user has left keeps its hands off the focus.
    box->setTakesFocus(QGuiApplication::applicationState() == Qt::ApplicationActive);
    box->exec();
    // Not every desktop hands the focus back to the main window when a box
    // closes; with no window manager nobody does. A window manager that left the
    // input focus on the main window all along reports no change, and Qt, which
    // took the box for focused, would now think no window is.
    if (owner && owner->isVisible() && (box->closedWithFocus() || holdsInputFocus(owner->window())))
        owner->window()->activateWindow();
}

void PrepareNotice(const ShellServices& shell, QWidget* owner, const std::string& text)
{
    delete prepared.data();
    prepared = buildNotice(shell.title(), fromWindows1250(text), owner).release();
}

} // namespace korvalin
