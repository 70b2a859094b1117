#include "ui/cellstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvalin {

namespace {

bool whole(qreal v)
{
    return v == std::floor(v);
}

// Whether a copy into the widget's window stays within what Qt's raster engine
// can address: its image blits compute offsets into the target in 32 bits, and
// a window image of 2 GiB or more (QT_SCALE_FACTOR 45 and above on this window)
// makes them wrap and write outside it. Stroking the frame takes another path.
bool windowImageAddressable(const QWidget* widget, qreal dpr)
{
    const QSize window = widget->window()->size();
    const qreal bytes = std::ceil(window.width() * dpr) * std::ceil(window.height() * dpr) * 4;
    return bytes < qreal(std::numeric_limits<int>::max());
}

// The solid colour the parent fills its background with, if it fills it with one.
std::optional<QColor> solidBackgroundBehind(const QWidget* widget)
{
    const QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || !parent->autoFillBackground())
        return std::nullopt;
    const QBrush& brush = parent->palette().brush(parent->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return std::nullopt;
    return brush.color();
}

} // namespace

CellStyle::CellStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      m_cacheable(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{
}

void CellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || !frame || !widget)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);

    // An opaque cell paints its own corners (see cellPainted()).
    const bool opaque = widget->testAttribute(Qt::WA_OpaquePaintEvent);
    const std::optional<QColor> corners = opaque ? solidBackgroundBehind(widget) : std::nullopt;
    const auto drawDirectly = [&] {
        if (corners)
            painter->fillRect(frame->rect, *corners);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    };
    if (!m_cacheable || frame->palette.base().style() != Qt::SolidPattern) {
        return drawDirectly();
    }

    // The copy is exact only where the frame's corner falls on a whole device pixel.
    const qreal dpr = painter->device()->devicePixelRatio();
    const QTransform device = painter->deviceTransform();
    const QPointF corner = device.map(QPointF(frame->rect.topLeft()));
    if (device.type() > QTransform::TxScale || device.m11() != dpr || device.m22() != dpr || !whole(dpr) ||
        !whole(corner.x()) || !whole(corner.y()) || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver || !windowImageAddressable(widget, dpr)) {
        return drawDirectly();
    }

    const QPalette& pal = frame->palette;
    const Look look{frame->rect.size(),
                    dpr,
                    frame->lineWidth,
                    bool(frame->state & State_HasFocus),
                    pal.color(QPalette::Base).rgba(),
                    pal.color(QPalette::Window).rgba(),
                    pal.color(QPalette::Highlight).rgba(),
                    pal.color(QPalette::WindowText).rgba(),
                    corners ? corners->rgba() : 0};
    auto found = std::find_if(m_frames.begin(), m_frames.end(), [&](const auto& f) { return f.first == look; });
    if (found == m_frames.end()) {
        if (m_frames.size() >= 16)
            m_frames.clear(); // the colours keep changing: start afresh rather than grow
        QPixmap pixmap(frame->rect.size() * dpr);
        if (pixmap.isNull()) // too big to allocate
            return drawDirectly();
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(corners ? *corners : QColor(Qt::transparent));
        QStyleOptionFrame at = *frame;
        at.rect.moveTo(0, 0);
        QPainter p(&pixmap);
        QProxyStyle::drawPrimitive(element, &at, &p, widget);
        p.end();
        found = m_frames.insert(m_frames.end(), {look, pixmap});
    }
    const QPixmap& pixmap = found->second;
    painter->drawPixmap(frame->rect.topLeft(), pixmap);
}

void CellStyle::cellPainted(QWidget* cell) const
{
    const bool opaque = m_cacheable && solidBackgroundBehind(cell).has_value();
    if (cell->testAttribute(Qt::WA_OpaquePaintEvent) == opaque)
        return;
    // Changed once the paint in progress is over: a grab or a window paint that
    // takes in this cell more than once sees it the same way throughout.
    QMetaObject::invokeMethod(
        cell,
        [cell, opaque] {
            cell->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
            if (!opaque)
                cell->update(); // the corners need the parent's background again
        },
        Qt::QueuedConnection);
}

void CellStyle::unpolish(QWidget* widget)
{
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    QProxyStyle::unpolish(widget);
}

CellStyle* cellStyle()
{
    // A child of the application outlives every widget that uses it.
    static QPointer<CellStyle> style;
    if (!style) {
        style = new CellStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace korvalin
