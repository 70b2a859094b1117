/*
 * Draws line edit frames by copying a stored pixmap instead of stroking them each time.
 * drawPrimitive() first passes on whatever it cannot copy exactly to the base style, then looks
 * the frame up by its size, colours and state, and draws it into a new pixmap if it is not there.
 * The application shares one instance through cellStyle(), so cells that look alike share a
 * pixmap.
 */
#include "cellframecache.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace korvalin {

namespace {

// True for 2.0, false for 1.5.
bool whole(qreal v)
{
    return v == std::floor(v);
}

} // namespace

// The proxy takes ownership of its base style, so it gets a new one created by name, not the
// application's own object.
CellFrameCache::CellFrameCache()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      m_cacheable(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{
}

void CellFrameCache::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A gradient or texture as base is not described by the colours in the key, so it is not
    // cached.
    if (element != PE_PanelLineEdit || !m_cacheable || !frame || frame->palette.base().style() != Qt::SolidPattern)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);

    // The copy is exact only where the frame's corner falls on a whole device pixel.
    const qreal dpr = painter->device()->devicePixelRatio();
    const QTransform device = painter->deviceTransform();
    const QPointF corner = device.map(QPointF(frame->rect.topLeft()));
    if (device.type() > QTransform::TxScale || device.m11() != dpr || device.m22() != dpr || !whole(dpr) ||
        !whole(corner.x()) || !whole(corner.y()) || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return QProxyStyle::drawPrimitive(element, option, painter, widget);

    const QPalette& pal = frame->palette;
    const Look look{frame->rect.size(),
                    dpr,
                    frame->lineWidth,
                    bool(frame->state & State_HasFocus),
                    pal.color(QPalette::Base).rgba(),
                    pal.color(QPalette::Window).rgba(),
                    pal.color(QPalette::Highlight).rgba(),
                    pal.color(QPalette::WindowText).rgba()};
    auto found = std::find_if(m_frames.begin(), m_frames.end(), [&](const auto& f) { return f.first == look; });
    if (found == m_frames.end()) {
        if (m_frames.size() >= 16)
            m_frames.clear(); // the colours keep changing: start afresh rather than grow
        // Sized in device pixels: a 30 by 20 frame at ratio 2 needs 60 by 40.
        QPixmap pixmap(frame->rect.size() * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QStyleOptionFrame at = *frame;
        // The pixmap starts at 0, 0 wherever the frame lies in its widget.
        at.rect.moveTo(0, 0);
        QPainter p(&pixmap);
        QProxyStyle::drawPrimitive(element, &at, &p, widget);
        p.end();
        found = m_frames.insert(m_frames.end(), {look, pixmap});
    }
    const QPixmap& pixmap = found->second;
    painter->drawPixmap(frame->rect.topLeft(), pixmap);
}

CellFrameCache* cellStyle()
{
    // A child of the application outlives every widget that uses it.
    static QPointer<CellFrameCache> style;
    if (!style) {
        // Made again if the earlier instance went with its application.
        style = new CellFrameCache;
        style->setParent(qApp);
    }
    return style;
}

} // namespace korvalin
