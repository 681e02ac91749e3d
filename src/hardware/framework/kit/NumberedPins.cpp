/*
 * Fills a port with consecutively numbered pins. The three-language form picks the text of the
 * current language and passes it on with a minimum of 0 to the other form, which does the work.
 */
#include "hardware/framework/kit/NumberedPins.h"

#include "platform/Context.h"

void AddNumberedPins(TIOPort& port, int32_t count, const char* prefix, const char* german,
                     const char* english, const char* french, Extended max, bool configurable,
                     int32_t first)
{
    AddNumberedPins(port, count, prefix, Lang3Q(german, english, french), 0.0L, max,
                    configurable, first);
}

void AddNumberedPins(TIOPort& port, int32_t count, const char* prefix, const QString& description,
                     Extended min, Extended max, bool configurable, int32_t first)
{
    // The old pins go first, so a repeated call replaces them instead of appending; a count of 0
    // leaves the port empty.
    port.ClearPins();
    for (int32_t n = first; n < first + count; ++n)
        port.AddPin(description + QString::number(n), QLatin1String(prefix) + QString::number(n),
                    min, max, configurable);
}
