#pragma once
// Tool-tip hints of one window on or off. While `shown` says no, a tool-tip request of the
// window or any control in it is dropped, so no tip appears; hints the window shows by other
// means (a hint box, a board's component hints) are not tool tips and stay. Owned by the
// window; it sees the requests through an application-wide event filter.

#include <QObject>

#include <functional>

class QWidget;

class THintSwitch : public QObject {
public:
    THintSwitch(QWidget& window, std::function<bool()> shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<bool()> m_shown;
};
