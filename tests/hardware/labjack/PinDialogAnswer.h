#pragma once
// Opens a pin's own dialog from the pin editor as the settings dialog does, lets the test work
// on its drop-downs and check row (nullptr when it has none), and answers OK.

#include "hardware/framework/device/IoInterface.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

inline void ConfigurePin(TIOInterface& device, const char* name,
                         const std::function<void(std::vector<QComboBox*>&, QCheckBox*)>& edit)
{
    device.getKonfigData();
    TPinEdit& editor = *PinPortDlg().PinEdit;
    for (size_t p = 0; p < device.Ports.size(); ++p)
        for (size_t i = 0; i < device.Ports[p]->Pins.size(); ++i)
            if (device.Ports[p]->Pins[i]->PinName == QLatin1String(name)) {
                editor.ShowPort(int(p));
                editor.ShowPin(int(i));
            }
    TScopedDialogResponder dialogs;
    dialogs.Answer([&](QDialog& d) {
        std::vector<QComboBox*> combos;
        QCheckBox* check = nullptr;
        for (const auto& row : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows()) {
            if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor))
                combos.push_back(combo->Combo);
            else if (auto* box = dynamic_cast<TCheckPropEditor*>(row->Editor))
                check = box->Check;
        }
        edit(combos, check);
        return int(mrOk);
    });
    editor.ConfigureClick();
    EXPECT_EQ(dialogs.Count(), 1) << name;
    editor.SetPortliste(nullptr);
}
