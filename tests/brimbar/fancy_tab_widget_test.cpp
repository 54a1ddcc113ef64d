// The sidebar tab widget: pages and tabs, the two change signals, corner
// widgets, painting of the tab column and its meta-object.
#include "brimbar/fancy_tab_widget.hpp"
#include "brimbar/fancy_tab_bar.hpp"
#include "brimbar/widget_support.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using brimbar_test::renderAlone;
using brimbar_test::solidIcon;
using Core::Internal::FancyTabWidget;

namespace {

// A tab widget with n labelled pages.
struct Fixture {
    // Page i, its label and its tip share the number i, so tests can name the expected text from
    // an index. The widget is filled but not shown; tests that need geometry or visibility resize
    // and show it themselves.
    explicit Fixture(int n) {
        for (int i = 0; i < n; ++i) {
            pages.push_back(new QLabel(QStringLiteral("page %1").arg(i)));
            widget.appendTab(pages.back(), solidIcon(32, Qt::red), QStringLiteral("Tab %1").arg(i),
                             QStringLiteral("tip %1").arg(i));
        }
    }
    // The vector holds plain pointers and deletes nothing. Its indices match the tab indices only
    // until a test inserts or removes a tab.
    FancyTabWidget widget;
    std::vector<QWidget*> pages;
};

}  // namespace

TEST(FancyTabWidget, SelectingATabAnnouncesBeforeAndAfterTheSwitch) {
    Fixture f(3);
    f.widget.resize(400, 400);
    f.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.widget));
    // No index was set, so the first appended page is already current. The switch below therefore
    // goes from page 0 to page 2.
    ASSERT_EQ(f.widget.currentIndex(), 0);

    // The spies are attached after the window is up, so they count only signals of the switch and
    // not those of the setup.
    QSignalSpy aboutToShow(&f.widget, &FancyTabWidget::currentAboutToShow);
    QSignalSpy changed(&f.widget, &FancyTabWidget::currentChanged);
    // What the receivers see: the page shown when each signal arrives.
    std::vector<std::pair<int, int>> seen;
    // isVisible() is true only when the ancestors are shown too, which is why the window has to be
    // exposed first. The result is -1 when no page is visible.
    const auto shownPage = [&f] {
        for (int i = 0; i < static_cast<int>(f.pages.size()); ++i)
            if (f.pages[i]->isVisible()) return i;
        return -1;
    };
    QObject::connect(&f.widget, &FancyTabWidget::currentAboutToShow,
                     [&](int index) { seen.emplace_back(index, shownPage()); });
    // Adding 100 marks entries of this signal, so one vector records both signals in their order
    // of arrival: index 2 is stored as 102.
    QObject::connect(&f.widget, &FancyTabWidget::currentChanged,
                     [&](int index) { seen.emplace_back(100 + index, shownPage()); });

    // The lambdas run directly inside the emit, so the counts and the vector can be read as soon
    // as this call returns.
    f.widget.setCurrentIndex(2);
    ASSERT_EQ(aboutToShow.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(aboutToShow.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    // On the first signal page 0 is still visible, on the second page 2 has replaced it. Emitting
    // both on the same side of the switch would give equal second numbers.
    const std::vector<std::pair<int, int>> expected = {{2, 0}, {102, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(f.widget.currentIndex(), 2);
}

TEST(FancyTabWidget, TabsFollowPages) {
    Fixture f(3);
    EXPECT_EQ(f.widget.tabCount(), 3);
    EXPECT_EQ(f.widget.tabLabel(1), QStringLiteral("Tab 1"));
    EXPECT_FALSE(f.widget.tabIcon(1).isNull());
    EXPECT_EQ(f.widget.tabBar()->tabToolTip(2), QStringLiteral("tip 2"));
    EXPECT_EQ(f.widget.indexOf(f.pages[2]), 2);

    QLabel other;
    EXPECT_EQ(f.widget.indexOf(&other), -1);
    // Past the count, and before it: nothing.
    for (int index : {3, 4, -1}) {
        EXPECT_TRUE(f.widget.tabIcon(index).isNull()) << index;
        EXPECT_TRUE(f.widget.tabLabel(index).isEmpty()) << index;
    }

    auto* inserted = new QLabel(QStringLiteral("inserted"));
    // Inserting at 1 shifts the former tabs 1 and 2 to 2 and 3, while f.pages keeps its old order.
    f.widget.insertTab(1, inserted, QIcon(), QStringLiteral("New"));
    EXPECT_EQ(f.widget.indexOf(inserted), 1);
    EXPECT_EQ(f.widget.tabLabel(1), QStringLiteral("New"));
    EXPECT_EQ(f.widget.tabLabel(2), QStringLiteral("Tab 1"));
    f.widget.setTabToolTip(1, QStringLiteral("new tip"));
    EXPECT_EQ(f.widget.tabBar()->tabToolTip(1), QStringLiteral("new tip"));

    // Tab 2 now belongs to pages[1] because of the insertion above. Disabling has to reach both
    // the page and its tab.
    f.widget.setTabEnabled(2, false);
    EXPECT_FALSE(f.pages[1]->isEnabledTo(&f.widget));
    EXPECT_FALSE(f.widget.tabBar()->isTabEnabled(2));

    // The bar's size hint adds 8 to the set width: 90 + 8 = 98.
    f.widget.setTabBarWidth(90);
    EXPECT_EQ(f.widget.tabBar()->tabSizeHint(0).width(), 98);

    // The brush is observable in the tab bar's palette, as the Mid role of the Inactive group.
    f.widget.setBackgroundBrush(QBrush(QColor(1, 2, 3)));
    EXPECT_EQ(f.widget.tabBar()->palette().color(QPalette::Inactive, QPalette::Mid), QColor(1, 2, 3));
}

TEST(FancyTabWidget, RemoveTabLeavesThePageAlive) {
    Fixture f(3);
    // A QPointer becomes null when its object is destroyed, so the check after removeTab would
    // catch a deleted page.
    QPointer<QWidget> removed(f.pages[1]);
    f.widget.removeTab(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(f.widget.tabCount(), 2);
    EXPECT_EQ(f.widget.indexOf(removed), -1);
    EXPECT_EQ(f.widget.tabLabel(1), QStringLiteral("Tab 2"));
    EXPECT_EQ(f.widget.indexOf(f.pages[2]), 1);
    // The test ends the life of the removed page itself. pages[1] dangles from here on and must
    // not be read.
    delete removed.data();
}

TEST(FancyTabWidget, CornerWidgetsAroundTheStretch) {
    FancyTabWidget widget;
    // The stretch counts as an entry, so an empty widget reports 1 and two added labels make 3.
    EXPECT_EQ(widget.cornerWidgetCount(), 1);
    auto* bottom1 = new QLabel(QStringLiteral("b1"));
    auto* bottom2 = new QLabel(QStringLiteral("b2"));
    widget.addCornerWidget(bottom1);
    widget.addCornerWidget(bottom2);
    EXPECT_EQ(widget.cornerWidgetCount(), 3);
    auto* top = new QLabel(QStringLiteral("top"));
    widget.insertCornerWidget(0, top);
    EXPECT_EQ(widget.cornerWidgetCount(), 4);

    // The column is reached through a label's parent. The expected order is top, stretch, b1, b2:
    // index 0 lies before the stretch, and appended widgets follow it.
    QLayout* column = bottom1->parentWidget()->layout();
    ASSERT_EQ(column->count(), 4);
    EXPECT_EQ(column->itemAt(0)->widget(), top);
    EXPECT_NE(column->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(column->itemAt(2)->widget(), bottom1);
    EXPECT_EQ(column->itemAt(3)->widget(), bottom2);

    // Laid out: the stretch pushes the appended widgets to the bottom.
    widget.resize(300, 600);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    const int columnHeight = bottom1->parentWidget()->height();
    EXPECT_LT(top->geometry().bottom(), bottom1->geometry().top());
    // QRect::bottom() is top + height - 1, so columnHeight - 1 means that the last widget touches
    // the column's lower edge with no margin.
    EXPECT_EQ(bottom2->geometry().bottom(), columnHeight - 1);
}

TEST(FancyTabWidget, PaintsTheTabColumnUnlessHidden) {
    Fixture f(2);
    f.widget.resize(400, 300);
    f.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.widget));
    const QWidget* column = f.widget.tabBar()->parentWidget();
    const int w = column->width();
    ASSERT_GT(w, 0);

    // Blue marks pixels the widget leaves unpainted. The greys follow from the Window value 102
    // set in the test main: 102 / 2 = 51 for the border and 102 x 0.7 = 71 for the shadow.
    const QImage shown = renderAlone(&f.widget, QColor(0, 0, 255));
    // The border line one pixel right of the column, in borderColor (value 51).
    EXPECT_EQ(shown.pixel(w, 150), qRgb(51, 51, 51));
    // The gradient's left end is the shadow colour (value 71).
    EXPECT_NEAR(qRed(shown.pixel(0, 150)), 71, 1);
    // Equal red and blue prove a grey, which the blue background could not give.
    EXPECT_EQ(qRed(shown.pixel(0, 150)), qBlue(shown.pixel(0, 150)));
    // The pages' side is not painted by the widget itself.
    EXPECT_EQ(shown.pixel(w + 20, 150), qRgb(0, 0, 255));

    f.widget.showSelectionBar(false);
    EXPECT_TRUE(column->isHidden());
    // Size and format match the image made by renderAlone, so comparing whole images shows that
    // not one pixel was painted.
    QImage untouched(f.widget.size(), QImage::Format_ARGB32);
    untouched.fill(QColor(0, 0, 255));
    EXPECT_EQ(renderAlone(&f.widget, QColor(0, 0, 255)), untouched);
}

TEST(FancyTabWidget, StatusBarBelowThePages) {
    Fixture f(1);
    ASSERT_NE(f.widget.statusBar(), nullptr);
    EXPECT_EQ(f.widget.statusBar()->parentWidget(), &f.widget);
    f.widget.resize(400, 300);
    f.widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.widget));
    // With a height of 300 the last row is 299, so the status bar sits flush with the bottom.
    EXPECT_EQ(f.widget.statusBar()->geometry().bottom(), 299);
    // geometry() is relative to the parent widget, so these two comparisons are meaningful only
    // while page, status bar and tab column share one parent.
    EXPECT_LE(f.pages[0]->geometry().bottom(), f.widget.statusBar()->geometry().top());
    EXPECT_GT(f.pages[0]->geometry().left(), f.widget.tabBar()->parentWidget()->geometry().right());
}

TEST(FancyTabWidget, MetaObjectListsTheFourMethodsInOrder) {
    const QMetaObject& mo = FancyTabWidget::staticMetaObject;
    EXPECT_STREQ(mo.className(), "Core::Internal::FancyTabWidget");
    struct Row {
        const char* signature;
        QMetaMethod::MethodType type;
        const char* tag;
    };
    // moc lists signals before slots, each in declaration order, so reordering declarations
    // changes these rows. The tag is a macro that moc found unexpanded in front of the return
    // type.
    const Row rows[] = {
        {"currentAboutToShow(int)", QMetaMethod::Signal, ""},
        {"currentChanged(int)", QMetaMethod::Signal, ""},
        {"setCurrentIndex(int)", QMetaMethod::Slot, "BRIMBARSHARED_EXPORT"},
        {"showWidget(int)", QMetaMethod::Slot, ""},
    };
    // methodOffset() skips the inherited methods. A wrong count stops the test here, before the
    // loop indexes by position.
    ASSERT_EQ(mo.methodCount() - mo.methodOffset(), 4);
    for (int i = 0; i < 4; ++i) {
        const QMetaMethod m = mo.method(mo.methodOffset() + i);
        EXPECT_EQ(m.methodSignature(), QByteArray(rows[i].signature)) << i;
        EXPECT_EQ(m.methodType(), rows[i].type) << i;
        EXPECT_STREQ(m.tag(), rows[i].tag) << i;
        EXPECT_EQ(m.parameterNames(), QList<QByteArray>{"index"}) << i;
    }
    // Offsets 2 and 3 are the two slots of the table: setCurrentIndex can be called by users of
    // the class, showWidget is internal.
    EXPECT_EQ(mo.method(mo.methodOffset() + 2).access(), QMetaMethod::Public);
    EXPECT_EQ(mo.method(mo.methodOffset() + 3).access(), QMetaMethod::Private);
}
