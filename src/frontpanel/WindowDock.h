#pragma once
// Docking of a measuring window (oscilloscope, logic analyser) in its front-panel element. The
// window normally fills the element; the user drags it by its grip (the tool panel) out to a
// window of its own and back: released over the element, the window docks there again,
// released elsewhere, it floats at that place. Closing the floating window docks it too. The
// floating window belongs to the element all the same: it ends with it and is hidden while
// the element is.

#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

class TWindowDock : public QObject {
public:
    // `site` is the element, `fit` places the docked window in it; `floatingMinimum` is the
    // smallest size of the floating window (docked, it takes whatever the element has).
    TWindowDock(QWidget& window, QWidget& grip, QWidget& site, std::function<void()> fit,
                QSize floatingMinimum);

    bool Docked() const { return m_docked; }
    // Into the element, fitted.
    void Dock();
    // Out to a window of its own with its top-left corner at `globalPos`.
    void Float(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A drag from the grip ends: docks over the element, floats elsewhere.
    void Drop(QPoint globalPos);

    QWidget& m_window;
    QWidget& m_grip;
    QWidget& m_site;
    std::function<void()> m_fit;
    QSize m_floatingMinimum;
    bool m_docked = true;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_grabOffset;  // the cursor's place in the window when the drag began
    bool m_hiddenWithSite = false;
};
