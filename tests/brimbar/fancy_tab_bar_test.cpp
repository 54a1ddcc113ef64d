// The tall icon tab bar: size hints, painting of selected, other and disabled
// tabs, hover repaints and the ownership of its style.
#include "brimbar/fancy_tab_bar.hpp"
#include "brimbar/widget_support.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

using brimbar_test::PaintCounter;
using brimbar_test::renderAlone;
using brimbar_test::solidIcon;
using Core::Internal::FancyTabBar;

namespace {

int boldLabelHeight(const QWidget& w) {
    QFont font = w.font();
    font.setPointSizeF(9.0);
    font.setBold(true);
    return QFontMetrics(font).height();
}

void sendMouseMove(QWidget* w, const QPoint& pos) {
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

}  // namespace

TEST(FancyTabBar, SizeHintFromWidthIconAndBoldFont) {
    struct Row {
        int iconSize;
        int iconHeight;  // icons are asked for at most 64 x 64
    };
    const Row rows[] = {{64, 64}, {32, 32}, {16, 16}, {100, 64}};
    for (const Row& row : rows) {
        FancyTabBar bar;
        bar.addTab(solidIcon(row.iconSize, Qt::red), QStringLiteral("Tab"));
        const int h = boldLabelHeight(bar);
        EXPECT_EQ(bar.tabSizeHint(0), QSize(60 + 8, row.iconHeight + 2 * h + 6)) << row.iconSize;
    }
}

TEST(FancyTabBar, SetWidthChangesTheNextSizeHint) {
    FancyTabBar bar;
    bar.setShape(QTabBar::RoundedEast);
    bar.addTab(solidIcon(64, Qt::red), QStringLiteral("Tab"));
    bar.resize(bar.sizeHint());
    const QRect before = bar.tabRect(0);
    bar.setWidth(80);
    EXPECT_EQ(bar.tabSizeHint(0).width(), 88);
    // Nothing is laid out again by the call itself.
    EXPECT_EQ(bar.tabRect(0), before);
}

TEST(FancyTabBar, SelectedTabGradientOthersDarkFill) {
    FancyTabBar bar;
    bar.setShape(QTabBar::RoundedEast);
    for (int i = 0; i < 3; ++i) bar.addTab(solidIcon(32, Qt::red), QStringLiteral("T%1").arg(i));
    bar.setCurrentIndex(1);
    bar.resize(bar.sizeHint());
    const QImage image = renderAlone(&bar, QColor(100, 100, 100));
    for (int i = 0; i < 3; ++i) {
        // Two pixels in from the top-left corner: above the icon and away from the edge lines.
        const QPoint p = bar.tabRect(i).topLeft() + QPoint(2, 2);
        if (i == 1) {
            // The gradient is white up to 30 % of its length.
            EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255));
        } else {
            // Black at alpha 10 over 100: 100 x 245 / 255 = 96.1.
            EXPECT_NEAR(qRed(image.pixel(p)), 96, 1) << i;
            EXPECT_EQ(qRed(image.pixel(p)), qBlue(image.pixel(p)));
        }
        // The top edge line: white at alpha 40 over the background, or rgb(200, 200, 200).
        const QRgb top = image.pixel(bar.tabRect(i).topLeft() + QPoint(10, 0));
        EXPECT_NEAR(qRed(top), i == 1 ? 200 : 96 + (255 - 96) * 40 / 255, 1) << i;
    }
}

TEST(FancyTabBar, DisabledTabShowsTheStyleDisabledIcon) {
    FancyTabBar bar;
    bar.setShape(QTabBar::RoundedEast);
    bar.addTab(solidIcon(64, Qt::red), QStringLiteral("On"));
    bar.addTab(solidIcon(64, Qt::red), QStringLiteral("Off"));
    bar.setTabEnabled(1, false);
    bar.resize(bar.sizeHint());
    const QImage image = renderAlone(&bar, QColor(100, 100, 100));

    QPixmap red(64, 64);
    red.fill(Qt::red);
    QStyleOption option;
    const QImage disabled =
        bar.style()->generatedIconPixmap(QIcon::Disabled, red, &option).toImage();
    ASSERT_NE(disabled.pixel(32, 32), qRgb(255, 0, 0));

    // The icon is centred in the tab above the label.
    const int labelHeight = boldLabelHeight(bar);
    for (int i = 0; i < 2; ++i) {
        const QRect r = bar.tabRect(i);
        const QPoint centre(r.center().x(), (r.top() + 4 + r.bottom() - labelHeight) / 2);
        EXPECT_EQ(image.pixel(centre), i == 0 ? qRgb(255, 0, 0) : disabled.pixel(32, 32)) << i;
    }
}

TEST(FancyTabBar, MouseMoveInsideTheHoveredTabNeitherRepaintsNorRestarts) {
    FancyTabBar bar;
    bar.setShape(QTabBar::RoundedEast);
    for (int i = 0; i < 2; ++i) bar.addTab(solidIcon(32, Qt::red), QStringLiteral("T%1").arg(i));
    bar.resize(bar.sizeHint());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    PaintCounter paints(&bar);
    const QRect tab0 = bar.tabRect(0);
    const QRect tab1 = bar.tabRect(1);

    struct Row {
        QPoint pos;
        bool repaints;
        const char* what;
    };
    const Row rows[] = {
        {tab0.center(), true, "into tab 0: the time line runs"},
        {tab0.center() + QPoint(3, 5), false, "inside tab 0"},
        {tab0.topLeft() + QPoint(1, 1), false, "still inside tab 0"},
        {tab1.center(), true, "into tab 1"},
        {tab1.center() - QPoint(2, 2), false, "inside tab 1"},
    };
    // Waits until no paint event arrived for 200 ms (the time line lasts 130 ms),
    // so that a busy machine does not carry frames over into the next row.
    const auto waitQuiet = [&paints] {
        for (int k = 0; k < 25; ++k) {
            const int before = paints.count;
            QTest::qWait(200);
            if (paints.count == before) return;
        }
    };
    for (const Row& row : rows) {
        waitQuiet();
        paints.count = 0;
        sendMouseMove(&bar, row.pos);
        if (row.repaints) {
            EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }, 5000)) << row.what;
        } else {
            QTest::qWait(300);
            EXPECT_EQ(paints.count, 0) << row.what;
        }
    }

    // Leaving restarts the time line, which repaints the last hovered tab.
    waitQuiet();
    paints.count = 0;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }, 5000));
}

TEST(FancyTabBar, DestroyedBarLeavesAGivenStyleAlone) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    QPointer<QStyle> given(fusion.get());
    QPointer<QStyle> own;
    {
        FancyTabBar bar;
        own = bar.style();
        ASSERT_TRUE(own);
        EXPECT_NE(own.data(), QApplication::style());
        bar.setStyle(fusion.get());
    }
    // The bar deleted its own style object and not the one it was given.
    EXPECT_TRUE(given);
    EXPECT_FALSE(own);
    QWidget other;
    other.setStyle(fusion.get());
    EXPECT_GE(fusion->pixelMetric(QStyle::PM_ButtonMargin), 0);
}

TEST(FancyTabBar, MetaObjectAndConstants) {
    const QMetaObject& mo = FancyTabBar::staticMetaObject;
    EXPECT_STREQ(mo.className(), "Core::Internal::FancyTabBar");
    EXPECT_EQ(mo.methodCount() - mo.methodOffset(), 1);
    EXPECT_GE(mo.indexOfSlot("updateHover()"), mo.methodOffset());
    EXPECT_EQ(FancyTabBar::m_rounding, 22);
    EXPECT_EQ(FancyTabBar::m_textPadding, 4);
}
