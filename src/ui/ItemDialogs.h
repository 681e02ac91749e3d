#pragma once
// The settings dialogs of text labels (rows of the shared settings dialog), macro blocks and
// macro pins (the edit "Designation", an object name tests fill it by).

#include "core/circuit/ItemDialogs.h"

int ShowTextLabelDialog(TTextLabelDialogValues& values);
int ShowDesignationDialog(const QString& caption, int32_t helpContext, QString& text, int maxLength,
                          int width);

// Makes these dialogs the ones the board's items open (ItemDialogHooks).
void InstallItemDialogs();
