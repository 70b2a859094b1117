// The style of the 100 cells: the application's own style, except that a cell's
// frame, all alike, is drawn once per look into a pixmap and copied from there.
#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <utility>
#include <vector>

namespace korvalin {

// Fusion strokes each line edit's antialiased rounded frame anew, for every
// cell at start-up and again on every deal, when all 100 cells repaint; a copy
// of the same pixels is far cheaper (bench/README.md). Styles other than
// Fusion, and painters that are scaled or rotated beyond a whole device pixel
// ratio, are drawn directly as before.
class CellStyle : public QProxyStyle {
    Q_OBJECT
public:
    // A fresh instance of the application's style, owned by this one.
    CellStyle();

    // Called by a cell after each paint: on a parent with a solid background of
    // its own, a cell that has painted once paints that background in its rounded
    // corners itself and tells Qt it is opaque, so a deal repaints 100 small cells
    // one by one instead of the parent's background and its 204 children under one
    // region of 100 rectangles. It is see-through for its first paint, which is that
    // of the whole window: opaque, it would make Qt cut a hole per cell into the
    // region the window's background and every label are painted in.
    void cellPainted(QWidget* cell) const;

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

// The style every cell shares, made on first use; it lives as long as the application.
CellStyle* cellStyle();

} // namespace korvalin
