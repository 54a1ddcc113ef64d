// brimbar/fancy_tab_widget.cpp — the sidebar container of tabs, pages and status bar.
#include "brimbar/fancy_tab_widget.hpp"

#include "brimbar/fancy_tab_bar.hpp"
#include "brimbar/style_helper.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace Core::Internal {

// Joins a vertical tab bar, a stack of pages and a status bar into one widget. The bar holds the
// current index: a click or setCurrentIndex changes it there, its currentChanged signal reaches
// showWidget, and that switches the stack and tells listeners. Pages and tabs are matched by index
// alone, so every insertion or removal has to be made in both, at the same position.
FancyTabWidget::FancyTabWidget(QWidget* parent) : QWidget(parent) {
    m_tabBar = new FancyTabBar(this);
    m_tabBar->setShape(QTabBar::RoundedEast);
    m_tabBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_tabBar->setUsesScrollButtons(false);

    m_selectionWidget = new QWidget(this);
    auto* selectionLayout = new QVBoxLayout;
    selectionLayout->setSpacing(0);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 here against 0 for the corner container gives the bar the spare height and keeps
    // the corner widgets at the bottom.
    selectionLayout->addWidget(m_tabBar, 1);
    m_selectionWidget->setLayout(selectionLayout);
    m_selectionWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);

    m_cornerWidgetContainer = new QWidget(this);
    m_cornerWidgetContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    m_cornerWidgetContainer->setAutoFillBackground(false);
    auto* cornerWidgetLayout = new QVBoxLayout;
    cornerWidgetLayout->setSpacing(0);
    cornerWidgetLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch is itself a layout item, at position 0 to begin with, and it pushes widgets
    // added after it to the bottom.
    cornerWidgetLayout->addStretch();
    m_cornerWidgetContainer->setLayout(cornerWidgetLayout);
    selectionLayout->addWidget(m_cornerWidgetContainer, 0);

    m_modesStack = new QStackedLayout;
    m_statusBar = new QStatusBar;
    // Ignoring the width hint keeps a long message from forcing the window wider.
    m_statusBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* vlayout = new QVBoxLayout;
    vlayout->setContentsMargins(0, 0, 0, 0);
    vlayout->setSpacing(0);
    vlayout->addLayout(m_modesStack);
    vlayout->addWidget(m_statusBar);

    auto* mainLayout = new QHBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // The one-pixel gap carries the border line painted by paintEvent.
    mainLayout->setSpacing(1);
    mainLayout->addWidget(m_selectionWidget);
    mainLayout->addLayout(vlayout);
    setLayout(mainLayout);

    connect(m_tabBar, SIGNAL(currentChanged(int)), this, SLOT(showWidget(int)));
}

FancyTabWidget::~FancyTabWidget() = default;

void FancyTabWidget::insertTab(int index, QWidget* tab, const QIcon& icon, const QString& label) {
    // The page goes in before the tab because the first tab inserted becomes current at once, and
    // showWidget then needs its page in the stack.
    m_modesStack->insertWidget(index, tab);
    m_tabBar->insertTab(index, icon, label);
}

int FancyTabWidget::appendTab(QWidget* tab, const QIcon& icon, const QString& label,
                              const QString& toolTip) {
    const int index = m_modesStack->addWidget(tab);
    m_tabBar->insertTab(index, icon, label);
    m_tabBar->setTabToolTip(index, toolTip);
    return index;
}

void FancyTabWidget::removeTab(int index) {
    // The page is taken out of the layout but not deleted. It goes before the tab, so that if the
    // bar reports a new current index, the stack is already renumbered to match.
    m_modesStack->removeWidget(m_modesStack->widget(index));
    m_tabBar->removeTab(index);
}

void FancyTabWidget::setBackgroundBrush(const QBrush& brush) {
    QPalette pal = m_tabBar->palette();
    pal.setBrush(QPalette::Mid, brush);
    m_tabBar->setPalette(pal);
    pal = m_cornerWidgetContainer->palette();
    pal.setBrush(QPalette::Mid, brush);
    m_cornerWidgetContainer->setPalette(pal);
}

void FancyTabWidget::paintEvent(QPaintEvent*) {
    if (m_selectionWidget->isHidden()) return;
    QPainter p(this);
    // One pixel wider than the selection widget, to reach the layout gap. At a width of 68 the
    // widget covers x = 0 to 67 and, in a left-to-right layout, the border line falls on x = 68.
    QRect rect = m_selectionWidget->rect().adjusted(0, 0, 1, 0);
    rect = style()->visualRect(layoutDirection(), geometry(), rect);
    StyleHelper::verticalGradient(&p, rect, rect);
    p.setPen(StyleHelper::borderColor());
    p.drawLine(rect.topRight(), rect.bottomRight());
}

void FancyTabWidget::showSelectionBar(bool visible) { m_selectionWidget->setVisible(visible); }

void FancyTabWidget::insertCornerWidget(int pos, QWidget* widget) {
    // The cast holds because the constructor installs a QVBoxLayout here; plain QLayout has no
    // insertWidget. Position 0 lies above the stretch unless something was inserted there before.
    auto* layout = static_cast<QVBoxLayout*>(m_cornerWidgetContainer->layout());
    layout->insertWidget(pos, widget);
}

void FancyTabWidget::addCornerWidget(QWidget* widget) {
    m_cornerWidgetContainer->layout()->addWidget(widget);
}

// Counts layout items, the stretch included, so the result can serve as the position for appending
// through insertCornerWidget.
int FancyTabWidget::cornerWidgetCount() const { return m_cornerWidgetContainer->layout()->count(); }

int FancyTabWidget::currentIndex() const { return m_tabBar->currentIndex(); }

QStatusBar* FancyTabWidget::statusBar() const { return m_statusBar; }

FancyTabBar* FancyTabWidget::tabBar() const { return m_tabBar; }

void FancyTabWidget::setTabEnabled(int index, bool enable) {
    // The stack returns null for an index without a page, hence the test.
    if (QWidget* page = m_modesStack->widget(index)) page->setEnabled(enable);
    m_tabBar->setTabEnabled(index, enable);
}

void FancyTabWidget::setTabBarWidth(int width) { m_tabBar->setWidth(width); }

int FancyTabWidget::indexOf(QWidget* widget) { return m_modesStack->indexOf(widget); }

int FancyTabWidget::tabCount() { return m_tabBar->count(); }

QIcon FancyTabWidget::tabIcon(int index) {
    if (index < 0 || index >= tabCount()) return QIcon();
    return m_tabBar->tabIcon(index);
}

QString FancyTabWidget::tabLabel(int index) {
    if (index < 0 || index >= tabCount()) return QString();
    return m_tabBar->tabText(index);
}

void FancyTabWidget::setTabToolTip(int index, const QString& toolTip) {
    m_tabBar->setTabToolTip(index, toolTip);
}

// Goes through the bar so that tab and page change together. Setting the index that is already
// current emits nothing, so showWidget does not run.
void FancyTabWidget::setCurrentIndex(int index) { m_tabBar->setCurrentIndex(index); }

void FancyTabWidget::showWidget(int index) {
    // Listeners are told first while the old page is still showing, and again after the switch.
    // When the last tab is removed the bar reports -1, and both signals pass that on.
    emit currentAboutToShow(index);
    m_modesStack->setCurrentIndex(index);
    emit currentChanged(index);
}

}  // namespace Core::Internal
