#include "ui/ItemDialogs.h"

#include "core/model/Translator.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QDialogButtonBox* AddButtons(QDialog& dialog, QLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return buttons;
}

QLineEdit* AddTextRow(QDialog& dialog, QFormLayout& form, const QString& label, const QString& text,
                      int maxLength, int width, const char* objectName)
{
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(maxLength);
    edit->setText(text.left(maxLength));
    edit->setMinimumWidth(width);
    form.addRow(label, edit);
    return edit;
}

} // namespace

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
    font.setBold(values.StyleBits & 1);
    font.setItalic(values.StyleBits & 2);
    font.setUnderline(values.StyleBits & 4);
    font.setStrikeOut(values.StyleBits & 8);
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
        values.StyleBits = uint8_t((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0)
                                   | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0));
        values.Color = color;
    }
    return result;
}

int ShowDesignationDialog(const QString& caption, int32_t helpContext, QString& text, int maxLength,
                          int width)
{
    QDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setProperty("helpContext", helpContext);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit* edit = AddTextRow(dialog, *form, Translate(QStringLiteral("Bezeichnung")), text,
                                 maxLength, width, "Designation");
    AddButtons(dialog, *layout);
    const int result = ShowModal(dialog);
    if (result == mrOk)
        text = edit->text().left(maxLength);
    return result;
}

void InstallItemDialogs()
{
    ItemDialogHooks().EditTextLabel = ShowTextLabelDialog;
    ItemDialogHooks().EditDesignation = ShowDesignationDialog;
}
