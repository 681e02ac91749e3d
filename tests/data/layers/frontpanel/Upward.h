#pragma once
// The front panel reaching up into the components: the layer check must refuse it.
#include "components/panel/PanelComponent.h"
