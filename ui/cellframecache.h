// The style of the 100 cells: the application's own style, except that a cell's
// frame, all alike, is drawn once per look into a pixmap and copied from there.
#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <utility>
#include <vector>

namespace korvalin {

// Fusion strokes each line edit's antialiased rounded frame anew: about 70 k
// instructions a cell, 7 M for the table at start-up and again on every deal,
// when all 100 cells repaint. A copy of the same pixels costs a few thousand.
// Styles other than Fusion, and painters that are scaled or rotated beyond a
// whole device pixel ratio, are drawn directly as before.
//
// On a parent with a solid background of its own, a cell that has painted once
// paints that background in its rounded corners itself and tells Qt it is opaque:
// a deal then repaints 100 small cells one by one, instead of the parent's
// background and its 204 children under one region of 100 rectangles, whose
// unions and intersections cost about 40 % of the deal.
class CellFrameCache : public QProxyStyle {
    Q_OBJECT
public:
    // A fresh instance of the application's style, owned by this one.
    CellFrameCache();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    // A cell leaving this style is see-through again.
    void unpolish(QWidget* widget) override;
    using QProxyStyle::unpolish;

    // Everything the frame is drawn from.
    struct Look {
        QSize size;
        qreal dpr;
        int lineWidth;
        bool focus;
        QRgb base, window, highlight, windowText;
        QRgb behind; // the parent's background in the corners; 0 where they stay transparent
        bool operator==(const Look&) const = default;
    };

private:
    bool m_cacheable;
    // A handful of looks at most (normal, focused, disabled); searched in order.
    mutable std::vector<std::pair<Look, QPixmap>> m_frames;
};

// The one instance of the application; it lives as long as the application.
CellFrameCache* cellStyle();

} // namespace korvalin
