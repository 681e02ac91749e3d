/*
 * Lets the user pick a host, an OPC server on it, an update rate and an ordered list of item ids.
 * Showing the dialog lists the servers of the host, then connects to the named server and browses
 * its items; from there the user copies ids into the used list. Callers fill the fields through
 * the setters and read the choice back through the getters, as accepting stores nothing elsewhere.
 * The flag m_filling separates changes made by code in the server box from those of the user,
 * which empty the used list.
 */
#include "comm/opc/OpcClientDlg.h"

#include "comm/opc/OpcServerList.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/OpcClient.h"
#include "ui/Formats.h"
#include "widgets/BrowseDlg.h"
#include "widgets/PlainText.h"
#include "widgets/SpinEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TOPCclientDlg::TOPCclientDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OPCCLIENTDLG"));
    setWindowTitle(QStringLiteral("OPC Data Access 2.0 Client"));
    resize(640, 480);

    m_hostGroup = new QGroupBox(this);
    edHost = new QLineEdit(m_hostGroup);
    BrowseBtn = new QPushButton(m_hostGroup);
    auto* hostRow = new QHBoxLayout(m_hostGroup);
    hostRow->addWidget(edHost, 1);
    hostRow->addWidget(BrowseBtn);

    m_serverGroup = new QGroupBox(this);
    cbServers = new QComboBox(m_serverGroup);
    cbServers->setEditable(true);
    lbNoServers = new TPlainLabel(m_serverGroup);
    lbNoServers->setObjectName(QStringLiteral("lbNoServers"));
    lbNoServers->setWordWrap(true);
    lbNoServers->hide();
    auto* serverColumn = new QVBoxLayout(m_serverGroup);
    serverColumn->addWidget(cbServers);
    serverColumn->addWidget(lbNoServers);

    m_rateGroup = new QGroupBox(this);
    seUpdateRate = new TWLXSpinEdit(m_rateGroup);
    // The update rate runs from 10 to 100000 ms in steps of 50 and starts at 500.
    seUpdateRate->SetMaxValue(100000);
    seUpdateRate->SetMinValue(10);
    seUpdateRate->SetLineSize(50);
    seUpdateRate->SetValue(500);
    seUpdateRate->setMinimumWidth(90);
    auto* rateRow = new QHBoxLayout(m_rateGroup);
    rateRow->addWidget(seUpdateRate);
    rateRow->addWidget(new TPlainLabel(QStringLiteral("ms"), m_rateGroup));
    rateRow->addStretch(1);

    m_itemsGroup = new QGroupBox(this);
    lbItems = new QListWidget(m_itemsGroup);
    AddBtn = new QPushButton(m_itemsGroup);
    lbError = new TPlainLabel(m_itemsGroup);
    lbError->setWordWrap(true);
    lbError->hide();
    auto* itemsColumn = new QVBoxLayout(m_itemsGroup);
    itemsColumn->addWidget(lbItems, 1);
    itemsColumn->addWidget(lbError);
    itemsColumn->addWidget(AddBtn);

    m_usedGroup = new QGroupBox(this);
    lbUsedItems = new QListWidget(m_usedGroup);
    DelBtn = new QPushButton(m_usedGroup);
    ClearBtn = new QPushButton(m_usedGroup);
    UpBtn = new QPushButton(m_usedGroup);
    DownBtn = new QPushButton(m_usedGroup);
    auto* usedButtons = new QGridLayout;
    usedButtons->addWidget(DelBtn, 0, 0);
    usedButtons->addWidget(ClearBtn, 0, 1);
    usedButtons->addWidget(UpBtn, 1, 0);
    usedButtons->addWidget(DownBtn, 1, 1);
    auto* usedColumn = new QVBoxLayout(m_usedGroup);
    usedColumn->addWidget(lbUsedItems, 1);
    usedColumn->addLayout(usedButtons);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* top = new QGridLayout;
    top->addWidget(m_hostGroup, 0, 0, 1, 2);
    top->addWidget(m_serverGroup, 1, 0);
    top->addWidget(m_rateGroup, 1, 1);
    top->addWidget(m_itemsGroup, 2, 0);
    top->addWidget(m_usedGroup, 2, 1);
    top->setRowStretch(2, 1);
    top->setColumnStretch(0, 3);
    top->setColumnStretch(1, 2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    connect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    // Signals are connected after the widgets are set up, so building them runs no handler. This
    // one also fires when code clears or refills the box, which m_filling filters out. Typing a
    // name leaves the index alone until Enter adds it as an entry, Qt's default for an editable
    // box.
    connect(cbServers, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ServerChanged(true);
    });
    connect(lbItems, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(lbItems, &QListWidget::itemDoubleClicked, this, [this] { AddBtnClick(); });
    connect(lbUsedItems, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Both calls touch nearly all the widgets, so they come after the last one is created.
    TranslateCaptions();
    UpdateButtons();
}

TOPCclientDlg::~TOPCclientDlg() = default;

// Each row pairs a widget with its three texts. The French text is a QString because some entries
// are put together at run time from translated words.
void TOPCclientDlg::TranslateCaptions()
{
    struct TCaption {
        QWidget* control;
        const char* english;
        const char* german;
        QString french;
    };
    // Translate is given the German word; the ampersand in front makes the first letter the
    // keyboard shortcut. Both strings serve the French column alone.
    const QString add = QStringLiteral("&") + Translate(QStringLiteral("Hinzufügen"));
    const QString remove = QStringLiteral("&") + Translate(QStringLiteral("Löschen"));
    const TCaption captions[] = {
        {m_hostGroup, "Connect to host (Name or IP, empty for local host)",
         "Verbinden mit Host (Name oder IP, leer für lokalen PC)",
         QStringLiteral("Connexion hôte (Nom ou IP, vide pour hôte local)")},
        {m_serverGroup, "Connect to OPC DA2 server (installed on host)",
         "Verbinden OPC DA2 Server-Anwendung",
         QStringLiteral("Connexion serveur OPC DA2 (installé sur hôte)")},
        {m_rateGroup, "Update rate", "Aktualisierungsrate", QStringLiteral("Freq. MAJ")},
        {m_itemsGroup, "Items available at OPC server", "Verfügbare Werte vom Server",
         QStringLiteral("Dispositifs disponibles sur serveur OPC")},
        {m_usedGroup, "Items selected for Tavrinol", "Ausgewählte Werte für Tavrinol",
         QStringLiteral("Dispositifs sélectionnés pour Tavrinol")},
        {AddBtn, "&Add", "&Hinzufügen", add},
        {DelBtn, "&Delete", "&Entfernen", remove},
        {ClearBtn, "&Clear", "Liste &löschen", remove + QStringLiteral(" liste")},
        {BrowseBtn, "&Browse", "&Computer suchen...", QStringLiteral("&Chercher ordinateur...")},
        {UpBtn, "&Up", "A&uf", QStringLiteral("&Haut")},
        {DownBtn, "D&own", "&Ab", QStringLiteral("&Bas")},
        {CancelBtn, "&Cancel", "Abb&rechen", QStringLiteral("&Annuler")},
    };
    const uint8_t language = Ctx().CurrentLanguage;
    for (const TCaption& c : captions) {
        // 0 is German, 2 is French and any other value falls back to English. The char literals
        // hold umlauts, hence fromUtf8.
        const QString text = language == 0   ? QString::fromUtf8(c.german)
                             : language == 2 ? c.french
                                             : QString::fromUtf8(c.english);
        // Group boxes carry a title and buttons a text. A control of another kind in the table
        // would be passed over silently.
        if (auto* group = qobject_cast<QGroupBox*>(c.control))
            group->setTitle(text);
        else if (auto* button = qobject_cast<QPushButton*>(c.control))
            button->setText(text);
    }
}

QString TOPCclientDlg::Host() const
{
    return edHost->text();
}

void TOPCclientDlg::SetHost(const QString& host)
{
    edHost->setText(host);
}

QString TOPCclientDlg::Server() const
{
    return cbServers->currentText();
}

// The name need not be in the list, as the box is editable. Under m_filling no index change made
// here can reach ServerChanged and empty the used items.
void TOPCclientDlg::SetServer(const QString& progId)
{
    m_filling = true;
    cbServers->setCurrentText(progId);
    m_filling = false;
}

int TOPCclientDlg::UpdateRate() const
{
    return seUpdateRate->Value();
}

void TOPCclientDlg::SetUpdateRate(int ms)
{
    seUpdateRate->SetValue(ms);
}

// The ids come in list order, the one the user arranges with Up and Down; duplicates are kept.
QStringList TOPCclientDlg::SelectedItems() const
{
    QStringList ids;
    for (int i = 0; i < lbUsedItems->count(); ++i)
        ids << lbUsedItems->item(i)->text();
    return ids;
}

void TOPCclientDlg::SetSelectedItems(const QStringList& ids)
{
    lbUsedItems->clear();
    lbUsedItems->addItems(ids);
    UpdateButtons();
}

QStringList TOPCclientDlg::AvailableItems() const
{
    QStringList ids;
    for (int i = 0; i < lbItems->count(); ++i)
        ids << lbItems->item(i)->text();
    return ids;
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They must not list the servers and connect again.
void TOPCclientDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// The order matters: ListServers refills the box and restores its text, which ServerChanged then
// reads to connect.
void TOPCclientDlg::FormShow()
{
    ListServers();
    // Opening the dialog keeps the selected items.
    ServerChanged(false);
}

void TOPCclientDlg::BrowseBtnClick()
{
    TWLXBrowseDlg browse(this);
    browse.Options = doBrowseForComputer;
    browse.StartFolder = TWLXSystemFolders::bfoNetwork;
    browse.SetSelectedFolder(edHost->text());
    if (!browse.Execute())
        return;
    edHost->setText(browse.DisplayName());
    // Old entries go before ListServers saves the box text, so an entry from the former host's
    // list is not carried over. As the refill is guarded too, the available and used items stay as
    // they were.
    m_filling = true;
    cbServers->clear();
    m_filling = false;
    ListServers();
}

void TOPCclientDlg::ListServers()
{
    // Saved first because clearing the box can drop the text.
    const QString text = cbServers->currentText();
    m_servers = std::make_unique<TOPCServerList>(edHost->text().trimmed(), true);
    m_servers->Update();
    // Clearing, adding and selecting can each change the index. Unguarded, each change would
    // connect to a server and empty the used items.
    m_filling = true;
    cbServers->clear();
    cbServers->addItems(m_servers->Items());
    // An empty list says why: no backend for OPC here at all, or none registered on the host.
    if (m_servers->Count() == 0) {
        const QString host = edHost->text().trimmed();
        // The missing backend is tested first because the host then makes no difference. An empty
        // host means this computer. The arg call belongs to the last text alone, the one with %1.
        lbNoServers->setText(
            !OpcBackendPresent()
                ? Lang3Q("Keine OPC-Server auf diesem System: OPC-DA-Server sind nur über "
                         "Windows-COM/DCOM erreichbar, das es hier nicht gibt.",
                         "No OPC servers on this system: OPC DA servers are reached only "
                         "through Windows COM/DCOM, which this system does not have.",
                         "Aucun serveur OPC sur ce système : les serveurs OPC DA ne sont "
                         "accessibles que par COM/DCOM de Windows, absent ici.")
            : host.isEmpty()
                ? Lang3Q("Auf diesem Computer ist kein OPC-Server eingetragen.",
                         "No OPC server is registered on this computer.",
                         "Aucun serveur OPC n'est enregistré sur cet ordinateur.")
                : Lang3Q("Auf %1 ist kein OPC-Server eingetragen oder der Computer ist nicht "
                         "erreichbar.",
                         "No OPC server is registered on %1, or the computer cannot be reached.",
                         "Aucun serveur OPC n'est enregistré sur %1, ou l'ordinateur est "
                         "injoignable.")
                      .arg(host));
    }
    lbNoServers->setVisible(m_servers->Count() == 0);
    // MatchFixedString ignores case, so "my.server.1" selects an entry "My.Server.1". A name that
    // is not listed goes back as free text, so a saved server is not lost when its host cannot be
    // listed.
    const int found = cbServers->findText(text, Qt::MatchFixedString);
    if (found >= 0)
        cbServers->setCurrentIndex(found);
    else
        cbServers->setCurrentText(text);
    m_filling = false;
}

// A blank server name ends here without a connection attempt and leaves both item lists alone. The
// buttons are brought up to date first so that this early return covers them too.
void TOPCclientDlg::ServerChanged(bool fromBox)
{
    UpdateButtons();
    if (cbServers->currentText().trimmed().isEmpty())
        return;
    // Used ids belong to the server they were picked from, so choosing another one drops them.
    if (fromBox)
        lbUsedItems->clear();
    ListItems();
}

void TOPCclientDlg::ListItems()
{
    lbItems->clear();
    // Releases the old connection before the new one is made; plain assignment would hold both for
    // a moment. The old error text is cleared as well, or it could still show after a successful
    // connection.
    m_server.reset();
    m_browseError.clear();
    m_server = ConnectOpcServer(edHost->text().trimmed(), cbServers->currentText().trimmed(),
                                &m_browseError);
    // Without a server the list stays empty and the error label is all there is to show.
    if (m_server)
        lbItems->addItems(m_server->BrowseItemIds());
    // Why the list stays empty shows where the items would be.
    lbError->setText(m_browseError);
    lbError->setVisible(!m_browseError.isEmpty());
    UpdateButtons();
}

// Also runs on a double click. The text is copied into a new entry with no test for duplicates, so
// adding an id twice lists it twice.
void TOPCclientDlg::AddBtnClick()
{
    if (QListWidgetItem* item = lbItems->currentItem())
        lbUsedItems->addItem(item->text());
    UpdateButtons();
}

void TOPCclientDlg::DelBtnClick()
{
    // takeItem hands the entry over to the caller, so it has to be deleted here. With no current
    // row it returns null, and deleting null does nothing.
    delete lbUsedItems->takeItem(lbUsedItems->currentRow());
    UpdateButtons();
}

void TOPCclientDlg::ClearBtnClick()
{
    lbUsedItems->clear();
    UpdateButtons();
}

// Moves the current entry by offset and keeps it current, so repeated clicks carry it on. With A,
// B, C, row 1 and offset -1, taking B leaves A, C and inserting at 0 gives B, A, C.
void TOPCclientDlg::Exchange(int offset)
{
    const int row = lbUsedItems->currentRow();
    const int other = row + offset;
    // The row needs its own test: with no current entry, -1 + 1 gives 0, which would pass as a
    // target.
    if (row < 0 || other < 0 || other >= lbUsedItems->count())
        return;
    QListWidgetItem* item = lbUsedItems->takeItem(row);
    lbUsedItems->insertItem(other, item);
    lbUsedItems->setCurrentRow(other);
}

void TOPCclientDlg::UpBtnClick()
{
    Exchange(-1);
    UpdateButtons();
}

void TOPCclientDlg::DownBtnClick()
{
    Exchange(1);
    UpdateButtons();
}

// Has to be called after changes to the list contents too, since appending an entry need not
// change the current row. A row of -1 means no current entry.
void TOPCclientDlg::UpdateButtons()
{
    const int row = lbUsedItems->currentRow();
    AddBtn->setEnabled(lbItems->currentRow() >= 0);
    DelBtn->setEnabled(row >= 0);
    ClearBtn->setEnabled(lbUsedItems->count() > 0);
    UpBtn->setEnabled(row > 0);
    // Off for the last entry: with three entries, row 2 fails 2 < 2.
    DownBtn->setEnabled(row >= 0 && row < lbUsedItems->count() - 1);
}

// Help requests are answered and consumed here, so the base class does not see them; other events
// pass through.
bool TOPCclientDlg::event(QEvent* e)
{
    if (IsHelpRequest(e)) {
        ShowHelp(kHelpContext);
        return true;
    }
    return QDialog::event(e);
}

// One dialog is created on first use and then shared, so its fields last from one opening to the
// next. The QPointer turns null if the dialog is deleted elsewhere, and the next call builds a new
// one.
TOPCclientDlg& OPCclientDlg()
{
    static QPointer<TOPCclientDlg> dialog;
    if (!dialog) {
        // It has no parent to delete it, and a widget must not outlive the application object. Qt
        // runs post routines while that object is being destroyed; a pointer already null by then
        // is harmless to delete.
        dialog = new TOPCclientDlg;
        // Freed while the application still exists.
        qAddPostRoutine([] { delete dialog.data(); });
    }
    return *dialog;
}
