#pragma once
// One concern of the main window's commands: its menu and pop-up items (the window's QActions,
// given their shortcuts here), the tool buttons and keys it answers, its handlers, and when its
// items are enabled. The window makes every item, then every group (each group sets up its
// items then), lays the items out in the menus, wires every group once its controls exist, and
// asks every group for its states when a menu opens, the selection changes or the pop-up opens.

#include "shell/mainwindow/commands/Command.h"

#include <QKeySequence>

#include <functional>

class QAction;
class QToolButton;
class TForm1;
struct TWindowParts;

class TCommandGroup {
public:
    TCommandGroup(TForm1& window, TWindowParts& parts);
    virtual ~TCommandGroup();
    TCommandGroup(const TCommandGroup&) = delete;
    TCommandGroup& operator=(const TCommandGroup&) = delete;

    // Wires the handlers to the group's items, tool buttons and keys.
    virtual void Connect() = 0;
    // Enabled and ticked states of the group's menu items, tool buttons and pop-up items.
    virtual void UpdateMenus() {}
    virtual void UpdateButtons() {}
    virtual void UpdatePopup() {}

protected:
    // The group's item of a command, given its shortcut.
    QAction* Add(TCommand command, const QKeySequence& shortcut = {});
    QAction* Item(TCommand command) const;
    QToolButton* Button(const char* name) const;
    void OnItem(TCommand command, const std::function<void()>& handler);
    void OnButton(const char* name, const std::function<void()>& handler);
    void Enable(TCommand command, bool on) const;
    // A pop-up item shown, enabled or not.
    void ShowEnabled(TCommand command, bool on) const;
    TForm1& Window() const { return m_window; }
    TWindowParts& Parts() const { return m_parts; }

private:
    TForm1& m_window;
    TWindowParts& m_parts;
};
