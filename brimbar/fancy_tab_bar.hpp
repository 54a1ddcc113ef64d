// brimbar/fancy_tab_bar.hpp — the vertical bar of large icon tabs of the sidebar.
// GUI thread only.
#pragma once

#include "brimbar/brimbar_global.hpp"

#include <QPointer>
#include <QRect>
#include <QTabBar>
#include <QTimeLine>

class QPainter;
class QStyle;

namespace Core::Internal {

class BRIMBARSHARED_EXPORT FancyTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit FancyTabBar(QWidget* parent = nullptr);
    ~FancyTabBar() override;

    // Tab width before padding; takes effect at the next layout.
    void setWidth(int width);
    // (width + 8, icon height + 2 x bold label font height + 6).
    QSize tabSizeHint(int index) const override;
    // Paints one tab: background, two label passes and the icon.
    void paintTab(QPainter* painter, int tabIndex) const;

    static const int m_rounding;
    static const int m_textPadding;

public slots:
    // Repaints the tab last found under the mouse.
    void updateHover();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    int m_width;
    QTimeLine m_hoverControl;
    QRect m_hoverRect;
    // The style object this bar created; it deletes only this one.
    QPointer<QStyle> m_ownStyle;
};

}  // namespace Core::Internal
