/*
 * Opens a modal settings dialog for one pin and hooks such dialogs into the shared pin editor. The
 * rows write to variables of the caller, so a pin changes after OK and stays as it was on Cancel.
 * The installed action looks up the selected pin at the click, hands it to the handler, and then
 * has the editor read the ports again.
 */
#include "hardware/framework/device/PinDialog.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/IoPort.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

void InstallPinConfigure(std::function<void(TPin&)> handler)
{
    PinPortDlg().PinEdit->OnConfigure = [handler](TPinEdit* editor) {
        // Closing the pin's dialog clears this hook, which frees this closure: work on a copy.
        const std::function<void(TPin&)> configure = handler;
        if (TPin* pin = editor->SelectedPin(); pin && pin->Configurable)
            configure(*pin);
        InstallPinConfigure(configure);
        editor->Refresh();
    };
}

bool ExecutePinDialog(const TPin& pin,
                      const std::function<std::function<void()>(TPropScrollbox&)>& addRows,
                      int helpContext)
{
    TDefault_Dlg dialog;
    dialog.HelpContext = helpContext;
    dialog.setWindowTitle(pin.Description);
    dialog.PinBtn->hide();
    const std::function<void()> update = addRows(*dialog.PropScrollbox);
    if (update) {
        // Combo and check box rows run the interlocks on a change; a row with another kind of
        // editor does not. The dialog is the connection's context, so the connections end with it.
        for (const auto& row : dialog.PropScrollbox->Rows()) {
            if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor))
                QObject::connect(combo->Combo, &QComboBox::currentIndexChanged, &dialog,
                                 [update] { update(); });
            else if (auto* check = dynamic_cast<TCheckPropEditor*>(row->Editor))
                QObject::connect(check->Check, &QCheckBox::toggled, &dialog,
                                 [update] { update(); });
        }
        update();
    }
    return dialog.Execute() == mrOk;
}

bool ExecuteDirectionDialog(TPin& pin, int width)
{
    // The number is the row's list index: 0 is "Eingang", 1 is "Ausgang". The row keeps a
    // reference to it, so it must live until the dialog has closed.
    int32_t direction = pin.IsOutput ? 1 : 0;
    if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                              {Translate(QStringLiteral("Eingang")),
                               Translate(QStringLiteral("Ausgang"))},
                              width);
            return std::function<void()>();
        }))
        return false;
    pin.IsOutput = direction == 1 ? 1 : 0;
    return true;
}
