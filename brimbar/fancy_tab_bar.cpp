// brimbar/fancy_tab_bar.cpp — the vertical bar of large icon tabs of the sidebar.
#include "brimbar/fancy_tab_bar.hpp"

#include "brimbar/style_helper.hpp"

#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionTab>

namespace Core::Internal {

// Paints a tab bar entirely by hand, each tab as a background, an icon and a wrapped label, with
// sizes taken from the bar's width setting and the label font. Mouse moves record the rectangle of
// the tab under the pointer and start a short timeline, whose frames repaint that rectangle
// through updateHover. The bar runs on a private style object, which also draws the icon pixmaps
// and which it must delete itself.
const int FancyTabBar::m_rounding = 22;
const int FancyTabBar::m_textPadding = 4;

namespace {

// Used for measuring in tabSizeHint and for drawing in paintTab; with different fonts the reserved
// height would no longer match the label.
QFont sidebarLabelFont(QFont font) {
    font.setPointSizeF(StyleHelper::sidebarFontSize());
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

FancyTabBar::FancyTabBar(QWidget* parent)
    : QTabBar(parent), m_width(60), m_hoverControl(1000), m_hoverRect() {
    // setStyle takes no ownership, so the pointer is kept for the destructor. As a QPointer it
    // becomes null if the style is destroyed earlier.
    m_ownStyle = QStyleFactory::create(QStringLiteral("Windows"));
    setStyle(m_ownStyle);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    setMinimumWidth(44);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    m_hoverControl.setFrameRange(0, 20);
    // Replaces the 1000 ms from the initialiser: frames 0 to 20 now pass in 130 ms.
    m_hoverControl.setDuration(130);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    m_hoverControl.setCurveShape(QTimeLine::EaseInCurve);
    QT_WARNING_POP
    connect(&m_hoverControl, SIGNAL(frameChanged(int)), this, SLOT(updateHover()));
    // Without tracking, move events would arrive only while a mouse button is held.
    setAttribute(Qt::WA_MouseTracking, true);
    setExpanding(false);
}

FancyTabBar::~FancyTabBar() {
    // A style installed from outside belongs to its giver; only our own goes.
    delete m_ownStyle.data();
}

void FancyTabBar::setWidth(int width) { m_width = width; }

QSize FancyTabBar::tabSizeHint(int index) const {
    const QFontMetrics fm(sidebarLabelFont(font()));
    const int spacing = fm.height();
    const int iconHeight =
        tabIcon(index).actualSize(QSize(64, 64), QIcon::Normal, QIcon::Off).height();
    // With width 60, a 64-pixel icon and a font height of 15 this gives 68 x 100. The label's
    // length plays no part; paintTab wraps it.
    return QSize(m_width + 8, iconHeight + 2 * spacing + 6);
}

void FancyTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex()) paintTab(&p, i);
    // The current tab goes last, over its neighbours.
    if (currentIndex() != -1) paintTab(&p, currentIndex());
}

void FancyTabBar::paintTab(QPainter* painter, int tabIndex) const {
    QStyleOptionTab tab;
    initStyleOption(&tab, tabIndex);
    const QRect rect = tab.rect;
    painter->save();

    const bool selected = tab.state & QStyle::State_Selected;
    if (selected) {
        QLinearGradient grad(rect.left(), rect.top(), (rect.left() + rect.right()) / 2,
                             rect.bottom());
        grad.setColorAt(0, Qt::white);
        grad.setColorAt(0.3, Qt::white);
        grad.setColorAt(0.7, QColor(230, 230, 230));
        painter->fillRect(rect, grad);
        painter->setPen(QColor(200, 200, 200));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(QColor(150, 160, 200));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    } else {
        painter->fillRect(rect, QColor(0, 0, 0, 10));
        painter->setPen(QColor(255, 255, 255, 40));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(QColor(0, 0, 0, 60));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    painter->setFont(sidebarLabelFont(painter->font()));
    painter->setPen(selected ? StyleHelper::panelTextColor() : QColor(30, 30, 30, 80));
    const int textHeight =
        painter->fontMetrics()
            .boundingRect(QRect(0, 0, width(), height()), Qt::TextWordWrap, tab.text)
            .height();
    QRect tabIconRect(rect);
    tabIconRect.adjust(0, 4, 0, -textHeight);
    QRect tabTextRect(rect);
    // For a tab spanning y = 0 to 99 and a text height of 15, the icon area runs from 4 to 84 and
    // the text area from 81 to 99, so they overlap slightly.
    tabTextRect.setTop(tabIconRect.bottom() - 3);

    const int textFlags = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    painter->drawText(tabTextRect, textFlags, tab.text);
    painter->setPen(selected ? QColor(60, 60, 60) : StyleHelper::panelTextColor());

    const QPixmap pixmap = tab.icon.pixmap(64, 64, QIcon::Normal, QIcon::Off);
    if (isTabEnabled(tabIndex)) {
        style()->drawItemPixmap(painter, tabIconRect, Qt::AlignCenter, pixmap);
    } else {
        QStyleOption option(2, QStyleOption::SO_Default);
        const QPixmap disabled = style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        style()->drawItemPixmap(painter, tabIconRect, Qt::AlignCenter, disabled);
    }

    // The second label pass sits one pixel above the first in another colour, which leaves the
    // first showing as an edge below the letters. restore() undoes the shift before the next tab
    // is painted with the same painter.
    painter->translate(0, -1);
    painter->drawText(tabTextRect, textFlags, tab.text);
    painter->restore();
}

void FancyTabBar::updateHover() { update(m_hoverRect); }

void FancyTabBar::mouseMoveEvent(QMouseEvent* e) {
    // Moves within the same tab end here, otherwise each one would restart the timeline.
    if (m_hoverRect.contains(e->pos())) return;
    for (int i = 0; i < count(); ++i) {
        const QRect area = tabRect(i);
        if (area.contains(e->pos())) {
            const QRect oldHoverRect = m_hoverRect;
            m_hoverRect = area;
            update(oldHoverRect);
            m_hoverControl.stop();
            m_hoverControl.start();
            break;
        }
    }
}

// With an empty rectangle the first move over a tab counts as a change, even if it is the tab the
// mouse left.
void FancyTabBar::enterEvent(QEvent*) { m_hoverRect = QRect(); }

void FancyTabBar::leaveEvent(QEvent*) {
    m_hoverControl.stop();
    m_hoverControl.start();
}

void FancyTabBar::tabInserted(int) {}

void FancyTabBar::tabRemoved(int) {}

}  // namespace Core::Internal
