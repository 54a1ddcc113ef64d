// Sidebar colours, key format and the three cached gradient painters.
#include "brimbar/style_helper.hpp"
#include "brimbar/widget_support.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

using brimbar_test::PaintCounter;

namespace {

// Key of a 60 x 300 span and clip with the opaque base rgb(102, 102, 102):
// 0xff666666 as a signed 32-bit integer is -10066330.
const char* const kKey60x300 = "mh_toolbar 60 300 60 300 -10066330";

QImage paintGradient(void (*painter)(QPainter*, const QRect&, const QRect&), const QRect& rect) {
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    painter(&p, rect, rect);
    p.end();
    return image;
}

// Largest difference of one colour channel between two images of one size.
int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Replaces the application's Window colour for one scope.
struct WindowColour {
    explicit WindowColour(const QColor& c) : saved(QApplication::palette()) {
        QPalette pal = saved;
        pal.setColor(QPalette::Window, c);
        QApplication::setPalette(pal);
    }
    ~WindowColour() { QApplication::setPalette(saved); }
    QPalette saved;
};

}  // namespace

TEST(StyleHelper, ColoursOfTheGreyBase) {
    EXPECT_EQ(StyleHelper::baseColor().rgba(), qRgb(102, 102, 102));
    EXPECT_EQ(StyleHelper::highlightColor().rgba(), qRgb(102, 102, 102));
    EXPECT_EQ(StyleHelper::shadowColor().value(), 71);  // 102 x 0.7 truncated
    EXPECT_EQ(StyleHelper::borderColor().value(), 51);  // 102 / 2
    EXPECT_EQ(StyleHelper::panelTextColor().rgba(), qRgb(255, 255, 255));
    EXPECT_DOUBLE_EQ(StyleHelper::sidebarFontSize(), 9.0);
}

TEST(StyleHelper, ShadowTruncatesSaturationAndValueProducts) {
    // rgb(200, 100, 50): hue 20, saturation 150 x 255 / 200 = 191, value 200.
    WindowColour colour(QColor(200, 100, 50, 128));
    const QColor shadow = StyleHelper::shadowColor();
    EXPECT_EQ(shadow.hue(), 20);
    EXPECT_EQ(shadow.saturation(), 210);  // 191 x 1.1 = 210.1
    EXPECT_EQ(shadow.value(), 140);       // 200 x 0.7
    EXPECT_EQ(shadow.alpha(), 255);
    EXPECT_EQ(StyleHelper::highlightColor().rgba(), qRgb(200, 100, 50));
    EXPECT_EQ(StyleHelper::borderColor().value(), 100);
    EXPECT_EQ(StyleHelper::borderColor().saturation(), 191);
}

TEST(StyleHelper, SidebarFontPaletteWhiteActiveDarkenedInactive) {
    const QPalette pal = StyleHelper::sidebarFontPalette(QPalette(Qt::blue));
    EXPECT_EQ(pal.color(QPalette::Active, QPalette::Text).rgba(), qRgb(255, 255, 255));
    EXPECT_EQ(pal.color(QPalette::Active, QPalette::WindowText).rgba(), qRgb(255, 255, 255));
    // White darkened by factor 200 halves its value.
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Text).rgba(), qRgb(127, 127, 127));
    EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::WindowText).rgba(), qRgb(127, 127, 127));
    // Other roles are those of the given palette.
    EXPECT_EQ(pal.color(QPalette::Active, QPalette::Button), QPalette(Qt::blue).color(QPalette::Button));
}

TEST(StyleHelper, PaintersShareOneKeyFormat) {
    using Painter = void (*)(QPainter*, const QRect&, const QRect&);
    const Painter painters[] = {&StyleHelper::verticalGradient, &StyleHelper::horizontalGradient,
                                &StyleHelper::menuGradient};
    for (Painter painter : painters) {
        QPixmapCache::clear();
        paintGradient(painter, QRect(0, 0, 60, 300));
        QPixmap cached;
        EXPECT_TRUE(QPixmapCache::find(QString::fromLatin1(kKey60x300), &cached));
        EXPECT_EQ(cached.size(), QSize(60, 300));
    }
}

TEST(StyleHelper, CachedKeyPaintsDirectlyTheSamePixels) {
    using Painter = void (*)(QPainter*, const QRect&, const QRect&);
    const Painter painters[] = {&StyleHelper::verticalGradient, &StyleHelper::horizontalGradient,
                                &StyleHelper::menuGradient};
    for (Painter painter : painters) {
        QPixmapCache::clear();
        const QImage first = paintGradient(painter, QRect(0, 0, 60, 300));
        QPixmap cached;
        ASSERT_TRUE(QPixmapCache::find(QString::fromLatin1(kKey60x300), &cached));
        const qint64 key = cached.cacheKey();
        const QImage second = paintGradient(painter, QRect(0, 0, 60, 300));
        // The off-screen pixmap is opaque RGB32, the target ARGB32: blending the
        // translucent shine layer rounds differently by at most one level.
        EXPECT_LE(maxChannelDifference(first, second), 1);
        // The second call did not replace the cached pixmap.
        ASSERT_TRUE(QPixmapCache::find(QString::fromLatin1(kKey60x300), &cached));
        EXPECT_EQ(cached.cacheKey(), key);
    }
}

TEST(StyleHelper, VerticalGradientRunsFromHighlightAtRightToShadowAtLeft) {
    const QImage image = paintGradient(&StyleHelper::verticalGradient, QRect(0, 0, 60, 300));
    // Pixel centres sit half a pixel inside the ends; 1 level covers rounding.
    EXPECT_NEAR(qRed(image.pixel(0, 150)), 71, 1);
    EXPECT_NEAR(qRed(image.pixel(59, 150)), 102, 1);
    // Light line one pixel inside the right edge: 102 + (255 - 102) x 80 / 255 = 150.
    EXPECT_NEAR(qRed(image.pixel(58, 150)), 150, 1);
}

TEST(StyleHelper, MenuGradientEndsAtTheMenuColour) {
    const QImage image = paintGradient(&StyleHelper::menuGradient, QRect(0, 0, 60, 300));
    // 240 x 75 / 100 + 102 x 25 / 100 = 205 at the bottom; lighter(112) gives 229 at the top.
    const QRgb bottom = image.pixel(30, 299);
    EXPECT_NEAR(qRed(bottom), 205, 1);
    EXPECT_NEAR(qGreen(bottom), 205, 1);
    EXPECT_NEAR(qBlue(bottom), 205, 1);
    EXPECT_NEAR(qRed(image.pixel(30, 0)), 229, 1);
}

TEST(StyleHelper, HorizontalGradientLayers) {
    const QImage image = paintGradient(&StyleHelper::horizontalGradient, QRect(0, 0, 100, 200));
    // At the left edge the shine layer is black at alpha 30 over the first layer,
    // whose bottom is the shadow colour 71: 71 x 225 / 255 = 62.6.
    EXPECT_NEAR(qRed(image.pixel(0, 199)), 63, 2);
    // Top-left: 102 lightened by 120 % = 122, under the same shine: 107.6.
    EXPECT_NEAR(qRed(image.pixel(0, 0)), 108, 2);
}

TEST(StyleHelper, SetBaseColorRepaintsOnlyForANewValidColour) {
    QWidget window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter paints(&window);
    QTest::qWait(20);

    struct Row {
        QColor colour;
        bool repaints;
    };
    const Row rows[] = {
        {QColor(), false},               // invalid
        {QColor(102, 102, 102), false},  // equal to the stored colour
        {QColor(10, 20, 30), true},      // new
        {QColor(10, 20, 30), false},     // now equal
        {QColor(0x666666), true},        // back to the initial value
    };
    for (const Row& row : rows) {
        QTest::qWait(50);  // let earlier repaints through
        paints.count = 0;
        StyleHelper::setBaseColor(row.colour);
        if (row.repaints) {
            EXPECT_TRUE(QTest::qWaitFor([&paints] { return paints.count > 0; }, 5000))
                << row.colour.name().toStdString();
        } else {
            QTest::qWait(100);
            EXPECT_EQ(paints.count, 0) << row.colour.name().toStdString();
        }
        // The helpers keep reading the palette, not the stored colour.
        EXPECT_EQ(StyleHelper::baseColor().rgba(), qRgb(102, 102, 102));
    }
}
