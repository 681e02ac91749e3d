#pragma once
// One concern of the main window's commands: its menu and pop-up items (QActions with their
// shortcuts), the tool buttons and keys it answers, its handlers, and when its items are
// enabled. The window makes every group before its menus (each group makes its items then),
// lays the items out in the menus by name, wires every group once its controls exist, and asks
// every group for its states when a menu opens, the selection changes or the pop-up opens.

#include <QKeySequence>

#include <functional>

class QAction;
class QToolButton;
class TForm1;

class TCommandGroup {
public:
    explicit TCommandGroup(TForm1& window);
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
    // A new item of the group, entered in the window's table under its name.
    QAction* Add(const char* name, const QKeySequence& shortcut = {});
    QAction* Item(const char* name) const;
    QToolButton* Button(const char* name) const;
    void OnItem(const char* name, const std::function<void()>& handler);
    void OnButton(const char* name, const std::function<void()>& handler);
    void Enable(const char* name, bool on) const;
    // A pop-up item shown, enabled or not.
    void ShowEnabled(const char* name, bool on) const;
    TForm1& Window() const { return m_window; }

private:
    TForm1& m_window;
};
