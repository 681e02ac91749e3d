/*
 * Adds a choice row and connects its drop-down only afterwards, so filling the list does not call
 * changed; the drop-down is also the connection's context, so the callback ends with it.
 */
#include "hardware/framework/kit/FollowedComboRow.h"

#include "ui/PropertySheet.h"

#include <QComboBox>

QComboBox* AddFollowedComboRow(TPropScrollbox& rows, const QString& caption, int32_t& index,
                               const QStringList& items, int width, std::function<void()> changed)
{
    rows.AddComboProp(caption, index, items, width);
    QComboBox* combo = rows.LastCombo();
    if (combo)
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [changed = std::move(changed)] { changed(); });
    return combo;
}
