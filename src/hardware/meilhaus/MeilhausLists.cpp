/*
 * Builds both lists anew at each call, so they follow the current language; index 0 shows "#1",
 * index 31 shows "#32".
 */
#include "hardware/meilhaus/MeilhausLists.h"

#include "core/model/Translator.h"

QStringList MeilhausCardList()
{
    QStringList list;
    const QString card = Translate(QStringLiteral("Karte"));
    for (int k = 1; k <= 32; ++k)
        list << card + QStringLiteral(" #") + QString::number(k);
    return list;
}

QStringList MeilhausDirectionList()
{
    return {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))};
}
