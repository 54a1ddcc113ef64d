// brimbar/style_helper.cpp — colours, font and gradients of the sidebar look.
#include "brimbar/style_helper.hpp"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>
#include <QWidget>

#include <algorithm>

QColor StyleHelper::m_baseColor(0x666666);

namespace {

int clamp255(int x) { return std::clamp(x, 0, 255); }

// Paints one gradient through the pixmap cache. A key found in the cache only
// selects painting straight into the clip rectangle; on a miss the layers go
// into an off-screen pixmap, which is drawn and then stored under the key.
template <typename Layers>
void paintCached(QPainter* painter, const QRect& spanRect, const QRect& clipRect, Layers layers) {
    const QString key = QString::asprintf("mh_toolbar %d %d %d %d %d", spanRect.width(),
                                          spanRect.height(), clipRect.width(), clipRect.height(),
                                          static_cast<int>(StyleHelper::baseColor().rgb()));
    QPixmap pixmap;
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const bool found = QPixmapCache::find(key, pixmap);
    QT_WARNING_POP
    QPainter* p = painter;
    QRect rect = clipRect;
    if (!found) {
        pixmap = QPixmap(clipRect.size());
        p = new QPainter(&pixmap);
        rect = QRect(0, 0, clipRect.width(), clipRect.height());
    }
    layers(p, spanRect, rect);
    if (!found) {
        // The off-screen painter ends before its pixmap is drawn elsewhere.
        p->end();
        delete p;
        painter->drawPixmap(clipRect.topLeft(), pixmap);
        QPixmapCache::insert(key, pixmap);
    }
}

}  // namespace

qreal StyleHelper::sidebarFontSize() { return 9.0; }

QPalette StyleHelper::sidebarFontPalette(const QPalette& original) {
    QPalette palette = original;
    palette.setBrush(QPalette::Active, QPalette::Text, QColor(Qt::white));
    palette.setBrush(QPalette::Active, QPalette::WindowText, QColor(Qt::white));
    palette.setBrush(QPalette::Inactive, QPalette::Text, QColor(Qt::white).darker(200));
    palette.setBrush(QPalette::Inactive, QPalette::WindowText, QColor(Qt::white).darker(200));
    return palette;
}

QColor StyleHelper::panelTextColor() { return QColor(Qt::white); }

QColor StyleHelper::baseColor() {
    return QApplication::palette().color(QPalette::Current, QPalette::Window);
}

QColor StyleHelper::highlightColor() {
    QColor result = baseColor();
    result.setHsv(result.hue(), clamp255(result.saturation()), clamp255(result.value()), 255);
    return result;
}

QColor StyleHelper::shadowColor() {
    QColor result = baseColor();
    result.setHsv(result.hue(), clamp255(static_cast<int>(result.saturation() * 1.1)),
                  clamp255(static_cast<int>(result.value() * 0.7)), 255);
    return result;
}

QColor StyleHelper::borderColor() {
    QColor result = baseColor();
    result.setHsv(result.hue(), result.saturation(), result.value() / 2, 255);
    return result;
}

void StyleHelper::setBaseColor(const QColor& color) {
    if (color.isValid() && color != m_baseColor) {
        m_baseColor = color;
        for (QWidget* w : QApplication::topLevelWidgets()) w->update();
    }
}

void StyleHelper::verticalGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect) {
    paintCached(painter, spanRect, clipRect, [](QPainter* p, const QRect& span, const QRect& r) {
        QLinearGradient grad(span.topRight(), span.topLeft());
        grad.setColorAt(0, highlightColor());
        grad.setColorAt(0.301, baseColor());
        grad.setColorAt(1, shadowColor());
        p->fillRect(r, grad);

        // A light line just inside the right edge.
        p->setPen(QColor(255, 255, 255, 80));
        p->drawLine(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
    });
}

void StyleHelper::horizontalGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect) {
    paintCached(painter, spanRect, clipRect, [](QPainter* p, const QRect& span, const QRect& r) {
        QLinearGradient grad(r.topLeft(), r.bottomLeft());
        grad.setColorAt(0, highlightColor().lighter(120));
        grad.setColorAt(0.4, highlightColor());
        grad.setColorAt(0.401, baseColor());
        grad.setColorAt(1, shadowColor());
        p->fillRect(r, grad);

        QLinearGradient shine(span.topLeft(), span.topRight());
        shine.setColorAt(0, QColor(0, 0, 0, 30));
        QColor middle = highlightColor().lighter(130);
        middle.setAlpha(100);
        shine.setColorAt(0.7, middle);
        shine.setColorAt(1, QColor(0, 0, 0, 40));
        p->fillRect(r, shine);
    });
}

void StyleHelper::menuGradient(QPainter* painter, const QRect& spanRect, const QRect& clipRect) {
    paintCached(painter, spanRect, clipRect, [](QPainter* p, const QRect& span, const QRect& r) {
        // 75 % of rgb(240, 240, 240) mixed into the base colour.
        QColor menuColor = baseColor();
        menuColor.setRed((240 * 75) / 100 + (menuColor.red() * 25) / 100);
        menuColor.setGreen((240 * 75) / 100 + (menuColor.green() * 25) / 100);
        menuColor.setBlue((240 * 75) / 100 + (menuColor.blue() * 25) / 100);

        QLinearGradient grad(span.topLeft(), span.bottomLeft());
        grad.setColorAt(0, menuColor.lighter(112));
        grad.setColorAt(1, menuColor);
        p->fillRect(r, grad);
    });
}
