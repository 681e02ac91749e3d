#include "frontpanel/WindowDock.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

namespace {

// A control takes the mouse itself; a press on anything else in the grip (a frame, a caption)
// reaches the grip and starts a drag.
bool IsControl(const QWidget& widget)
{
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QComboBox*>(&widget)
           || qobject_cast<const QAbstractSpinBox*>(&widget)
           || qobject_cast<const QAbstractSlider*>(&widget) || qobject_cast<const QLineEdit*>(&widget);
}

} // namespace

TWindowDock::TWindowDock(QWidget& window, QWidget& grip, QWidget& site, std::function<void()> fit,
                         QSize floatingMinimum)
    : QObject(&window)
    , m_window(window)
    , m_grip(grip)
    , m_site(site)
    , m_fit(std::move(fit))
    , m_floatingMinimum(floatingMinimum)
{
    m_grip.installEventFilter(this);
    // The move cursor shows where a press starts a drag: on the grip itself, not over the
    // controls it holds.
    m_grip.setCursor(Qt::SizeAllCursor);
    for (QWidget* child : m_grip.findChildren<QWidget*>())
        if (IsControl(*child) && !child->testAttribute(Qt::WA_SetCursor))
            child->setCursor(Qt::ArrowCursor);
    m_window.installEventFilter(this);
    m_site.installEventFilter(this);
}

void TWindowDock::Dock()
{
    m_docked = true;
    m_hiddenWithSite = false;
    if (m_window.parentWidget() != &m_site || m_window.isWindow())
        m_window.setParent(&m_site, Qt::Widget);
    // Docked, the window takes whatever size the element has.
    m_window.setMinimumSize(0, 0);
    if (m_fit)
        m_fit();
    m_window.show();
}

void TWindowDock::Float(QPoint globalPos)
{
    const QSize size = m_window.size().expandedTo(m_floatingMinimum);
    m_docked = false;
    m_hiddenWithSite = false;
    // A window of its own that still belongs to the element, above the front panel.
    m_window.setParent(&m_site, Qt::Tool);
    m_window.setMinimumSize(m_floatingMinimum);
    m_window.resize(size);
    m_window.move(globalPos);
    m_window.show();
}

void TWindowDock::Drop(QPoint globalPos)
{
    const QRect site(m_site.mapToGlobal(QPoint(0, 0)), m_site.size());
    if (m_site.isVisible() && site.contains(globalPos))
        Dock();
}

bool TWindowDock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_grip) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                break;
            m_pressed = true;
            m_dragging = false;
            m_pressGlobal = e->globalPosition().toPoint();
            m_grabOffset = m_pressGlobal - m_window.mapToGlobal(QPoint(0, 0));
            return true;
        }
        case QEvent::MouseMove: {
            if (!m_pressed)
                break;
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!m_dragging) {
                if ((at - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
                    return true;
                m_dragging = true;
                if (m_docked)
                    Float(at - m_grabOffset);
                // The grip has moved to another window: it keeps the mouse until the drop.
                m_grip.grabMouse();
            }
            m_window.move(at - m_grabOffset);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton || !m_pressed)
                break;
            m_pressed = false;
            if (m_dragging) {
                m_dragging = false;
                m_grip.releaseMouse();
                Drop(e->globalPosition().toPoint());
            }
            return true;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == &m_window && event->type() == QEvent::Close && !m_docked) {
        // The window cannot be closed: it goes home.
        event->ignore();
        Dock();
        return true;
    }
    if (watched == &m_site && !m_docked) {
        if (event->type() == QEvent::Hide && m_window.isVisible()) {
            m_window.hide();
            m_hiddenWithSite = true;
        } else if (event->type() == QEvent::Show && m_hiddenWithSite) {
            m_hiddenWithSite = false;
            m_window.show();
        }
    }
    return false;
}
