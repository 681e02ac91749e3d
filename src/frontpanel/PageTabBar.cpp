#include "frontpanel/PageTabBar.h"

#include <algorithm>

template <class F>
void TPageTabBar::InOneLayout(F change)
{
    // While the tabs change, their sizes are not measured: each intermediate layout is cheap.
    m_changing = true;
    change();
    m_changing = false;
    // A caption set anew makes the bar measure every tab and lay itself out once.
    if (count() > 0)
        setTabText(count() - 1, tabText(count() - 1));
}

void TPageTabBar::SetTabs(const QStringList& names)
{
    InOneLayout([&] {
        while (count() > 0)
            removeTab(count() - 1);
        const qsizetype n = std::min<qsizetype>(names.size(), kMostTabs);
        for (qsizetype i = 0; i < n; ++i)
            addTab(names[i]);
    });
}

void TPageTabBar::GrowTo(int wanted, const std::function<QString(int)>& caption)
{
    wanted = std::min(wanted, kMostTabs);
    if (count() >= wanted)
        return;
    InOneLayout([&] {
        while (count() < wanted)
            addTab(caption(count()));
    });
}

QSize TPageTabBar::tabSizeHint(int index) const
{
    return m_changing ? QSize(1, 1) : QTabBar::tabSizeHint(index);
}

QSize TPageTabBar::minimumTabSizeHint(int index) const
{
    return m_changing ? QSize(1, 1) : QTabBar::minimumTabSizeHint(index);
}
