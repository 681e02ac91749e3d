#pragma once
// The note beside the host field of the TCP devices: what a server listens on, and what to type
// so that other computers can connect.

#include <QString>

class TPropScrollbox;

// The note, in the current language.
QString ListenAddressHint();
// Puts the note beside the last row of rows (the host field).
void AddListenAddressHint(TPropScrollbox& rows);
