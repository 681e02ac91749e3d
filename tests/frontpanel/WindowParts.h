#pragma once
// A part of the front-panel window found by its object name, as the window names its tool
// buttons, commands, tabs, bars and boxes (nullptr when the window has no part of that name and
// type). A command's action and its button share a name.

#include "frontpanel/FrontPanel.h"

#include <QAction>
#include <QObject>
#include <QString>

template <class T>
T* Part(const TFrontplatte& window, const char* name)
{
    for (QObject* part : window.findChildren<QObject*>(QString::fromLatin1(name)))
        if (auto* typed = dynamic_cast<T*>(part))
            return typed;
    return nullptr;
}

inline TPageTabBar* PageTabs(const TFrontplatte& window)
{
    return Part<TPageTabBar>(window, "TabControl1");
}

// Gives the window's command of that object name, as its button, menu item or key does.
inline void Give(const TFrontplatte& window, const char* command)
{
    Part<QAction>(window, command)->trigger();
}
