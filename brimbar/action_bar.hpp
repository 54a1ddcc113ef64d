// brimbar/action_bar.hpp — a column of round picture buttons made from actions.
// GUI thread only; the shared element map is built once, guarded as a local static.
#pragma once

#include "brimbar/brimbar_global.hpp"

#include <QMap>
#include <QPicture>
#include <QString>
#include <QToolButton>
#include <QWidget>

class QAction;
class QMenu;
class QPaintEvent;
class QVBoxLayout;

namespace Core::Internal {

// The layers of the button picture by element id, rendered on the first call.
BRIMBARSHARED_EXPORT QMap<QString, QPicture>* buttonElementsMap();

class BRIMBARSHARED_EXPORT FancyToolButton : public QToolButton {
public:
    explicit FancyToolButton(QWidget* parent = nullptr);
    ~FancyToolButton() override;

    // The bounding size of the base layer, for every button.
    QSize sizeHint() const override;

protected:
    // Base, state base, icon or text, disabled overlay, state overlay.
    void paintEvent(QPaintEvent* event) override;

private:
    const QMap<QString, QPicture>* m_buttonElements;
};

class BRIMBARSHARED_EXPORT Brimbar : public QWidget {
    Q_OBJECT

public:
    explicit Brimbar(QWidget* parent = nullptr);
    ~Brimbar() override;

    // A button for the action at the index; with a menu it pops up after a held press.
    void insertAction(int index, QAction* action, QMenu* menu = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_actionsLayout;
};

}  // namespace Core::Internal
