#include "platform/ModalDialogs.h"

#include "platform/Context.h"
#include "platform/DialogStack.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TDialogResponder g_dialogResponder;
const char* const kResultProperty = "tavrinolModalResult";
// The dialogs ShowModal shows now, the innermost last.
std::vector<QPointer<QDialog>> g_shown;

std::vector<QPointer<QDialog>>::const_iterator FindShown(const QWidget* window)
{
    return std::find_if(g_shown.begin(), g_shown.end(),
                        [window](const QPointer<QDialog>& d) { return d && d == window; });
}

} // namespace

void SetModalResult(QDialog& dialog, int result)
{
    dialog.setProperty(kResultProperty, result);
}

int ShowModal(QDialog& dialog)
{
    dialog.setProperty(kResultProperty, QVariant());
    g_shown.emplace_back(&dialog);
    const auto shown = qScopeGuard([] { g_shown.pop_back(); });
    // The program ends on a signal: nothing waits for a person any more.
    const bool ending = Ctx().Ending;
    if (ending || (!g_dialogResponder && IsHeadlessSession())) {
        std::fprintf(stderr, "[dialog] %s: cancelled (no one to answer)\n",
                     qPrintable(dialog.windowTitle()));
        return mrCancel;
    }
    // What the same handling tells next follows the person's answer.
    const auto answered = qScopeGuard(NotePersonsAnswer);
    if (g_dialogResponder)
        return g_dialogResponder(dialog);
    const int code = dialog.exec();
    const QVariant explicitResult = dialog.property(kResultProperty);
    if (explicitResult.isValid())
        return explicitResult.toInt();
    return code == QDialog::Accepted ? mrOk : mrCancel;
}

int ShowModalFor(QDialog& dialog, const QObject& target)
{
    bool gone = false;
    const QMetaObject::Connection watch = QObject::connect(&target, &QObject::destroyed, &dialog, [&] {
        gone = true;
        // The dialogs opened from this one first, the innermost first: each loop returns to
        // the one beneath it.
        for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it) {
            if (*it)
                (*it)->reject();
            if (*it == &dialog)
                break;
        }
    });
    const QString title = dialog.windowTitle();
    const int result = ShowModal(dialog);
    QObject::disconnect(watch);
    if (!gone)
        return result;
    MessageDlg(Lang3Q("„%1“ wurde geschlossen: Die laufende Simulation hat entfernt, was darin "
                      "bearbeitet wurde. Es wurde nichts geändert.",
                      "\"%1\" was closed: the running simulation removed what it was editing. "
                      "Nothing was changed.",
                      "« %1 » a été fermé : la simulation en cours a supprimé ce qui y était modifié. "
                      "Rien n'a été changé.")
                   .arg(title),
               mtInformation, mbOK);
    return mrCancel;
}

QDialog* DialogBeneath(const QWidget* window)
{
    for (auto it = FindShown(window); it != g_shown.end() && it != g_shown.begin();) {
        if (QDialog* beneath = *--it)
            return beneath;
    }
    return nullptr;
}

bool IsShownModally(const QWidget* window)
{
    return window && FindShown(window) != g_shown.end();
}

void SetDialogResponder(TDialogResponder responder)
{
    g_dialogResponder = std::move(responder);
}

TScopedDialogResponder::TScopedDialogResponder()
    : m_previous(g_dialogResponder)
{
    g_dialogResponder = [this](QDialog& d) { return Respond(d); };
}

TScopedDialogResponder::~TScopedDialogResponder()
{
    g_dialogResponder = m_previous;
}

void TScopedDialogResponder::Answer(std::function<int(QDialog&)> handler)
{
    m_handlers.push_back(std::move(handler));
}

void TScopedDialogResponder::AnswerResult(int result)
{
    m_handlers.push_back([result](QDialog&) { return result; });
}

int TScopedDialogResponder::Respond(QDialog& dialog)
{
    ++m_count;
    m_titles << dialog.windowTitle();
    if (m_handlers.empty())
        return mrCancel;
    auto handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    return handler(dialog);
}
