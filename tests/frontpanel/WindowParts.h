#pragma once
// A part of the front-panel window found by its object name, as the window names its tool
// buttons, tabs, bars and boxes (nullptr when the window has no part of that name and type).

#include "frontpanel/FrontPanel.h"

#include <QObject>
#include <QString>

template <class T>
T* Part(const TFrontplatte& window, const char* name)
{
    return dynamic_cast<T*>(window.findChild<QObject*>(QString::fromLatin1(name)));
}

inline TPageTabBar* PageTabs(const TFrontplatte& window)
{
    return Part<TPageTabBar>(window, "TabControl1");
}
