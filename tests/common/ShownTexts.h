#pragma once
// The texts a window shows: its title, and the captions of its shown labels, buttons, group
// boxes and the entries of its lists. Comparing them between two languages finds a text that
// stayed in the other language.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

inline QSet<QString> ShownTexts(QWidget& window)
{
    QSet<QString> texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        else if (auto* list = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
    }
    texts.remove(QString());
    return texts;
}

// The texts `other` shows as `german` does, but for those every language shares.
inline QStringList SameTexts(const QSet<QString>& german, const QSet<QString>& other,
                             const QStringList& shared)
{
    QStringList same;
    for (const QString& text : other)
        if (german.contains(text) && !shared.contains(text))
            same << text;
    same.sort();
    return same;
}
