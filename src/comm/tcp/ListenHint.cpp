/*
 * Builds the listen note in three languages and hangs it on the newest row of a settings sheet.
 */
#include "comm/tcp/ListenHint.h"

#include "platform/Context.h"
#include "ui/PropertySheet.h"

QString ListenAddressHint()
{
    return Lang3Q("Server: nur dieser PC (127.0.0.1); für andere PCs * oder eine Adresse",
                  "Server: this PC only (127.0.0.1); for other PCs * or an address",
                  "Serveur : ce PC seul (127.0.0.1) ; pour d'autres PC * ou une adresse");
}

void AddListenAddressHint(TPropScrollbox& rows)
{
    if (rows.Rows().empty())
        return;
    // A last row that is no edit field gets no note.
    if (auto* row = dynamic_cast<TEditPropEditor*>(rows.Rows().back()->Editor))
        row->SetHint(ListenAddressHint());
}
