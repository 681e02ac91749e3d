/*
 * Holds a list of input/output points, evaluates it as a chain of straight lines, and provides the
 * dialog that edits it. The block's Calculate passes its input through Interpolate, which finds
 * the surrounding pair by bisection and therefore needs the points in ascending order. The dialog
 * works on its own copy, which EditProperties fills beforehand and takes back only on OK. Inside
 * the dialog, each button handler changes the list first and then calls RefreshGrid, which
 * rebuilds the rows and brings selection, edits and buttons back in line. The flag m_selecting
 * keeps selections made by the code from being handled as clicks.
 */
#include "components/analog/CorrectionTable.h"

#include "components/analog/Averaging.h"
#include "components/core/BlockSupport.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Longest text read as the output of an imported line.
constexpr qsizetype kMaxOutputText = 1000;
// Smallest stored size of one point: two values of at least a tag and one byte each.
constexpr qint64 kMinPointBytes = 4;

// Text lines of a file's bytes; a line end is CR LF, LF or CR, and a final line end does not
// start another line.
QStringList SplitLines(const QByteArray& bytes)
{
    // Blank lines in the middle are kept as empty strings; "1;2", CR LF, "3;4" gives two entries.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << FromCp1252(bytes.constData() + start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise count as an extra empty line.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last line end is left here; when the file ends with a line end, start
    // equals n and nothing is added.
    if (start < n)
        lines << FromCp1252(bytes.constData() + start, n - start);
    return lines;
}

} // namespace

// --- TKorrekturwerte -----------------------------------------------------------------------

TKorrekturwerte::TKorrekturwerte()
{
    Reset();
}

bool TKorrekturwerte::HasInput(Extended input) const
{
    return std::any_of(m_points.begin(), m_points.end(),
                       [input](const TKorrekturwert& p) { return p.Input == input; });
}

bool TKorrekturwerte::AddPoint(Extended input, Extended output)
{
    // An input of NaN would compare false with every other one and spoil the order that the search
    // below relies on. The output is not checked.
    if (!std::isfinite(input) || HasInput(input))
        return false;
    // Finds the first point with a larger input by binary search and inserts before it, so an
    // ascending list stays ascending: 2 added to 0, 1, 3 goes to index 2.
    const auto at = std::upper_bound(
        m_points.begin(), m_points.end(), input,
        [](Extended x, const TKorrekturwert& p) { return x < p.Input; });
    m_points.insert(at, TKorrekturwert{input, output});
    return true;
}

bool TKorrekturwerte::SetPoint(int index, Extended input, Extended output)
{
    if (index < 0 || index >= Count() || !std::isfinite(input))
        return false;
    // The point being replaced is skipped, so changing only its output while keeping its input is
    // accepted.
    for (int i = 0; i < Count(); ++i) {
        if (i != index && m_points[static_cast<size_t>(i)].Input == input)
            return false;
    }
    // The point keeps its index even if the new input belongs elsewhere. Ascending order, which
    // Interpolate needs, comes back through Sort or by copying with Assign.
    m_points[static_cast<size_t>(index)] = TKorrekturwert{input, output};
    return true;
}

bool TKorrekturwerte::DeletePoint(int index)
{
    // Two points are the least that define a line, so the last two cannot be removed.
    if (index < 0 || index >= Count() || Count() <= 2)
        return false;
    m_points.erase(m_points.begin() + index);
    return true;
}

void TKorrekturwerte::Reset()
{
    m_points = {TKorrekturwert{0.0L, 0.0L}, TKorrekturwert{1.0L, 1.0L}};
}

void TKorrekturwerte::Sort()
{
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const TKorrekturwert& a, const TKorrekturwert& b) {
                         return a.Input < b.Input;
                     });
}

int TKorrekturwerte::FindIndex(Extended x) const
{
    // A linear scan in stored order, so it also gives a defined result while SetPoint has left the
    // list unsorted. For inputs 0, 1, 3 the value 2 gives index 2, and 9 falls through to the last
    // index, also 2.
    for (int i = 0; i < Count(); ++i) {
        if (m_points[static_cast<size_t>(i)].Input >= x)
            return i;
    }
    return Count() - 1;
}

void TKorrekturwerte::Assign(const TKorrekturwerte& other)
{
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this)
        return;
    Clear();
    // Going through AddPoint instead of copying the vector sorts the points again, which matters
    // for a list edited with SetPoint.
    for (const TKorrekturwert& p : other.m_points)
        AddPoint(p.Input, p.Output);
}

Extended TKorrekturwerte::Interpolate(Extended x) const
{
    const int n = Count();
    // The two short cases come first because the code below reads a pair of points: an empty list
    // passes x through, a single point gives its output for every x.
    if (n == 0)
        return x;
    if (n == 1)
        return m_points[0].Output;
    auto in = [this](int i) { return m_points[static_cast<size_t>(i)].Input; };
    // The first pair is the preset and stays in use for x below the first input, so the first line
    // is extended downwards.
    int a = 0;
    int b = 1;
    // Above the last input the last pair is extended. With points (1, 1) and (3, 5) at the end, x
    // = 4 gives 7.
    if (x > in(n - 1)) {
        a = n - 2;
        b = n - 1;
    } else if (!(x < in(0))) {
        int lo = 0;
        int hi = n - 1;
        // Throughout the loop x lies between the inputs at lo and hi, and it ends when these are
        // neighbours. An x equal to an inner point's input takes the pair on its left; both
        // adjoining lines give the same output there.
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (x <= in(mid))
                hi = mid;
            else
                lo = mid;
        }
        a = lo;
        b = hi;
    }
    const TKorrekturwert& pa = m_points[static_cast<size_t>(a)];
    const TKorrekturwert& pb = m_points[static_cast<size_t>(b)];
    const Extended dx = pb.Input - pa.Input;
    // Guards the division when both points of the pair have the same input.
    if (dx == 0.0L)
        return pa.Output;
    const Extended m = (pb.Output - pa.Output) / dx;
    // Line through pb with slope m. For (0, 0), (1, 1), (3, 5) and x = 2 the pair is the last two
    // points: m = 4 / 2 = 2 and the result is 2 * 2 + (5 - 2 * 3) = 3.
    return m * x + (pb.Output - m * pb.Input);
}

void TKorrekturwerte::Complete()
{
    if (Count() == 0)
        AddPoint(0.0L, 0.0L);
    // AddPoint refuses (1, 1) only if the single point already has input 1, and then (0, 0) fills
    // the gap. A lone (1, 7) becomes (0, 0), (1, 7); a lone (5, 9) becomes (1, 1), (5, 9).
    if (Count() == 1 && !AddPoint(1.0L, 1.0L))
        AddPoint(0.0L, 0.0L);
}

void TKorrekturwerte::ImportLines(const QStringList& lines)
{
    Clear();
    for (const QString& line : lines) {
        // Only the first semicolon separates: "3;4;5" gives the input text "3" and the output text
        // "4;5".
        const qsizetype sep = line.indexOf(u';');
        const QString inputText = sep < 0 ? QString() : line.left(sep);
        const QString outputText = (sep < 0 ? line : line.mid(sep + 1)).left(kMaxOutputText);
        // A repeated input is refused, so the first line's point stays.
        AddPoint(TextToValue(inputText), TextToValue(outputText));
    }
    // Has to follow the loop, since the number of accepted points is known only then.
    Complete();
}

void TKorrekturwerte::WriteData(TWriter& writer) const
{
    // The count precedes the points because ReadData needs it to know how many pairs follow; both
    // methods must keep the same order.
    writer.WriteInteger(Count());
    for (const TKorrekturwert& p : m_points) {
        writer.WriteFloat(p.Input);
        writer.WriteFloat(p.Output);
    }
}

void TKorrekturwerte::ReadData(TReader& reader)
{
    // Each point takes at least kMinPointBytes, so the remaining bytes limit a believable count:
    // with 40 bytes left, more than 10 points are refused before the loop starts.
    const qint64 room = std::min<qint64>(reader.BytesLeft() / kMinPointBytes, INT32_MAX);
    const int32_t count = TReader::CheckCount(reader.ReadInteger(), 0,
                                              static_cast<int32_t>(room), "Korrekturwerte");
    // Points are collected in a local list and moved over at the end, so an exception during
    // reading leaves the present table as it was.
    TKorrekturwerte read;
    read.Clear();
    for (int32_t i = 0; i < count; ++i) {
        // Both values are read before AddPoint decides, so a refused point still moves the stream
        // on to the next one.
        const Extended input = reader.ReadFloat();
        const Extended output = reader.ReadFloat();
        read.AddPoint(input, output);
    }
    // Unlike ImportLines, which completes a single point, this discards it and takes the default
    // table.
    if (read.Count() < 2)
        read.Reset();
    m_points = std::move(read.m_points);
}

// --- TBTKorrekturtabelle -------------------------------------------------------------------

const TComponentDescription TBTKorrekturtabelle::Description{
    .Name = "TBTKorrekturtabelle", .Prefix = {"KT", "CT", "TC"},
    .HelpContext = TKorrekturtabelleDlg::HelpContext,
    .TypeName = {"Korrekturtabelle", "Correction table", "Table de\rcorrection"}, .Inputs = {1},
    .Outputs = {1}, .InputNames = "E", .OutputNames = "A",
    .Category = TPaletteCategory::Berechnung};

TBTKorrekturtabelle::TBTKorrekturtabelle()
{
    Describe(Description);
    SetElementClass(QString());
    HelpContext = TKorrekturtabelleDlg::HelpContext;
    Editable = true;
}

void TBTKorrekturtabelle::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    PaintSymbolLetters(*this, canvas, Lang3Q("KT", "CT", "TC"));
}

int TBTKorrekturtabelle::EditProperties()
{
    TKorrekturtabelleDlg dlg;
    dlg.setWindowTitle(GetLabel());
    // The dialog gets a copy, so cancelling needs no undo.
    dlg.Werte.Assign(Werte);
    // Set even when the box is hidden below, because OK reads it back; hiding it while running
    // thus leaves the option unchanged.
    dlg.cb_RuntimeEdit->setChecked(RunTimeAdjustable);
    dlg.cb_RuntimeEdit->setVisible(!Ctx().SimRunning && !Ctx().RuntimeMode);
    // Must come after Assign, since it fills the grid and edits from the dialog's list.
    dlg.FormShow();
    const int result = ShowModal(dlg);
    if (result == mrOk) {
        RunTimeAdjustable = dlg.cb_RuntimeEdit->isChecked();
        // Copying back also sorts points that were changed in place in the dialog.
        Werte.Assign(dlg.Werte);
        if (Werte.Count() < 2)
            Werte.Reset();
    }
    return result;
}

void TBTKorrekturtabelle::WriteData(TWriter& writer)
{
    // The base record comes first and the table after it; ReadData must follow the same order.
    TGrundBT::WriteData(writer);
    Werte.WriteData(writer);
}

void TBTKorrekturtabelle::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    Werte.ReadData(reader);
}

void TBTKorrekturtabelle::Calculate()
{
    SetOutputValue(0, Werte.Interpolate(GetInputValue(0)));
}

void TBTKorrekturtabelle::SimReset()
{
    // Starts at 0 whatever the table holds, even if it maps input 0 to something else; the first
    // Calculate replaces it.
    SetOutputValue(0, 0.0L);
}

// --- TKorrekturtabelleDlg ------------------------------------------------------------------

TKorrekturtabelleDlg::TKorrekturtabelleDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Korrekturtabelle"));
    // Adds the title bar's help button, whose requests are among those that reach event().
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint);

    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnWidth(0, 79);
    Grid->setColumnWidth(1, 83);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into. Values go through the two edits, so that AddPoint and SetPoint
    // can check them.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setMinimumWidth(79 + 83 + 24);

    GroupBox1 = new QGroupBox(this);
    Label1 = new TPlainLabel(GroupBox1);
    E_Edit = new QLineEdit(QStringLiteral("0"), GroupBox1);
    E_Edit->setObjectName(QStringLiteral("E_Edit"));
    Label2 = new TPlainLabel(GroupBox1);
    A_Edit = new QLineEdit(QStringLiteral("0"), GroupBox1);
    A_Edit->setObjectName(QStringLiteral("A_Edit"));
    ChangeBtn = new QPushButton(GroupBox1);
    AddBtn = new QPushButton(GroupBox1);
    DeleteBtn = new QPushButton(this);
    DeleteAllBtn = new QPushButton(this);
    ImportBtn = new QPushButton(this);
    Label3 = new TPlainLabel(this);
    Label3->setWordWrap(true);
    Label3->setStyleSheet(QStringLiteral("color: gray"));
    cb_RuntimeEdit = new QCheckBox(this);
    OKBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    OKBtn->setDefault(true);

    ImportDlg = new QFileDialog(this);
    ImportDlg->setObjectName(QStringLiteral("ImportDlg"));
    ImportDlg->setAcceptMode(QFileDialog::AcceptOpen);
    ImportDlg->setFileMode(QFileDialog::ExistingFile);
    ImportDlg->setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("CSV (*.csv)")});
    ImportDlg->setDefaultSuffix(QStringLiteral("txt"));

    auto* pointLayout = new QGridLayout(GroupBox1);
    pointLayout->addWidget(Label1, 0, 0);
    pointLayout->addWidget(E_Edit, 0, 1);
    pointLayout->addWidget(Label2, 1, 0);
    pointLayout->addWidget(A_Edit, 1, 1);
    pointLayout->addWidget(ChangeBtn, 2, 0, 1, 2);
    pointLayout->addWidget(AddBtn, 3, 0, 1, 2);

    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addWidget(DeleteBtn);
    side->addWidget(DeleteAllBtn);
    side->addWidget(ImportBtn);
    side->addWidget(Label3);
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(Grid, 1);
    top->addLayout(side);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cb_RuntimeEdit);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Ties the dialog's size to its layout, so it follows the caption lengths of the language and
    // cannot be dragged.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TranslateCaptions();

    // Signals are connected last, so filling in the widgets and captions above does not call the
    // handlers. The flag test skips current-cell changes that RefreshGrid and SelectRow cause
    // themselves.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_selecting)
            GridClick();
    });
    connect(E_Edit, &QLineEdit::textChanged, this, [this] { E_EditChange(); });
    connect(A_Edit, &QLineEdit::textChanged, this, [this] { A_EditChange(); });
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TKorrekturtabelleDlg::~TKorrekturtabelleDlg() = default;

void TKorrekturtabelleDlg::TranslateCaptions()
{
    setWindowTitle(Lang3Q("Korrekturtabelle", "Table of correction", "Table de correction"));
    Grid->setHorizontalHeaderLabels(
        {Lang3Q("Eingang", "Input", "Entrée"), Lang3Q("Ausgang", "Output", "Sortie")});
    GroupBox1->setTitle(
        Lang3Q("Korrekturwert", "Correction value", "Valeur de correction"));
    Label1->setText(Lang3Q("Eingang", "Input", "Entrée"));
    Label2->setText(Lang3Q("Ausgang", "Output", "Sortie"));
    ChangeBtn->setText(Lang3Q("<<< Ä&ndern", "<<< Cha&nge", "<<< Cha&nger"));
    AddBtn->setText(Lang3Q("<<< &Hinzufügen", "<<< &Add", "<<< &Ajouter"));
    DeleteBtn->setText(Lang3Q("&Löschen", "&Delete", "&Effacer"));
    DeleteAllBtn->setText(Lang3Q("All&es löschen", "C&lear", "En&lever"));
    ImportBtn->setText(QStringLiteral("&Import..."));
    Label3->setText(Lang3Q(
        "Ausgangswerte zwischen, unter und über den Eingangswerte werden linear interpoliert. "
        "Dazu sind mindestens zwei Wertepaare erforderlich.",
        "Output values between, below and above the input values are linear interpolated. "
        "Therefore at least two points are required.",
        "Les valeurs de sortie en dessous et au dessus des valeurs saisies seront linéairement "
        "interpolées. Aussi deux points sont au minimum requis."));
    cb_RuntimeEdit->setText(Translate(QStringLiteral("Zur Laufzeit einstellbar")));
    OKBtn->setText(QStringLiteral("&OK"));
    CancelBtn->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
}

int TKorrekturtabelleDlg::SelectedRow() const
{
    return Grid->currentRow() + 1;
}

void TKorrekturtabelleDlg::FormShow()
{
    RefreshGrid();
}

void TKorrekturtabelleDlg::RefreshGrid()
{
    // Changing the row count can move the current cell, which would call GridClick and overwrite
    // E_Edit before its text is used below.
    m_selecting = true;
    Grid->setRowCount(Werte.Count());
    for (int i = 0; i < Werte.Count(); ++i) {
        const TKorrekturwert& p = Werte.Point(i);
        // The grid owns the items and deletes the one it replaces, so nothing has to be freed
        // here.
        Grid->setItem(i, 0, new QTableWidgetItem(ValueToText(p.Input)));
        Grid->setItem(i, 1, new QTableWidgetItem(ValueToText(p.Output)));
    }
    m_selecting = false;
    // Looks the row up again by the text still in E_Edit, so a point just added is selected at its
    // sorted place. After a deletion it is the next larger input, or the last row. FindIndex
    // counts from 0, rows from 1.
    SelectRow(Werte.FindIndex(TextToValue(E_Edit->text())) + 1, false);
    E_Edit->selectAll();
    // Called directly because setText emits no signal when the text stays the same, while the
    // number of points may have changed.
    UpdateButtons();
}

void TKorrekturtabelleDlg::SelectRow(int row, bool fromEdit)
{
    // Also catches row 0, which results from FindIndex returning -1 for an empty list.
    if (row < 1 || row > Werte.Count())
        return;
    m_selecting = true;
    Grid->setCurrentCell(row - 1, 0);
    Grid->selectRow(row - 1);
    m_selecting = false;
    // The flag kept the signal handler from copying the point, so it is done here, unless the user
    // is typing in E_Edit and would lose the text.
    if (!fromEdit)
        GridClick();
}

void TKorrekturtabelleDlg::GridClick()
{
    const int index = SelectedRow() - 1;
    if (index < 0 || index >= Werte.Count())
        return;
    // Taken before the edits are written: the first setText triggers E_EditChange, which looks up
    // the row anew and may move the selection. That path passes fromEdit as true, so it does not
    // come back here.
    const TKorrekturwert p = Werte.Point(index);
    E_Edit->setText(ValueToText(p.Input));
    A_Edit->setText(ValueToText(p.Output));
}

void TKorrekturtabelleDlg::E_EditChange()
{
    // The selection follows the typing. With inputs 0 and 1, typing 0.5 selects the row of input
    // 1, which is then the point that the change button replaces.
    SelectRow(Werte.FindIndex(TextToValue(E_Edit->text())) + 1, true);
    UpdateButtons();
}

void TKorrekturtabelleDlg::A_EditChange()
{
    UpdateButtons();
}

void TKorrekturtabelleDlg::UpdateButtons()
{
    // Both delete buttons need a third point, in keeping with the minimum of two in DeletePoint.
    const bool spare = Werte.Count() > 2;
    DeleteBtn->setEnabled(spare);
    DeleteAllBtn->setEnabled(spare);
    const int index = SelectedRow() - 1;
    const Extended e = TextToValue(E_Edit->text());
    const Extended a = TextToValue(A_Edit->text());
    // With no row selected there is no point to change, but adding is still possible.
    if (index < 0 || index >= Werte.Count()) {
        AddBtn->setEnabled(true);
        ChangeBtn->setEnabled(false);
        return;
    }
    const TKorrekturwert& p = Werte.Point(index);
    // In a sorted list E_EditChange selects the point with the typed input if there is one, so
    // comparing with the selected row is enough to detect an input already in use.
    AddBtn->setEnabled(e != p.Input);
    ChangeBtn->setEnabled(e != p.Input || a != p.Output);
}

void TKorrekturtabelleDlg::SayDuplicateInput()
{
    MessageDlg(Lang3Q("Es gibt bereits einen Korrekturwert mit diesem Eingangswert.",
                      "There is already a correction value with this input value.",
                      "Il existe déjà une valeur de correction avec cette valeur d'entrée."),
               mtError, mbOK);
}

void TKorrekturtabelleDlg::ChangeBtnClick()
{
    // Two points of one input would leave the line between them undefined.
    if (!Werte.SetPoint(SelectedRow() - 1, TextToValue(E_Edit->text()),
                        TextToValue(A_Edit->text())))
        SayDuplicateInput();
    // Also runs after a refusal. The row already holding the typed input is then selected and its
    // output replaces the one typed.
    RefreshGrid();
}

void TKorrekturtabelleDlg::AddBtnClick()
{
    if (!Werte.AddPoint(TextToValue(E_Edit->text()), TextToValue(A_Edit->text())))
        SayDuplicateInput();
    RefreshGrid();
}

void TKorrekturtabelleDlg::DeleteBtnClick()
{
    // With no row selected the index is -1, which DeletePoint refuses.
    if (Werte.Count() > 2)
        Werte.DeletePoint(SelectedRow() - 1);
    RefreshGrid();
}

void TKorrekturtabelleDlg::DeleteAllBtnClick()
{
    const int answer =
        MessageDlg(Lang3Q("Liste mit Korrekturwerten komplett löschen?",
                          "Clear list of correction values?",
                          "Effacer la liste des valeurs de correction ?"),
                   mtConfirmation, mbYesNo);
    if (answer == mrYes)
        Werte.Reset();
    RefreshGrid();
}

void TKorrekturtabelleDlg::ImportBtnClick()
{
    if (ShowModal(*ImportDlg) != mrOk)
        return;
    const QStringList chosen = ImportDlg->selectedFiles();
    // The list is tested before its first entry is read, as constFirst requires a non-empty list.
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    ImportFile(chosen.constFirst());
}

bool TKorrekturtabelleDlg::ImportFile(const QString& fileName)
{
    // A table of far more points than anyone edits still stays below the limit.
    QByteArray bytes;
    // A failed read returns before the list is touched, so the points being edited are kept.
    if (QString error; !ReadWholeFile(fileName, 4 * 1024 * 1024, &bytes, &error)) {
        MessageDlg(error, mtError, mbOK);
        return false;
    }
    // Replaces the list rather than adding to it. An empty file gives no lines, and ImportLines
    // then ends with the default table. The block itself changes only once the dialog is closed
    // with OK.
    Werte.ImportLines(SplitLines(bytes));
    RefreshGrid();
    return true;
}

bool TKorrekturtabelleDlg::event(QEvent* e)
{
    // Help requests end here; every other event must go on to QDialog, or the dialog would stop
    // reacting to keys, layout changes and closing.
    if (IsHelpRequest(e)) {
        ShowHelp(HelpContext);
        return true;
    }
    return QDialog::event(e);
}
