#pragma once
// The application's title: the caption of message boxes that have none of their own.
// "Tavrinol 4.0" once the main window is made; a compiled program takes its front panel's
// caption. Empty until set (the boxes then take the display name); ResetContext clears it.

#include <QString>

QString& ApplicationTitleSetting();
