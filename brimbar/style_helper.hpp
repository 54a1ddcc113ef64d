// brimbar/style_helper.hpp — colours, font and gradients of the sidebar look.
// All routines are GUI-thread only (they read the application palette and
// paint through QPainter and the global QPixmapCache).
#pragma once

#include "brimbar/brimbar_global.hpp"

#include <QColor>
#include <QPalette>

class QPainter;
class QRect;

class BRIMBARSHARED_EXPORT StyleHelper {
public:
    // Point size of sidebar labels (9.0).
    static qreal sidebarFontSize();
    // Copy of the palette with white text when active, darkened white when inactive.
    static QPalette sidebarFontPalette(const QPalette& original);

    // White, the light text colour of the sidebar.
    static QColor panelTextColor();
    // Window colour of the application palette, read anew at each call.
    static QColor baseColor();
    // The base colour made opaque.
    static QColor highlightColor();
    // The base colour, saturation x 1.1 and value x 0.7, opaque.
    static QColor shadowColor();
    // The base colour at half value, opaque.
    static QColor borderColor();
    // Stores a new valid colour and repaints all top-level widgets.
    static void setBaseColor(const QColor& color);

    // Sidebar background gradient, running right to left over the span.
    static void verticalGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);
    // Two-layer bar gradient: top to bottom, then a left-to-right shine.
    static void horizontalGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);
    // Light menu gradient, top to bottom.
    static void menuGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect);

private:
    static QColor m_baseColor;
};
