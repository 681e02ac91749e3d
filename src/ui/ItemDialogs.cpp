#include "ui/ItemDialogs.h"

#include "core/model/Translator.h"
#include "platform/FontStyle.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"


int ShowTextLabelDialog(TTextLabelDialogValues& values)
{
    // The shared settings dialog: text, the font's name, size and style, and its colour.
    TDefault_Dlg& dlg = Default_Dlg(Tr("Text"), 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString text = values.Text.left(50);
    sheet.AddEditProp(Tr("Text"), text, 50, 190);
    QFont font(values.FontName);
    if (values.Size >= 1)
        font.setPointSize(values.Size);
    SetFontStyleBits(font, values.StyleBits);
    sheet.AddCaptionProp(Tr("Schriftart"));
    sheet.AddFontNameProp(Tr("Name"), font);
    sheet.AddFontStyleProp(Tr("Stil"), font);
    int32_t color = values.Color;
    sheet.AddColorProp(Tr("Farbe"), color);

    const int result = dlg.Execute();
    if (result == mrOk) {
        values.Text = text.left(50);
        values.FontName = font.family();
        // A size box left without a number keeps the size.
        if (font.pointSize() >= 1)
            values.Size = font.pointSize();
        values.StyleBits = FontStyleBits(font);
        values.Color = color;
    }
    return result;
}

int ShowDesignationDialog(const QString& caption, int32_t helpContext, QString& text, int maxLength,
                          int width)
{
    // The shared settings dialog: its "&OK" and "&Abbrechen" and the item's help topic.
    TDefault_Dlg& dlg = Default_Dlg(caption, helpContext);
    QString edited = text.left(maxLength);
    dlg.PropScrollbox->AddEditProp(Translate(QStringLiteral("Bezeichnung")), edited, maxLength,
                                   width);
    const int result = dlg.Execute();
    if (result == mrOk)
        text = edited.left(maxLength);
    return result;
}

void InstallItemDialogs()
{
    ItemDialogHooks().EditTextLabel = ShowTextLabelDialog;
    ItemDialogHooks().EditDesignation = ShowDesignationDialog;
}
