/*
 * Fills the caller's class registry by handing the same reference to one registration function
 * after another, so the list of classes stays with each family and this code settles only which
 * families take part and in what sequence. It keeps no state of its own and returns no result.
 */
#include "shell/mainwindow/RegisterClasses.h"

#include "comm/RegisterComm.h"
#include "components/analog/RegisterAnalog.h"
#include "components/analyser/RegisterAnalyser.h"
#include "components/digital/RegisterDigital.h"
#include "components/display/RegisterDisplay.h"
#include "components/entry/RegisterEntry.h"
#include "components/file/RegisterFile.h"
#include "components/media/RegisterMedia.h"
#include "components/operator/RegisterOperator.h"
#include "components/panel/RegisterPanel.h"
#include "components/recorder/RegisterRecorders.h"
#include "components/scope/RegisterScope.h"
#include "components/signal/RegisterSignalBlocks.h"
#include "components/system/RegisterSystem.h"
#include "components/text/RegisterText.h"
#include "components/timing/RegisterTiming.h"
#include "core/board/BoardClasses.h"
#include "components/core/RegisterCore.h"
#include "core/model/ClassRegistry.h"
#include "hardware/RegisterHardware.h"

// An exception thrown by one call leaves at once: the families below it are not entered, and
// nothing here takes back the earlier entries.
void RegisterComponentClasses(TClassRegistry& registry)
{
    // The header promises the base classes first, so a new family's call belongs below this one.
    RegisterCoreBaseClasses(registry);
    RegisterBoardClasses(registry);
    RegisterDigitalComponents(registry);
    RegisterTimingComponents(registry);
    RegisterAnalogComponents(registry);
    RegisterSignalBlocks(registry);
    RegisterCoreComponents(registry);
    RegisterPanelComponents(registry);
    RegisterOperatorComponents(registry);
    RegisterRecorderComponents(registry);
    RegisterAnalyserComponents(registry);
    RegisterDisplayComponents(registry);
    RegisterEntryComponents(registry);
    RegisterTextComponents(registry);
    RegisterFileComponents(registry);
    RegisterSystemComponents(registry);
    RegisterScopeComponents(registry);
    RegisterHardwareClasses(registry);
    RegisterCommClasses(registry);
    RegisterMediaComponents(registry);
}
