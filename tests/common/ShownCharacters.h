#pragma once
// The characters a label shows of its text, the way Qt reads the text: as it stands when the
// label takes it as plain text, else what remains of the HTML it is read as (a tag gone, a
// picture one replacement character). And the tool tip shown now.

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

inline QString ShownCharacters(const QLabel& label)
{
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The tool tip shown now, nullptr when none is.
inline const QLabel* ShownToolTip()
{
    if (!QToolTip::isVisible())
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return qobject_cast<const QLabel*>(w);
    return nullptr;
}
