/*
 * Moves a window to the middle of its screen at once, then leaves a Centrer on it as an event
 * filter to correct the position later. The Centrer is a child of the window, so it goes with it
 * at the latest. m_placed limits the placing without a frame to the first Show, and m_done ends
 * the work after the placing with one.
 */
#include "ui/screencentre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace korvalin {

namespace {

// Where the window goes; where it already is when there is no screen to centre on.
QPoint centredPosition(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return window->pos();
    const QRect area = screen->geometry();
    const QSize frame = window->frameGeometry().size();
    const QSize outer(std::max(frame.width(), window->width()), std::max(frame.height(), window->height()));
    // A window larger than the screen starts at the screen's edge: 1000 wide on 800 gives an
    // offset of 0, not -100, which keeps its top left corner in view.
    return {area.x() + std::max(0, (area.width() - outer.width()) / 2),
            area.y() + std::max(0, (area.height() - outer.height()) / 2)};
}

bool frameKnown(const QWidget* window)
{
    // Stays false for a window that never gets a frame; its Centrer then remains, idle after the
    // first Show.
    return window->frameGeometry().size() != window->size();
}

class Centrer : public QObject {
public:
    explicit Centrer(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (m_done) {
                break;
            } else if (frameKnown(m_window)) {
                // Set before the move, which can itself send a Move event back into this filter.
                m_done = true;
                m_window->move(centredPosition(m_window));
                // Deferred, because this object's own filter is still running.
                deleteLater();
            } else if (event->type() == QEvent::Show && !m_placed) {
                m_window->move(centredPosition(m_window));
                m_placed = true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_placed = false;
    bool m_done = false;
};

} // namespace

void centreOnScreenOnce(QWidget* window)
{
    window->move(centredPosition(window));
    new Centrer(window);
}

} // namespace korvalin
