#pragma once
// Hands the mouse on a child widget of a front-panel element (a knob, a wheel's face) to the
// element: press, move and release go to the element's handlers, a double click opens its
// settings as a double click on the element does. The child's own mouse handlers see none of
// these events.

#include <QObject>

#include <functional>

class QMouseEvent;
class QWidget;
class TFP_Element;

class TMouseRoute : public QObject {
public:
    using THandler = std::function<void(QMouseEvent&)>;

    // Lives as long as the child.
    TMouseRoute(QWidget* child, TFP_Element* element, THandler press, THandler move,
                THandler release);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFP_Element* m_element;
    THandler m_press, m_move, m_release;
};

// The route for an element's own member handlers.
template <class E>
void RouteMouse(QWidget* child, E* element, void (E::*press)(QMouseEvent&),
                void (E::*move)(QMouseEvent&), void (E::*release)(QMouseEvent&))
{
    const auto bind = [element](void (E::*handler)(QMouseEvent&)) {
        return [element, handler](QMouseEvent& event) { (element->*handler)(event); };
    };
    new TMouseRoute(child, element, bind(press), bind(move), bind(release));
}
