#pragma once
// The choice lists that the Meilhaus cards' settings dialogs share, in the current language.

#include <QStringList>

// "Karte #1" .. "Karte #32": entry k chooses card number k.
QStringList MeilhausCardList();
// "Eingang", "Ausgang": entry 0 input, 1 output.
QStringList MeilhausDirectionList();
