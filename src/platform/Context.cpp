/*
 * Holds the program-wide flags and the application title; the language flag picks among texts.
 */
#include "platform/Context.h"

#include "platform/ApplicationTitle.h"

namespace {
TProgramContext g_context;
QString g_applicationTitle;
}

QString& ApplicationTitleSetting()
{
    return g_applicationTitle;
}

TProgramContext& Ctx()
{
    return g_context;
}

void ResetContext()
{
    // Assigned in place, so references obtained from Ctx() stay valid.
    g_context = TProgramContext();
    g_applicationTitle.clear();
}

const char* Lang3(const char* german, const char* english, const char* french)
{
    switch (g_context.CurrentLanguage) {
    case 1:
        return english;
    case 2:
        return french;
    default:
        return german;
    }
}

QString Lang3Q(const char* german, const char* english, const char* french)
{
    // Decodes as UTF-8, so accented literals must be encoded that way.
    return QString::fromUtf8(Lang3(german, english, french));
}
