// Helpers of the widget library's tests: paint-event counting, solid icons and
// rendering a widget alone (no background, no children) into an image.
#pragma once

#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QWidget>

namespace brimbar_test {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

inline QIcon solidIcon(int size, const QColor& colour) {
    QPixmap pixmap(size, size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The widget's own painting over a known background colour.
inline QImage renderAlone(QWidget* w, const QColor& background,
                          QWidget::RenderFlags flags = QWidget::RenderFlags()) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(background);
    w->render(&image, QPoint(), QRegion(), flags);
    return image;
}

}  // namespace brimbar_test
