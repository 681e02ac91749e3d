// Reaches the board by a path that climbs back into the core after naming it, quoted and
// angled: the layer check must judge the file reached and refuse both.
#include "core/../core/board/Platine.h"
#include <circuit/../core/board/Platine.h>
