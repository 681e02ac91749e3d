#pragma once
// The front panel's page tabs. A tab bar lays itself out after every tab added or removed,
// which costs time in the square of the tab count; this one changes many tabs at once with a
// single layout at the end. The count is capped as stored page numbers are.

#include <QStringList>
#include <functional>
#include <QTabBar>

class TPageTabBar : public QTabBar {
public:
    // The most page tabs a front panel has; later pages of a damaged file are left out.
    static constexpr int kMostTabs = 1000;

    using QTabBar::QTabBar;

    // Replaces every tab by one per name (the first kMostTabs names).
    void SetTabs(const QStringList& names);
    // Adds tabs until there are count of them (at most kMostTabs), each captioned by its index.
    void GrowTo(int count, const std::function<QString(int)>& caption);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    // Runs change with every tab the same small size, then lays the bar out once.
    template <class F>
    void InOneLayout(F change);

    bool m_changing = false;
};
