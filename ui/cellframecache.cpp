#include "cellframecache.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <cmath>

namespace korvalin {

namespace {

bool whole(qreal v)
{
    return v == std::floor(v);
}

// Everything the Fusion frame of a line edit is drawn from.
QString frameKey(const QStyleOptionFrame& frame, qreal dpr)
{
    const QPalette& pal = frame.palette;
    return QStringLiteral("korvalin-cell-frame-%1x%2-%3-%4-%5-%6-%7-%8-%9")
        .arg(frame.rect.width())
        .arg(frame.rect.height())
        .arg(dpr)
        .arg(frame.lineWidth)
        .arg(bool(frame.state & QStyle::State_HasFocus))
        .arg(pal.color(QPalette::Base).rgba())
        .arg(pal.color(QPalette::Window).rgba())
        .arg(pal.color(QPalette::Highlight).rgba())
        .arg(pal.color(QPalette::WindowText).rgba());
}

} // namespace

CellFrameCache::CellFrameCache()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
      m_cacheable(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
{
}

void CellFrameCache::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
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

    const QString key = frameKey(*frame, dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(frame->rect.size() * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QStyleOptionFrame at = *frame;
        at.rect.moveTo(0, 0);
        QPainter p(&pixmap);
        QProxyStyle::drawPrimitive(element, &at, &p, widget);
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(frame->rect.topLeft(), pixmap);
}

CellFrameCache* cellStyle()
{
    // A child of the application outlives every widget that uses it.
    static QPointer<CellFrameCache> style;
    if (!style) {
        style = new CellFrameCache;
        style->setParent(qApp);
    }
    return style;
}

} // namespace korvalin
