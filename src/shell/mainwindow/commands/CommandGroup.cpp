/*
 * Gives the command groups their shared access to the window's actions and tool buttons, which are
 * looked up in the window at each call and not kept here.
 */
#include "shell/mainwindow/commands/CommandGroup.h"

#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QToolButton>

TCommandGroup::TCommandGroup(TForm1& window, TWindowParts& parts)
    : m_window(window), m_parts(parts)
{
}

TCommandGroup::~TCommandGroup() = default;

QAction* TCommandGroup::Add(TCommand command, const QKeySequence& shortcut)
{
    QAction* action = Item(command);
    // Without a shortcut argument the action's present shortcut stays as it is.
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* TCommandGroup::Item(TCommand command) const
{
    return m_window.Action(command);
}

QToolButton* TCommandGroup::Button(const char* name) const
{
    return m_window.ButtonByName(QString::fromLatin1(name));
}

void TCommandGroup::OnItem(TCommand command, const std::function<void()>& handler)
{
    // The window is the connection's context, so the connection ends with the window, not with the
    // group. A handler that captures its group needs that group alive whenever the item can fire.
    QObject::connect(Item(command), &QAction::triggered, &m_window, handler);
}

void TCommandGroup::OnButton(const char* name, const std::function<void()>& handler)
{
    QObject::connect(Button(name), &QToolButton::clicked, &m_window, handler);
}

void TCommandGroup::Enable(TCommand command, bool on) const
{
    Item(command)->setEnabled(on);
}

void TCommandGroup::ShowEnabled(TCommand command, bool on) const
{
    QAction* action = Item(command);
    action->setEnabled(on);
    // Only ever shows the item; a disabled one stays visible but greyed.
    action->setVisible(true);
}
