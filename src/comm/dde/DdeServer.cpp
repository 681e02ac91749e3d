/*
 * Publishes the input texts of the server components as items of one local DDE server that they
 * share. CreateItems registers a name for each input and ClearItems withdraws them. During a run
 * the components take turns through g_turn and g_lastUpdate, and each turn brings at most one
 * input up to date, which spreads the work over many steps. The server object is made on demand
 * and held by a QPointer, so its deletion shows as null everywhere.
 */
#include "comm/dde/DdeServer.h"

#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/DdeConversation.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

QPointer<TLocalDdeServer>& ServerConversation()
{
    static QPointer<TLocalDdeServer> server;
    return server;
}

// The turn among the server components and the time of the last item update of any of them.
TBT_DDE_Server* g_turn = nullptr;
int64_t g_lastUpdate = 0;

void ReportServiceTaken(const QString& service)
{
    MessageBoxAfterStep(
        Lang3Q("Ein anderes Programm bedient den DDE-Dienst \"%1\" schon; die DDE-Server-Bauteile "
               "dieses Programms sind für Partner nicht erreichbar.",
               "Another program already serves the DDE service \"%1\"; the DDE server "
               "components of this program cannot be reached by partners.",
               "Un autre programme sert déjà le service DDE \"%1\" ; les serveurs DDE de ce "
               "programme ne sont pas accessibles aux partenaires.")
            .arg(service),
        QStringLiteral("DDE"), mtWarning);
}

void ReportNoSafeFolder()
{
    MessageBoxAfterStep(
        Lang3Q("DDE ist nicht verfügbar: Der Ordner für die Verbindungen zu anderen Programmen "
               "gehört einem anderen Benutzer oder ist für andere offen.",
               "DDE is not available: the folder for the connections to other programs belongs "
               "to another user or is open to others.",
               "DDE n'est pas disponible : le dossier des connexions aux autres programmes "
               "appartient à un autre utilisateur ou est ouvert aux autres."),
        QStringLiteral("DDE"), mtWarning);
}

} // namespace

// Makes the server at the first call that finds an application object; before that the result is
// null, and callers must allow for it.
IDdeServer* DdeServerConversation()
{
    QPointer<TLocalDdeServer>& server = ServerConversation();
    if (!server && QCoreApplication::instance()) {
        server = new TLocalDdeServer(DdeServiceName(), QString::fromLatin1(TBT_DDE_Server::kTopic));
        // It lives as long as the program.
        server->setParent(QCoreApplication::instance());
    }
    return server.data();
}

void CloseDdeServerConversation()
{
    // Deleting null does nothing, so a second call does no harm. The QPointer then reads null, and
    // a later DdeServerConversation would make a new server.
    delete ServerConversation().data();
}

const TComponentDescription TBT_DDE_Server::Description{
    .Name = "TBT_DDE_Server", .Prefix = {"DDES"}, .HelpContext = 18859,
    .TypeName = {"DDE Server", "DDE server", "Serveur DDE"}, .Caption = {"DDE"},
    .Inputs = {4, 1, 16}, .Outputs = {0}, .Category = TPaletteCategory::DDE};

TBT_DDE_Server::TBT_DDE_Server()
{
    Describe(Description);
    Editable = true;
    NameInputs();
}

TBT_DDE_Server::~TBT_DDE_Server()
{
    // Without this the next component's Calculate would read m_updated through a dangling pointer.
    if (g_turn == this)
        g_turn = nullptr;
    ClearItems();
}

void TBT_DDE_Server::NameInputs()
{
    for (size_t i = 0; i < Inputs.size(); ++i)
        Inputs[i]->SetName(QStringLiteral("S%1").arg(i));
}

void TBT_DDE_Server::CreateItems()
{
    // A component without a positive Number publishes nothing.
    if (Number <= 0)
        return;
    IDdeServer* server = DdeServerConversation();
    for (int32_t i = 0; i < InputCount; ++i) {
        // Path "B", designator "DDES1" and input 0 give "B_DDES1_S0". The name is kept even
        // without a server, and its place in m_items equals the input's index, which Calculate
        // relies on.
        const QString name = QStringLiteral("%1_%2_S%3").arg(BoardPath, Designator()).arg(i);
        m_items << name;
        if (server)
            server->SetItem(name, QStringLiteral("0"));
    }
}

void TBT_DDE_Server::ClearItems()
{
    // Asks for the existing server only, so that clearing never creates one. The stored names are
    // used, so items are found even after the path or the input count has changed.
    if (IDdeServer* server = ServerConversation().data())
        for (const QString& name : std::as_const(m_items))
            server->RemoveItem(name);
    m_items.clear();
}

int TBT_DDE_Server::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    QStringList counts;
    for (int n = 1; n <= Description.Inputs.Highest(); ++n)
        counts << QString::number(n);
    // The list counts from 0 and the inputs from 1: 4 inputs select index 3, and index 7 chosen
    // gives 8. The clamp below also catches an index of -1.
    int32_t index = InputCount - 1;
    dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Eingänge")), index, counts, 64);
    const int result = dlg.Execute();
    if (result == mrOk) {
        SetInputCount(std::clamp(index + 1, 1, Description.Inputs.Highest()));
        ClearItems();
        CreateItems();
    }
    return result;
}

void TBT_DDE_Server::SimReset()
{
    // Told once per program, when a run would serve the items.
    static bool told = false;
    const QPointer<TLocalDdeServer>& server = ServerConversation();
    // No server object means that there is nothing to complain about. The static flag covers all
    // server components, so only the first one to reset shows the message.
    if (server && !server->Serving() && !told) {
        told = true;
        if (server->NoSafeFolder())
            ReportNoSafeFolder();
        else
            ReportServiceTaken(DdeServiceName());
    }
    g_lastUpdate = Clock().PerformanceCounter();
    m_index = 0;
    m_updated = false;
}

void TBT_DDE_Server::Calculate()
{
    IClock& clock = Clock();
    const int64_t now = clock.PerformanceCounter();
    // One millisecond must pass since the last update of any server component: at 10,000,000 ticks
    // a second that is 10,000 ticks. The first test lets the step go on if the counter has jumped
    // back.
    if (now >= g_lastUpdate && now - g_lastUpdate < clock.PerformanceFrequency() / 1000)
        return;
    // The holder keeps the turn while its m_updated is set. With A and B: A updates; at its next
    // call after the pause it only clears the flag; whichever component is called next takes the
    // turn, so B gets its chance, while a lone component simply takes it again.
    if (!g_turn || !g_turn->m_updated)
        g_turn = this;
    if (g_turn != this)
        return;
    if (m_updated) {
        m_updated = false;
        return;
    }
    g_lastUpdate = now;
    m_updated = true;
    // The turn is already marked as used, so a component without items hands it on like the others
    // instead of blocking them.
    if (m_items.isEmpty())
        return;
    const int32_t input = m_index;
    m_index = (m_index + 1) % int32_t(m_items.size());
    IDdeServer* server = ServerConversation().data();
    // The index runs over the items, so it is checked against the inputs before one is read.
    if (!server || input >= InputCount)
        return;
    const QString text = GetInputText(input);
    const QString& item = m_items[input];
    // An unchanged text is not set again.
    if (server->ItemText(item) != text)
        server->SetItem(item, text);
}

void TBT_DDE_Server::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), SymbolColor);
}
