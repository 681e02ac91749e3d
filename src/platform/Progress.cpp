/*
 * Forwards progress reports to one program-wide sink, held as a plain pointer that is tested on
 * every call. Whoever installs a sink must remove it before destroying it.
 */
#include "platform/Progress.h"

#include <algorithm>

namespace {
IProgressSink* g_sink = nullptr;
} // namespace

IProgressSink* SetProgressSink(IProgressSink* sink)
{
    // Handing back the old sink lets a caller restore it later.
    IProgressSink* previous = g_sink;
    g_sink = sink;
    return previous;
}

IProgressSink* ProgressSink()
{
    return g_sink;
}

void ProgressBegin(const QString& caption, bool showWindow)
{
    if (g_sink)
        g_sink->Begin(caption, showWindow);
}

void ProgressSetCaption(const QString& caption)
{
    if (g_sink)
        g_sink->SetCaption(caption);
}

void ProgressSetPosition(int percent)
{
    // A percent of 130 reaches the sink as 100.
    if (g_sink)
        g_sink->SetPosition(std::clamp(percent, 0, 100));
}

void ProgressEnd()
{
    if (g_sink)
        g_sink->End();
}

void ProgressSetCancellable(bool cancellable)
{
    if (g_sink)
        g_sink->SetCancellable(cancellable);
}

bool ProgressCancelRequested()
{
    return g_sink && g_sink->CancelRequested();
}
