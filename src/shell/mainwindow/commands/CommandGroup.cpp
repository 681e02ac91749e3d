#include "shell/mainwindow/commands/CommandGroup.h"

#include "shell/mainwindow/MainWindow.h"

#include <QAction>
#include <QToolButton>

TCommandGroup::TCommandGroup(TForm1& window) : m_window(window) {}

TCommandGroup::~TCommandGroup() = default;

QAction* TCommandGroup::Add(const char* name, const QKeySequence& shortcut)
{
    auto* action = new QAction(&m_window);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    m_window.m_actions.insert(action->objectName(), action);
    return action;
}

QAction* TCommandGroup::Item(const char* name) const
{
    return m_window.ActionByName(QString::fromLatin1(name));
}

QToolButton* TCommandGroup::Button(const char* name) const
{
    return m_window.m_buttons.value(QString::fromLatin1(name));
}

void TCommandGroup::OnItem(const char* name, const std::function<void()>& handler)
{
    QObject::connect(Item(name), &QAction::triggered, &m_window, handler);
}

void TCommandGroup::OnButton(const char* name, const std::function<void()>& handler)
{
    QObject::connect(Button(name), &QToolButton::clicked, &m_window, handler);
}

void TCommandGroup::Enable(const char* name, bool on) const
{
    if (QAction* action = Item(name))
        action->setEnabled(on);
}

void TCommandGroup::ShowEnabled(const char* name, bool on) const
{
    QAction* action = Item(name);
    action->setEnabled(on);
    action->setVisible(true);
}
