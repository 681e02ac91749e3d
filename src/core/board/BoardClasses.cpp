/*
 * Enters the board's item classes through RegisterClass, where the timing components use
 * RegisterComponent; the call keeps no state and needs only the registry.
 */
#include "core/board/BoardClasses.h"

#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/circuit/Textlabel.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"

void RegisterBoardClasses(TClassRegistry& registry)
{
    registry.RegisterClass<TSegment>();
    registry.RegisterClass<TGrundBT>();
    registry.RegisterClass<TText>();
    registry.RegisterClass<TMakro>();
    registry.RegisterClass<TBTPin>();
}
