#pragma once
// The program's own pictures beside it: the title picture "TITEL.BMP" (the about box and the
// splash) and a compiled program's icon "ICON.ICO". The picture store decodes them away from
// the window, as every other picture.

#include "platform/PictureStore.h"

// The title picture "TITEL.BMP", brought to the size the about box shows (270 x 150).
TPictureSource TitlePictureSource();

// Asks for the program's icon "ICON.ICO"; once it has come, every window without an icon of its
// own shows it. One that is missing or not shown leaves the usual icon.
void ShowProgramIcon();
