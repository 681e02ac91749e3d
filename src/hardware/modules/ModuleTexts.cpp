/*
 * Provides the analog input port name in German, English and French.
 */
#include "hardware/modules/ModuleTexts.h"

#include "platform/Context.h"

QString AnalogInputsName()
{
    return Lang3Q("Analogeingänge", "Analogue inputs", "Entrées analogiques");
}
