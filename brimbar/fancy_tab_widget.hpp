// brimbar/fancy_tab_widget.hpp — the sidebar container: a column of large tabs
// above corner widgets, beside the pages and a status bar. GUI thread only.
#pragma once

#include "brimbar/brimbar_global.hpp"

#include <QIcon>
#include <QWidget>

class QBrush;
class QPaintEvent;
class QStackedLayout;
class QStatusBar;

namespace Core::Internal {

class FancyTabBar;

class BRIMBARSHARED_EXPORT FancyTabWidget : public QWidget {
    Q_OBJECT

public:
    explicit FancyTabWidget(QWidget* parent = nullptr);
    ~FancyTabWidget() override;

    // Inserts the page and its tab at the index.
    void insertTab(int index, QWidget* tab, const QIcon& icon, const QString& label);
    // Appends the page and a tab with the tool tip; returns the new index.
    int appendTab(QWidget* tab, const QIcon& icon, const QString& label, const QString& toolTip);
    // Removes the page (not deleted) and its tab.
    void removeTab(int index);
    // The Mid brush of the tab bar and the corner-widget column.
    void setBackgroundBrush(const QBrush& brush);
    // Shows or hides the tab column.
    void showSelectionBar(bool visible);
    // Inserts a corner widget at the position of the corner column's layout.
    void insertCornerWidget(int pos, QWidget* widget);
    // Appends a corner widget below the stretch.
    void addCornerWidget(QWidget* widget);
    // Items of the corner column's layout, the stretch included.
    int cornerWidgetCount() const;

    int currentIndex() const;
    QStatusBar* statusBar() const;
    FancyTabBar* tabBar() const;
    // Enables or disables the page, then its tab.
    void setTabEnabled(int index, bool enable);
    void setTabBarWidth(int width);
    // Page index of the widget, -1 when absent.
    int indexOf(QWidget* widget);
    int tabCount();
    // The tab's icon; a null icon past the count.
    QIcon tabIcon(int index);
    // The tab's text; an empty string past the count.
    QString tabLabel(int index);
    void setTabToolTip(int index, const QString& toolTip);

signals:
    // Before the page at the index is shown.
    void currentAboutToShow(int index);
    // After the page at the index is shown.
    void currentChanged(int index);

public slots:
    BRIMBARSHARED_EXPORT void setCurrentIndex(int index);

private slots:
    void showWidget(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FancyTabBar* m_tabBar;
    QWidget* m_cornerWidgetContainer;
    QStackedLayout* m_modesStack;
    QWidget* m_selectionWidget;
    QStatusBar* m_statusBar;
};

}  // namespace Core::Internal
