// brimbar/action_bar.cpp — a column of round picture buttons made from actions.
#include "brimbar/action_bar.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace Core::Internal {

// Draws picture buttons from layered SVG elements and stacks them in a centred column. The layers
// are recorded once into a map that the buttons share by pointer, and a button paints itself by
// replaying the layers that fit its state. Brimbar wraps each action it is given in such a button,
// so the action supplies the text, icon and enabled state.
QMap<QString, QPicture>* buttonElementsMap() {
    static QMap<QString, QPicture> buttonElementsMap;
    if (buttonElementsMap.isEmpty()) {
        QSvgRenderer renderer(QStringLiteral(":/fancybar/resources/fancytoolbutton.svg"));
        const char* const elements[] = {"ButtonBase",           "ButtonNormalBase",
                                        "ButtonNormalOverlay",  "ButtonPressedBase",
                                        "ButtonPressedOverlay", "ButtonDisabledOverlay",
                                        "ButtonHoverOverlay"};
        for (const char* id : elements) {
            const QString elementId = QString::fromLatin1(id);
            QPicture elementPicture;
            QPainter elementPainter(&elementPicture);
            renderer.render(&elementPainter, elementId, QRectF());
            // The recording has to be finished before the picture is copied into the map, since
            // its data is complete only after end().
            elementPainter.end();
            buttonElementsMap.insert(elementId, elementPicture);
        }
    }
    return &buttonElementsMap;
}

FancyToolButton::FancyToolButton(QWidget* parent)
    : QToolButton(parent), m_buttonElements(buttonElementsMap()) {
    setAttribute(Qt::WA_Hover);
}

FancyToolButton::~FancyToolButton() = default;

QSize FancyToolButton::sizeHint() const {
    return m_buttonElements->value(QStringLiteral("ButtonBase")).boundingRect().size();
}

void FancyToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const auto layer = [&](const char* id) {
        p.drawPicture(0, 0, m_buttonElements->value(QString::fromLatin1(id)));
    };

    layer("ButtonBase");
    layer(isDown() ? "ButtonPressedBase" : "ButtonNormalBase");
    if (icon().isNull())
        p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text());
    else
        icon().paint(&p, inner, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    // The icon is painted in normal mode even on a disabled button, so the disabled look comes
    // from this layer alone. The state overlay follows last and lies over icon and text.
    if (!isEnabled()) layer("ButtonDisabledOverlay");
    layer(isDown() ? "ButtonPressedOverlay" : "ButtonNormalOverlay");
}

Brimbar::Brimbar(QWidget* parent) : QWidget(parent) {
    m_actionsLayout = new QVBoxLayout;
    auto* spacerLayout = new QHBoxLayout;
    spacerLayout->addStretch();
    spacerLayout->addLayout(m_actionsLayout);
    spacerLayout->addStretch();
    setLayout(spacerLayout);
}

Brimbar::~Brimbar() = default;

void Brimbar::insertAction(int index, QAction* action, QMenu* menu) {
    auto* toolButton = new FancyToolButton(this);
    toolButton->setDefaultAction(action);
    if (menu) {
        toolButton->setMenu(menu);
        toolButton->setPopupMode(QToolButton::DelayedPopup);
    }
    // A negative index appends the button. The button is a child of this bar; setDefaultAction and
    // setMenu leave the ownership of action and menu where it was.
    m_actionsLayout->insertWidget(index, toolButton);
}

void Brimbar::paintEvent(QPaintEvent*) {}

}  // namespace Core::Internal
