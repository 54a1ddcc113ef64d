// The round picture buttons, their shared layers from the compiled-in SVG and
// the action bar that makes them from actions.
#include "brimbar/action_bar.hpp"
#include "brimbar/widget_support.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>

#include <vector>

// Declared by hand because these functions come from Qt's resource compiler and have no header.
// They have to stay at global scope: inside a namespace the names would refer to other functions.
int qInitResources_fancyresources();
int qCleanupResources_fancyresources();

using brimbar_test::solidIcon;
using Core::Internal::Brimbar;
using Core::Internal::FancyToolButton;

namespace {

const char* const kResource = ":/fancybar/resources/fancytoolbutton.svg";
// These ids serve twice, as element names in the SVG and as keys of the shared picture map, so a
// renamed layer has to change in both.
const char* const kElements[] = {"ButtonBase",           "ButtonNormalBase",
                                 "ButtonNormalOverlay",  "ButtonPressedBase",
                                 "ButtonPressedOverlay", "ButtonDisabledOverlay",
                                 "ButtonHoverOverlay"};

QImage renderButton(FancyToolButton& button) {
    // The button takes its size hint first, because the reference pictures are made at that size
    // and the comparison goes pixel by pixel.
    button.resize(button.sizeHint());
    return brimbar_test::renderAlone(&button, Qt::transparent);
}

// The named layers drawn one over the other, as a reference picture.
QImage layers(QSize size, std::initializer_list<const char*> ids) {
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the layers leave some uncovered, so without this
    // fill two equal drawings could differ.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The order of the ids is the order of painting, with the last one on top. An id that is not
    // in the map yields an empty picture and draws nothing.
    for (const char* id : ids) p.drawPicture(0, 0, Core::Internal::buttonElementsMap()->value(id));
    return image;
}

// Pixels that differ between a and b outside the content rectangle (4-pixel inset).
int differencesOutsideContent(const QImage& a, const QImage& b) {
    // Icon and text are drawn inside this rectangle, so leaving it out compares the layers alone.
    // In a 64 by 64 picture it would cover 4 to 59 in both directions. Both images must have the
    // same size.
    const QRect content = a.rect().adjusted(4, 4, -4, -4);
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!content.contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

TEST(FancyResources, CompiledInSvgWithTheSevenLayers) {
    QFile file(QString::fromLatin1(kResource));
    ASSERT_TRUE(file.exists());
    QSvgRenderer renderer(QString::fromLatin1(kResource));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 64, 64));
    for (const char* id : kElements) EXPECT_TRUE(renderer.elementExists(id)) << id;
    // Unregistering and registering again on request both report 1.
    EXPECT_EQ(qCleanupResources_fancyresources(), 1);
    // Registering again is part of the check and also a duty: the later tests load the same SVG,
    // and it would be gone for the whole process.
    EXPECT_EQ(qInitResources_fancyresources(), 1);
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(kResource)));
}

TEST(FancyToolButton, ElementMapHoldsEveryLayerAtItsOwnSize) {
    const QMap<QString, QPicture>* map = Core::Internal::buttonElementsMap();
    ASSERT_EQ(map->size(), 7);
    // The same pointer comes back on a second call, so the buttons share one map instead of
    // rendering the SVG each time.
    EXPECT_EQ(Core::Internal::buttonElementsMap(), map);
    QSvgRenderer renderer(QString::fromLatin1(kResource));
    for (const char* id : kElements) {
        ASSERT_TRUE(map->contains(id)) << id;
        const QRect box = map->value(id).boundingRect();
        // Rendered with its bounding box at the origin.
        EXPECT_EQ(box.topLeft(), QPoint(0, 0)) << id;
        // The bounds in the SVG are fractional, so they are rounded to whole pixels before they
        // are compared with the picture's box.
        EXPECT_EQ(box.size(), renderer.boundsOnElement(id).size().toSize()) << id;
    }
}

TEST(FancyToolButton, EverySizeHintIsTheBaseLayerSize) {
    QSvgRenderer renderer(QString::fromLatin1(kResource));
    const QSize base = renderer.boundsOnElement(QStringLiteral("ButtonBase")).size().toSize();
    QAction withIcon(solidIcon(64, Qt::green), QStringLiteral("Icon"), nullptr);
    QAction longText(QStringLiteral("A rather long text that wraps over several lines"), nullptr);
    QAction empty(nullptr);
    // An icon, a text too long for the button and an action with neither must not affect the size,
    // so that all buttons in the bar line up.
    for (QAction* action : {&withIcon, &longText, &empty}) {
        FancyToolButton button;
        button.setDefaultAction(action);
        EXPECT_EQ(button.sizeHint(), base) << action->text().toStdString();
    }
}

TEST(FancyToolButton, LayersForEachState) {
    QAction action(solidIcon(64, Qt::green), QStringLiteral("Go"), nullptr);
    FancyToolButton button;
    button.setDefaultAction(&action);
    const QSize size = button.sizeHint();

    const QImage normal = renderButton(button);
    EXPECT_EQ(differencesOutsideContent(
                  normal, layers(size, {"ButtonBase", "ButtonNormalBase", "ButtonNormalOverlay"})),
              0);

    // Sets only the pressed look; no click takes place and the action is not triggered.
    button.setDown(true);
    const QImage pressed = renderButton(button);
    EXPECT_EQ(differencesOutsideContent(
                  pressed, layers(size, {"ButtonBase", "ButtonPressedBase", "ButtonPressedOverlay"})),
              0);
    // Guards the check above: if the pressed and normal layers looked alike, it would pass for a
    // button that ignores its state.
    EXPECT_GT(differencesOutsideContent(pressed, normal), 0);
    button.setDown(false);

    // The button is disabled through its default action, which is how the bar's buttons get their
    // state.
    action.setEnabled(false);
    ASSERT_FALSE(button.isEnabled());
    const QImage disabled = renderButton(button);
    // The disabled overlay goes on before the normal overlay, whose highlight therefore stays on
    // top. The swapped picture exists only to prove that this order can be seen.
    const QImage expected = layers(
        size, {"ButtonBase", "ButtonNormalBase", "ButtonDisabledOverlay", "ButtonNormalOverlay"});
    const QImage swapped = layers(
        size, {"ButtonBase", "ButtonNormalBase", "ButtonNormalOverlay", "ButtonDisabledOverlay"});
    // The artwork tells the two orders apart, so the comparison means something.
    ASSERT_GT(differencesOutsideContent(expected, swapped), 0);
    EXPECT_EQ(differencesOutsideContent(disabled, expected), 0);
}

TEST(FancyToolButton, IconUnderTheOverlayAndDisabledOverlayAboveIt) {
    QAction action(solidIcon(64, Qt::green), QStringLiteral("Go"), nullptr);
    FancyToolButton button;
    button.setDefaultAction(&action);
    // Low in the content rectangle, below the normal overlay's highlight.
    const QPoint probe(button.sizeHint().width() / 2, button.sizeHint().height() * 3 / 4);
    // The normal overlay must be fully transparent at the probe. Only then does the icon's colour
    // arrive unmixed, so that the comparison with pure green holds.
    ASSERT_EQ(layers(button.sizeHint(), {"ButtonNormalOverlay"}).pixel(probe), 0u);
    EXPECT_EQ(renderButton(button).pixel(probe), qRgb(0, 255, 0));

    action.setEnabled(false);
    // The disabled look is rebuilt by hand: opaque green stands for the icon, with the overlay
    // painted over it.
    QImage expected(button.sizeHint(), QImage::Format_ARGB32);
    expected.fill(Qt::green);
    {
        QPainter p(&expected);
        p.drawPicture(0, 0, Core::Internal::buttonElementsMap()->value("ButtonDisabledOverlay"));
    }
    EXPECT_EQ(renderButton(button).pixel(probe), expected.pixel(probe));
    // Without this check an overlay that is transparent at the probe would satisfy the comparison
    // above.
    EXPECT_NE(expected.pixel(probe), qRgb(0, 255, 0));
}

TEST(FancyToolButton, ButtonWithoutIconShowsItsText) {
    QAction named(QStringLiteral("Run"), nullptr);
    QAction unnamed(QString(), nullptr);
    FancyToolButton withText;
    withText.setDefaultAction(&named);
    FancyToolButton without;
    without.setDefaultAction(&unnamed);
    const QImage a = renderButton(withText);
    const QImage b = renderButton(without);
    EXPECT_EQ(differencesOutsideContent(a, b), 0);
    // Only the content rectangle differs, by the text's pixels.
    EXPECT_NE(a, b);
    // With neither icon nor text the button is exactly its three layers, so here the content
    // rectangle is compared as well.
    EXPECT_EQ(b, layers(withText.sizeHint(), {"ButtonBase", "ButtonNormalBase", "ButtonNormalOverlay"}));
}

TEST(Brimbar, InsertActionMakesButtons) {
    Brimbar bar;
    QAction plain(QStringLiteral("Plain"), nullptr);
    plain.setToolTip(QStringLiteral("plain tip"));
    QAction withMenu(QStringLiteral("Menu"), nullptr);
    QMenu menu;
    bar.insertAction(0, &plain);
    // Both actions go in at index 0, so the later one pushes the earlier one down and the order
    // becomes Menu, Plain.
    bar.insertAction(0, &withMenu, &menu);

    // Item 0 of the outer layout is the upper stretch; the buttons sit in a layout of their own at
    // item 1, so their indices there match the insert positions.
    QLayout* actions = bar.layout()->itemAt(1)->layout();
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(actions->count(), 2);
    auto* first = dynamic_cast<FancyToolButton*>(actions->itemAt(0)->widget());
    auto* second = dynamic_cast<FancyToolButton*>(actions->itemAt(1)->widget());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The button lies in a nested layout, yet its parent is the bar, which therefore also deletes
    // it.
    EXPECT_EQ(first->parentWidget(), &bar);

    EXPECT_EQ(first->defaultAction(), &withMenu);
    EXPECT_EQ(first->menu(), &menu);
    // With a delayed popup a short click triggers the action and the menu opens only when the
    // button is held down.
    EXPECT_EQ(first->popupMode(), QToolButton::DelayedPopup);

    EXPECT_EQ(second->defaultAction(), &plain);
    EXPECT_EQ(second->menu(), nullptr);
    EXPECT_EQ(second->toolTip(), QStringLiteral("plain tip"));
    // The spy has to exist before the click, since it records only signals sent after its
    // construction.
    QSignalSpy triggered(&plain, &QAction::triggered);
    second->click();
    EXPECT_EQ(triggered.count(), 1);
    plain.setEnabled(false);
    EXPECT_FALSE(second->isEnabled());

    // The column stays horizontally centred between the two stretches.
    bar.resize(400, 300);
    bar.show();
    // The layout is applied while events are processed; the geometry read before that would not
    // yet be the final one.
    QCoreApplication::processEvents();
    const QRect g = second->geometry();
    // Half of the width of 400, with two pixels allowed for rounding when the free space is
    // divided.
    EXPECT_NEAR(g.center().x(), 200, 2);
    EXPECT_EQ(g.size(), second->sizeHint());

    // The class name carries its namespaces, so moving the class would change what code relying on
    // the meta object sees.
    EXPECT_STREQ(Brimbar::staticMetaObject.className(), "Core::Internal::Brimbar");
}
