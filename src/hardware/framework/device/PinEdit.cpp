/*
 * Lists a device's ports, shows the chosen port's pins in a grid and edits their descriptions,
 * ranges or directions. A port selection runs through PortClick, ShowPort and ShowPin to the
 * OnPinSelect hook; a pin selection enters at PinClick. CurrentPort names the port whose pins fill
 * the grid, so typed descriptions must go back to it before the grid is filled again. One shared
 * dialog hosts the editor, and its Execute frames the modal run with FormShow and FormClose.
 */
#include "hardware/framework/device/PinEdit.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/IoPort.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid commits an open cell editor before its cells are read.
class TPinGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // commitData is protected in Qt's item views, hence the subclass. A focused widget inside the
    // grid other than the viewport is taken for the open cell editor, and its text goes into the
    // cell's item.
    void CommitEdit()
    {
        QWidget* focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus) && focus != viewport())
            commitData(focus);
    }
};

// Three fixed decimals for the range label: 5 gives "5.000".
QString FixedText(Extended x)
{
    return QString::number(double(x), 'f', 3);
}

TPinPortDlg* g_pinDlg = nullptr;

} // namespace

QString ShortestText(Extended x)
{
    return QString::number(double(x), 'g', QLocale::FloatingPointShortest);
}

// A comma counts as a decimal point, never as a thousands separator: "2,5" gives 2.5, while
// "1.000,5" turns into "1.000.5" and fails. On failure value is overwritten with 0, so callers
// must check the result.
bool ParseNumber(QString text, double& value)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// --- Editor --------------------------------------------------------------------------------------

TPinEdit::TPinEdit(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    resize(210, 274);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    PortListBox = new QListWidget(this);
    PortListBox->setFixedHeight(65);
    layout->addWidget(PortListBox);

    PinGrid = new TPinGrid(0, 2, this);
    PinGrid->verticalHeader()->hide();
    PinGrid->verticalHeader()->setDefaultSectionSize(18);
    PinGrid->setColumnWidth(0, 74); // room for the header "Connection"
    PinGrid->horizontalHeader()->setStretchLastSection(true);
    PinGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell opens for editing as soon as it is selected, so an editor is often still open when
    // the user moves on. StoreDescriptions therefore commits it first.
    PinGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(PinGrid, 1);

    PinBox = new QGroupBox(this);
    PinBox->setFixedHeight(72);
    auto* boxLayout = new QVBoxLayout(PinBox);
    boxLayout->setContentsMargins(6, 4, 6, 2);
    boxLayout->setSpacing(2);
    ConfigButton = new QPushButton(PinBox);
    ConfigButton->setFixedSize(130, 25);
    boxLayout->addWidget(ConfigButton, 0, Qt::AlignHCenter);
    RangeLabel = new TPlainLabel(PinBox);
    RangeLabel->setAlignment(Qt::AlignCenter);
    RangeLabel->setStyleSheet(QStringLiteral("color: #808080;"));
    boxLayout->addWidget(RangeLabel);
    layout->addWidget(PinBox);

    connect(PortListBox, &QListWidget::currentRowChanged, this, [this](int) { PortClick(); });
    connect(PinGrid, &QTableWidget::currentCellChanged, this,
            [this](int, int, int, int) { PinClick(); });
    connect(ConfigButton, &QPushButton::clicked, this, [this] { ConfigureClick(); });
    TranslateCaptions();
}

void TPinEdit::TranslateCaptions()
{
    PinGrid->setHorizontalHeaderLabels(
        {Lang3Q("Anschluss", "Connection", "Connexion"),
         Lang3Q("Beschreibung", "Comment", "Commentaire")});
    ConfigButton->setText(Lang3Q("&Konfigurieren...", "&Configuration...", "&Configuration..."));
}

// Gives nullptr without a list or for an index outside it, so callers can pass stale indexes after
// a rebuild.
TIOPort* TPinEdit::Port(int index) const
{
    if (!m_ports || index < 0 || size_t(index) >= m_ports->size())
        return nullptr;
    return (*m_ports)[size_t(index)].get();
}

// Looks the pin up in the live list at each call. CurrentPort must therefore be right before
// ShowPin runs, and the pointer must not be kept across anything that may rebuild the ports.
TPin* TPinEdit::SelectedPin() const
{
    TIOPort* port = Port(CurrentPort);
    if (!port || m_selectedPin < 0 || size_t(m_selectedPin) >= port->Pins.size())
        return nullptr;
    return port->Pins[size_t(m_selectedPin)].get();
}

// Text still in the grid is not stored here, and the selection falls back to the first port and
// pin.
void TPinEdit::SetPortliste(TPortList* list)
{
    m_ports = list;
    CurrentPin = -1;
    // Without the block, clearing and filling the list would run PortClick, which would store the
    // old grid's texts into the ports of the new list.
    const QSignalBlocker block(PortListBox);
    PortListBox->clear();
    if (list)
        for (const auto& port : *list)
            PortListBox->addItem(QString(port->Name).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    PortListBox->setCurrentRow(0);
    CurrentPort = 0;
    ShowPort(0);
}

void TPinEdit::ShowPort(int index)
{
    TIOPort* port = Port(index);
    const int count = port ? int(port->Pins.size()) : 0;
    // Resizing the grid and moving its current cell would otherwise run PinClick on a half-filled
    // grid.
    const QSignalBlocker block(PinGrid);
    PinGrid->setEnabled(count > 0);
    PinGrid->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const TPin& pin = *port->Pins[size_t(i)];
        auto* name = new QTableWidgetItem(pin.PinName);
        // The name column is read-only; the description in column 1 stays editable.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        PinGrid->setItem(i, 0, name);
        PinGrid->setItem(i, 1, new QTableWidgetItem(pin.Description));
    }
    // No such port, or a port without pins: the grid is empty and disabled, and ShowPin(-1) hides
    // the pin box.
    if (count == 0) {
        CurrentPort = index;
        ShowPin(-1);
        CurrentPin = -1;
        return;
    }
    CurrentPin = -1;
    // Set before ShowPin, which finds the pin through CurrentPort.
    CurrentPort = index;
    PinGrid->setCurrentCell(0, 1);
    ShowPin(0);
    CurrentPin = 0;
}

// An index without a pin becomes -1 and hides the box. The hook runs in that case too, so it must
// cope with SelectedPin() being nullptr. CurrentPin is updated by the callers after this returns;
// a hook that needs the new pin has to ask SelectedPin().
void TPinEdit::ShowPin(int index)
{
    m_selectedPin = index;
    const TPin* pin = SelectedPin();
    if (pin) {
        PinBox->show();
        PinBox->setTitle(pin->Description + QStringLiteral(" [") + pin->PinName
                         + QStringLiteral("]"));
        ConfigButton->setEnabled(pin->Configurable);
        // An input from 0 to 5 reads "0.000 ... 5.000 (input)" in English. A pin that can't be
        // configured shows no range.
        if (pin->Configurable)
            RangeLabel->setText(FixedText(pin->Min) + QStringLiteral(" ... ") + FixedText(pin->Max)
                                + QLatin1Char(' ')
                                + (pin->IsOutput ? Lang3Q("(Ausgang)", "(output)", "(Sortie)")
                                                 : Lang3Q("(Eingang)", "(input)", "(Entrée)")));
        else
            RangeLabel->clear();
    } else {
        m_selectedPin = -1;
        PinBox->hide();
        PinBox->setTitle(QString());
        ConfigButton->setEnabled(false);
    }
    if (OnPinSelect)
        OnPinSelect(this);
}

// The index must be that of the port the grid shows, or the texts land on another port's pins.
void TPinEdit::StoreDescriptions(int index)
{
    TIOPort* port = Port(index);
    if (!port)
        return;
    static_cast<TPinGrid*>(PinGrid)->CommitEdit();
    // Both counts limit the loop, because the device may have rebuilt the port with more or fewer
    // pins than the grid has rows.
    for (size_t i = 0; i < port->Pins.size() && int(i) < PinGrid->rowCount(); ++i)
        if (const QTableWidgetItem* cell = PinGrid->item(int(i), 1))
            port->Pins[i]->Description = cell->text();
}

void TPinEdit::PinClick()
{
    // With CurrentPin at -1 no pin is shown, so there is nothing to store. Otherwise the whole
    // grid is stored, not just the row being left.
    if (CurrentPin >= 0)
        StoreDescriptions(CurrentPort);
    const int row = PinGrid->currentRow();
    ShowPin(row);
    CurrentPin = row;
}

// The old port's texts are stored first, because ShowPort replaces the grid's items. A list
// without a current row counts as row 0.
void TPinEdit::PortClick()
{
    StoreDescriptions(CurrentPort);
    const int row = std::max(PortListBox->currentRow(), 0);
    ShowPort(row);
    CurrentPort = row;
}

void TPinEdit::Refresh()
{
    // Both indexes are saved first, since SetPortliste resets them. With port 2 and pin 5 chosen,
    // the editor shows port 0, then port 2 with its pin 0, then pin 5, each step only if the
    // target exists. OnPinSelect can thus run up to three times in one refresh.
    const int port = CurrentPort;
    const int pin = CurrentPin;
    SetPortliste(m_ports);
    if (Port(port) && port > 0) {
        const QSignalBlocker block(PortListBox);
        PortListBox->setCurrentRow(port);
        ShowPort(port);
    }
    TIOPort* shown = Port(CurrentPort);
    if (shown && pin > 0 && size_t(pin) < shown->Pins.size()) {
        const QSignalBlocker block(PinGrid);
        PinGrid->setCurrentCell(pin, 1);
        ShowPin(pin);
        CurrentPin = pin;
    }
}

// An installed OnConfigure replaces the built-in dialogs entirely. Otherwise Option3 == 1 offers a
// direction, and another value offers a range.
void TPinEdit::ConfigureClick()
{
    if (OnConfigure) {
        // A copy: the pin's own dialog clears the hooks when it closes, which would free the
        // running action.
        const std::function<void(TPinEdit*)> configure = OnConfigure;
        configure(this);
        // The hook is tested after the action, which may have cleared it.
        if (OnPinSelect)
            OnPinSelect(this);
        return;
    }
    TPin* pin = SelectedPin();
    if (!pin)
        return;
    // A dialog of its own: the shared settings dialog may be the one that opened this editor.
    TDefault_Dlg dialog;
    dialog.HelpContext = 0;
    dialog.setWindowTitle(pin->Description);
    dialog.PinBtn->hide();
    if (pin->Option3 == 1) {
        int32_t direction = pin->IsOutput ? 1 : 0;
        dialog.PropScrollbox->AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                                           {Translate(QStringLiteral("Eingang")),
                                            Translate(QStringLiteral("Ausgang"))},
                                           200);
        if (dialog.Execute() == mrOk) {
            // The row wrote back on OK; the pin is looked up again (the dialog may have run
            // events that rebuilt the ports).
            if (TPin* again = SelectedPin())
                again->IsOutput = direction == 1 ? 1 : 0;
            ShowPin(m_selectedPin);
        }
        return;
    }
    // The row edits these texts, not the pin, so Cancel leaves the range alone. The shortest form
    // lets an untouched bound parse back to the same double.
    QString minText = ShortestText(pin->Min);
    QString maxText = ShortestText(pin->Max);
    dialog.PropScrollbox->AddRangeProp(Translate(QStringLiteral("Bereich"))
                                           + QStringLiteral(" [min/max]"),
                                       minText, maxText);
    if (dialog.Execute() == mrOk) {
        if (TPin* again = SelectedPin()) {
            double min = 0.0;
            double max = 0.0;
            // Both texts must be numbers. If one is not, as with "1" and "abc", neither is used
            // and the range becomes 0 to 5.
            if (ParseNumber(minText, min) && ParseNumber(maxText, max)) {
                again->Min = min;
                again->Max = max;
            } else {
                again->Min = 0.0L;
                again->Max = 5.0L;
            }
        }
        // Shows the new range in the label and tells OnPinSelect about the change.
        ShowPin(m_selectedPin);
    }
}

// --- Dialog --------------------------------------------------------------------------------------

TPinPortDlg::TPinPortDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    PinEdit = new TPinEdit(this);
    layout->addWidget(PinEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CancelBtn = new QPushButton(this);
    OKBtn = new QPushButton(this);
    OKBtn->setDefault(true);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);
    layout->addLayout(buttons);
    // The modal result is recorded before accept() closes the dialog.
    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrOk); accept(); });
    connect(CancelBtn, &QPushButton::clicked, this,
            [this] { SetModalResult(*this, mrCancel); reject(); });
    resize(260, 394);   // wide enough for the longest LPT pin name in every language
    TranslateCaptions();
}

void TPinPortDlg::TranslateCaptions()
{
    setWindowTitle(QStringLiteral("Pins & Ports"));
    CancelBtn->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
    OKBtn->setText(QStringLiteral("&OK"));
    PinEdit->TranslateCaptions();
}

void TPinPortDlg::FormShow()
{
    const QSignalBlocker block(PinEdit->PortListBox);
    // Row 0 may already be current, and then Qt sends no signal. With the signal blocked and
    // PortClick called directly, the port is shown exactly once in either case.
    PinEdit->PortListBox->setCurrentRow(0);
    PinEdit->PortClick();
}

void TPinPortDlg::FormClose()
{
    // Called for its storing step, which also commits a cell editor that is still open.
    PinEdit->PinClick();
}

int TPinPortDlg::Execute(const QString& caption)
{
    // The one dialog outlives a language change, so its texts are set at each run. This also sets
    // the window title, so the caption has to follow it.
    TranslateCaptions();
    setWindowTitle(caption);
    FormShow();
    const int result = ShowModal(*this);
    FormClose();
    return result;
}

TPinPortDlg& PinPortDlg()
{
    if (!g_pinDlg) {
        g_pinDlg = new TPinPortDlg;
        // Widgets must not outlive the application object, so the dialog is deleted while that is
        // shut down instead of by a static destructor. The pointer is cleared so that a later
        // ClearPinEditorHooks does nothing.
        qAddPostRoutine([] {
            delete g_pinDlg;
            g_pinDlg = nullptr;
        });
    }
    return *g_pinDlg;
}

void ClearPinEditorHooks()
{
    if (g_pinDlg) {
        g_pinDlg->PinEdit->OnConfigure = nullptr;
        g_pinDlg->PinEdit->OnPinSelect = nullptr;
    }
}
