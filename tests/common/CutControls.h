#pragma once
// The controls of a window that got less room than their layout asks as the least: each shown
// control narrower or lower than its minimum size (where the code set none, its minimum size
// hint), as "class name: got w x h, needs w x h".

#include <QLayout>
#include <QString>
#include <QStringList>
#include <QWidget>

// Whether the layout or one nested in it places the widget.
inline bool LaysOut(QLayout& layout, const QWidget* w)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == w || (item->layout() && LaysOut(*item->layout(), w)))
            return true;
    }
    return false;
}

// Only the controls a layout places count: a layout gives every control at least its minimum
// when the window has room for it.
inline QStringList CutControls(QWidget& window)
{
    if (QLayout* layout = window.layout())
        layout->activate();
    QStringList cut;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QLayout* placing = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
        if (!w->isVisibleTo(&window) || w->isWindow() || !placing || !LaysOut(*placing, w))
            continue;
        // A minimum the code sets stands for the hint, as the layouts take it.
        const QSize set = w->minimumSize(), hint = w->minimumSizeHint();
        const QSize needs(set.width() > 0 ? set.width() : hint.width(),
                          set.height() > 0 ? set.height() : hint.height());
        if (w->width() >= needs.width() && w->height() >= needs.height())
            continue;
        cut << QStringLiteral("%1 %2: got %3 x %4, needs %5 x %6")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                   .arg(w->width())
                   .arg(w->height())
                   .arg(needs.width())
                   .arg(needs.height());
    }
    return cut;
}
