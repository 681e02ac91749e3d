#pragma once
// The connections of a widget to the application's own signals (focus, screens, palette,
// clipboard). The widget declares the holder as its LAST member: members are destroyed before
// the base classes, so the connections are cut before ~QWidget runs. ~QWidget clears the focus
// and so emits QApplication::focusChanged; a connection with the widget as its context is cut
// only in ~QObject, after that, and its handler would run on an object that is no longer of the
// widget's class.
//
// Every connection to a signal of qApp, of a screen or of the clipboard is made through one.

#include <QMetaObject>
#include <QObject>

#include <utility>
#include <vector>

class TAppConnections {
public:
    TAppConnections() = default;
    TAppConnections(const TAppConnections&) = delete;
    TAppConnections& operator=(const TAppConnections&) = delete;
    ~TAppConnections() { DisconnectAll(); }

    // Connects the sender's signal to the handler, run in the context object's thread.
    template <typename Sender, typename Signal, typename Handler>
    void Connect(const Sender* sender, Signal signal, const QObject* context, Handler&& handler)
    {
        m_connections.push_back(
            QObject::connect(sender, signal, context, std::forward<Handler>(handler)));
    }

    void DisconnectAll()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
        m_connections.clear();
    }

private:
    std::vector<QMetaObject::Connection> m_connections;
};
