/*
 * Shows rows of text in a grid and gives them out as a text file, clipboard text or web page
 * lines. The cells live in a list model; the element reaches them through Cell and SetCell, where
 * row 0 is the heading and data starts at row 1, while the model counts data rows from 0. The
 * channel columns come first, followed by one for the time and one for the date. Menu and hotkeys
 * end in the same few methods, and BuildLines makes the text for each way out. Clearings lets a
 * save notice that the table was emptied meanwhile.
 */
#include "frontpanel/elements/recorders/Tabelle.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/recorders/ChosenContent.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Context.h"
#include "platform/Colors.h"
#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QAbstractTableModel>
#include <QTableView>

#include <deque>

#include <algorithm>

namespace {

constexpr int kTableHotkeyCount = 10;
// Tags of the popup menu's actions, which Command receives; the hotkey actions have a numbering of
// their own.
enum : int { cmTableExport = 1, cmTableCopy = 2, cmTableExcel = 3, cmTableWord = 4, cmTableNotepad = 5 };

QString TimeHeading()
{
    return Lang3Q("Zeit", "Time", "Heure");
}

QString DateHeading()
{
    return Lang3Q("Datum", "Date", "Date");
}

} // namespace

// The rows of the table: the heading row and the data rows, every row as wide as the table.
class TTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    QStringList Headings;
    // A deque, so appending a row at the end or removing the first one moves no other row.
    std::deque<QStringList> Rows;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and cells have no children; Qt expects 0 there from a flat
        // table.
        return parent.isValid() ? 0 : int(Rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(Headings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return Rows[size_t(index.row())].value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return QVariant();
        return Headings.value(section);
    }
    // Columns come and go at the right edge, so the texts of the remaining ones stay. Headings and
    // all rows change together between the begin and end calls, which keeps each row as wide as
    // the headings.
    void SetColumns(int count)
    {
        const int old = int(Headings.size());
        if (count == old)
            return;
        if (count > old) {
            // Qt wants the first and last new index, both inclusive: growing from 3 to 5 columns
            // announces 3 to 4.
            beginInsertColumns(QModelIndex(), old, count - 1);
            while (Headings.size() < count)
                Headings << QString();
            for (QStringList& row : Rows)
                while (row.size() < count)
                    row << QString();
            endInsertColumns();
        } else {
            // Likewise inclusive: shrinking from 5 to 3 columns announces 3 to 4 as removed.
            beginRemoveColumns(QModelIndex(), count, old - 1);
            Headings = Headings.mid(0, count);
            for (QStringList& row : Rows)
                row = row.mid(0, count);
            endRemoveColumns();
        }
    }
    // Takes the column unchecked; TTabelle::SetCell passes only columns that exist. The signal
    // makes the header repaint.
    void SetHeading(int column, const QString& text)
    {
        Headings[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    // Row counts from 0 without the heading, and neither index is checked here; TTabelle::SetCell
    // has done both.
    void SetCell(int row, int column, const QString& text)
    {
        Rows[size_t(row)][column] = text;
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
    void Append()
    {
        const int n = int(Rows.size());
        // The new row's index equals the old row count, and one row is both first and last of the
        // range.
        beginInsertRows(QModelIndex(), n, n);
        Rows.push_back(QStringList(Headings.size(), QString()));
        endInsertRows();
    }
    // rows empty rows as wide as the table, and nothing else.
    bool IsCleared(int rows) const
    {
        if (Rows.size() != size_t(rows))
            return false;
        for (const QStringList& row : Rows) {
            if (row.size() != Headings.size())
                return false;
            for (const QString& cell : row)
                if (!cell.isEmpty())
                    return false;
        }
        return true;
    }
    // Row must exist and counts from 0; TTabelle::DeleteRow checks it and takes the heading off.
    void Remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        Rows.erase(Rows.begin() + row);
        endRemoveRows();
    }
    // Whether something was cleared.
    bool Reset(int rows)
    {
        // A table held in reset is cleared in every step: nothing to do when it is already.
        if (IsCleared(rows))
            return false;
        // A model reset also drops the selection in the view, another reason to skip it when
        // nothing would change. The new rows take their width from Headings.
        beginResetModel();
        Rows.assign(size_t(rows), QStringList(Headings.size(), QString()));
        endResetModel();
        return true;
    }
};

// Builds the model, then the grid on it, before the calls that need them: ApplyGridFont and
// SetHintergrundFarbe work on Grid, SetKanal and ClearRows on the model. SetKanal comes before
// ClearRows, so the first empty row is made at its final width.
TTabelle::TTabelle(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 2;
    for (TFormat& f : Formats) {
        f.Options = TFormatOptions{TFormatOption::Fixed};
        f.Digits = 4;
        f.Decimals = 2;
    }
    // Model, grid and popup are children of this widget, so Qt deletes them with it and the
    // destructor has nothing to do.
    m_model = new TTableModel(this);
    m_model->SetColumns(2);
    Grid = new QTableView(this);
    Grid->setModel(m_model);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setFrameShape(QFrame::NoFrame);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    ApplyGridFont(font);
    connect(Grid, &QTableView::doubleClicked, this, [this](const QModelIndex&) { DblClickEdit(); });
    Popup = new QMenu(this);
    auto add = [this](QMenu* menu, int tag, const QString& caption) {
        // The lambda copies the tag, because add has returned long before an entry is clicked.
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, tag] { Command(tag); });
    };
    add(Popup, cmTableExport, Lang3Q("Exportieren", "Export", "Exporter"));
    add(Popup, cmTableCopy, Lang3Q("Kopieren", "Copy", "Copier"));
    QMenu* create = Popup->addMenu(Translate(QStringLiteral("Erzeugen")) + QStringLiteral("..."));
    add(create, cmTableExcel, QStringLiteral("Excel"));
    add(create, cmTableWord, QStringLiteral("Word"));
    add(create, cmTableNotepad, QStringLiteral("Notepad"));
    resize(192, 160);
    BackgroundFromPanel = false;
    TTabelle::SetHintergrundFarbe(0xFFFFFF);
    SetKanal(1);
    ClearRows();
    Hint = Lang3Q("Tabelle", "Table", "Table");
    AddActionHotkeys(*this, kTableHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
}

TTabelle::~TTabelle() = default;

void TTabelle::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    // Leaves 16 pixels free above the grid and a small margin at the sides: an element of 192 x
    // 160 gets a grid of 189 x 143. The size never falls below 1, however small the element.
    if (Grid)
        Grid->setGeometry(1, 16, std::max(1, width() - 3), std::max(1, height() - 17));
}

// Each font change has to come through here, because the row height is derived from the font: a
// font 14 pixels high gives rows of 18.
void TTabelle::ApplyGridFont(const QFont& font)
{
    Grid->setFont(font);
    Grid->horizontalHeader()->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 4;
    // The vertical header is hidden but still sets the height of the rows. Its minimum is brought
    // down to 8, or to the row height if that is less, so small fonts can have low rows.
    Grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    Grid->verticalHeader()->setMinimumSectionSize(std::min(rowHeight, 8));
}

// The header gets its colour from this style sheet, so a new HeadingColor shows only after this
// call.
void TTabelle::ApplyHeadingColor()
{
    const QColor c = TColorToQColor(HeadingColor);
    Grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid gray; }").arg(c.name()));
}

// Counts the heading as row 0, so a cleared table with its one empty row gives 2, and the data
// rows run from 1 to RowCount() - 1.
int TTabelle::RowCount() const
{
    return int(m_model->Rows.size()) + 1;
}

// A position outside the table gives an empty string, so callers need no check of their own. Row 3
// is read from Rows[2], as the heading is kept apart.
QString TTabelle::Cell(int column, int row) const
{
    if (column < 0 || column >= m_model->Headings.size())
        return QString();
    if (row == 0)
        return m_model->Headings.at(column);
    if (row < 1 || row > int(m_model->Rows.size()))
        return QString();
    return m_model->Rows[size_t(row - 1)].value(column);
}

// Uses the numbering of Cell and ignores a position outside the table; SetKanal can therefore
// write to its old column without asking whether it exists.
void TTabelle::SetCell(int column, int row, const QString& text)
{
    if (column < 0 || column >= m_model->Headings.size())
        return;
    if (row == 0)
        m_model->SetHeading(column, text);
    else if (row >= 1 && row <= int(m_model->Rows.size()))
        m_model->SetCell(row - 1, column, text);
}

void TTabelle::AppendRow()
{
    m_model->Append();
}

// Row 0, the heading, cannot be deleted, and a row that does not exist is ignored. Unlike
// ClearRows this may leave no data row at all, and it does not count as a clearing.
void TTabelle::DeleteRow(int row)
{
    if (row >= 1 && row <= int(m_model->Rows.size()))
        m_model->Remove(row - 1);
}

void TTabelle::ShowLastRow()
{
    // Without rows the index would be -1, which names no row.
    if (!m_model->Rows.empty() && !Grid->isHidden())
        Grid->scrollTo(m_model->index(int(m_model->Rows.size()) - 1, 0), QAbstractItemView::PositionAtBottom);
}

// Sets the number of channels, limited to 1 to 64, and makes the table two columns wider than
// that. With 3 channels, columns 0 to 2 hold the channels, 3 the time and 4 the date.
void TTabelle::SetKanal(int16_t channels)
{
    channels = int16_t(std::clamp<int>(channels, 1, 64));
    // Has to run while Kanal still holds the old number: it empties the old time heading, whose
    // column may now belong to a channel.
    SetCell(Kanal, 0, QString());
    Kanal = channels;
    m_model->SetColumns(Kanal + 2);
    SetCell(Kanal, 0, TimeHeading());
    SetCell(Kanal + 1, 0, DateHeading());
}

// Leaves one empty row instead of none. The count rises only when Reset changed something, so a
// table held in reset does not raise it at every step.
void TTabelle::ClearRows()
{
    if (m_model->Reset(1))
        ++Clearings;
}

// One line for the headings, then one for each data row, with the channels first, then time and
// date. A cleared table still gives its empty row as a line of separators.
QStringList TTabelle::BuildLines(QChar separator) const
{
    QStringList lines;
    QString head;
    for (int c = 0; c < Kanal; ++c)
        head += Cell(c, 0) + separator;
    // Time and date headings are taken in the language set now, not from the cells, which keep the
    // one that was set when SetKanal ran.
    head += TimeHeading() + separator + DateHeading();
    lines << head;
    const QChar decimal = LocaleDecimalSeparator();
    for (int r = 1; r < RowCount(); ++r) {
        QString line;
        for (int c = 0; c < Kanal; ++c)
            line += Cell(c, r) + separator;
        line += Cell(Kanal, r) + separator;
        // Done before the date is added, so the date keeps its points. With a decimal comma 1.50
        // becomes 1,50; points in the time cell change too.
        if (decimal != u'.')
            line.replace(u'.', decimal);
        line += Cell(Kanal + 1, r);
        lines << line;
    }
    return lines;
}

// Writes the lines in code page 1252, each ended by CR LF. The semicolon keeps the cells apart
// even when the numbers have a decimal comma. The bytes are gathered first and written in one
// call, whose result is returned.
bool TTabelle::ExportText(const QString& fileName, QString* error)
{
    QByteArray bytes;
    for (const QString& line : BuildLines(u';')) {
        bytes += ToCp1252(line);
        bytes += "\r\n";
    }
    // Chosen in a save dialog just now: through no link others may have turned elsewhere.
    return WriteWholeFile(fileName, bytes, error, TLinkPolicy::FollowFixed);
}

void TTabelle::CopyToClipboard()
{
    QString text;
    // Tabs, because spreadsheets put each tab-separated text into a cell of its own when it is
    // pasted.
    for (const QString& line : BuildLines(u'\t'))
        text += line + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

// Carries out a menu entry by its tag; an unknown tag does nothing.
void TTabelle::Command(int tag)
{
    switch (tag) {
    case cmTableExport: {
        // Rows added while the file is chosen are written with the others; a table cleared
        // meanwhile only when the person agrees.
        const TChosenContent chosen(
            [this] { return Clearings; }, nullptr,
            {QString(),
             Lang3Q("Die Tabelle wurde geleert, während die Datei gewählt wurde.\n"
                    "Die jetzt gezeigte Tabelle als „%1“ speichern?",
                    "The table was cleared while the file was being chosen.\n"
                    "Save the table shown now as \"%1\"?",
                    "Le tableau a été vidé pendant le choix du fichier.\n"
                    "Enregistrer le tableau affiché maintenant sous «\u00a0%1\u00a0»\u00a0?"),
             Lang3Q("„%1“ wurde nicht gespeichert: die Tabelle wurde wieder geleert, während die "
                    "Frage offen war.",
                    "\"%1\" was not saved: the table was cleared again while the question was "
                    "open.",
                    "« %1 » n'a pas été enregistré : le tableau a de nouveau été vidé pendant que "
                    "la question était ouverte.")});
        // Opened after chosen is built, so a clearing made while the dialog is open raises
        // Clearings after that point.
        const QString file = AskRecorderFile(
            this, true, Lang3Q("Textdateien (*.txt)", "Text files (*.txt)", "Fichier texte (*.txt)"),
            QStringLiteral("TXT"));
        // A cancelled dialog gives an empty name; testing it first means nobody is asked about a
        // file that was not chosen.
        if (file.isEmpty() || !chosen.MayActOn(file))
            break;
        QString error;
        // The lines are built only now, which is why rows added during the dialog are in the file.
        if (!ExportText(file, &error))
            MessageDlg(error, mtError, mbOK);
        break;
    }
    // The office programs and the text editor the table once handed its rows to do not
    // exist here; the rows go to the clipboard, from where any program takes them.
    case cmTableCopy:
    case cmTableExcel:
    case cmTableWord:
    case cmTableNotepad: CopyToClipboard(); break;
    default: break;
    }
}

void TTabelle::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once; the chosen entry arrives later through Command.
    if (ElementEnabled())
        Popup->popup(event->globalPos());
}

// The action numbers are positions in the list of EditProperties: 1 adds, 2 resets, 3 copies.
// Actions 4 to 6 act on release instead, in HotkeyReleased.
void TTabelle::HotkeyPressed(int32_t action)
{
    switch (action) {
    case 1:
        // OnAdd may be unset; the key then does nothing.
        if (OnAdd)
            OnAdd();
        break;
    case 2: ClearRows(); break;
    case 3: CopyToClipboard(); break;
    default: break;
    }
}

void TTabelle::HotkeyReleased(int32_t action)
{
    if (action >= 4 && action <= 6)
        CopyToClipboard();
}

void TTabelle::SetHintergrundFarbe(int32_t color)
{
    // The cells are painted with the palette's Base colour, so it is set here besides the
    // element's own background. Grid must exist by now.
    QPalette pal = Grid->palette();
    pal.setColor(QPalette::Base, TColorToQColor(color));
    Grid->setPalette(pal);
    TFP_Element::SetHintergrundFarbe(color);
}

// ReadElementData reads the fields back in exactly this order, so both have to change together.
// The channel count goes before the headings, formats and widths, because the reader needs it to
// know how many follow.
void TTabelle::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteExtent(writer, height());
    writer.WriteRawInt32(QColorToTColor(Grid->palette().color(QPalette::Text)));
    writer.WriteRawInt32(QColorToTColor(Grid->palette().color(QPalette::Base)));
    writer.WriteRawInt16(Kanal);
    for (int c = 0; c < Kanal; ++c)
        writer.WriteString(Cell(c, 0));
    for (int c = 0; c < Kanal; ++c)
        Formats[size_t(c)].WriteData(writer);
    for (int c = 0; c < Kanal + 2; ++c)
        writer.WriteInteger(Grid->columnWidth(c));
    writer.WriteString(Grid->font().family());
    writer.WriteInteger(FontHeightOf(Grid->font()));
    writer.WriteInteger(HeadingColor);
    writer.WriteString(WordTemplate);
    writer.WriteString(ExcelTemplate);
}

void TTabelle::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int h = reader.ReadRawInt16();
    // A stored height below 20 is raised to 20; the width stays as the base class left it.
    resize(width(), std::max(h, 20));
    const int32_t fontColor = reader.ReadRawInt32();
    const int32_t gridColor = reader.ReadRawInt32();
    QPalette pal = Grid->palette();
    // A negative colour leaves the one the grid has; the same holds for the background below.
    if (fontColor >= 0)
        pal.setColor(QPalette::Text, TColorToQColor(fontColor));
    if (gridColor >= 0)
        pal.setColor(QPalette::Base, TColorToQColor(gridColor));
    Grid->setPalette(pal);
    // Comes before the headings, since it sets the columns they go into and would otherwise empty
    // one of them again.
    SetKanal(reader.ReadRawInt16());
    // Data older than kSwitchButtons holds 4 headings whatever the channel count, and all 4 must
    // be read to reach the next field.
    const int headings = version < FormatVersion::kSwitchButtons ? 4 : Kanal;
    for (int c = 0; c < headings; ++c) {
        const QString text = version >= FormatVersion::kPrintSettings ? reader.ReadString() : reader.ReadRawShortString(4);
        // With 2 channels, headings 2 and 3 of such older data would otherwise overwrite those of
        // the time and date columns.
        if (c < Kanal)
            SetCell(c, 0, text);
    }
    // Older data ends with the headings, so formats, widths, font, heading colour and templates
    // keep their present values.
    if (version >= FormatVersion::kPrintSettings) {
        for (int c = 0; c < Kanal; ++c)
            Formats[size_t(c)].ReadData(reader);
        // Two more than the channels, for the time and date columns. A width outside 0 to 2000 is
        // brought to the nearer limit.
        for (int c = 0; c < Kanal + 2; ++c)
            Grid->setColumnWidth(c, std::clamp(reader.ReadInteger(), 0, 2000));
        QFont font = Grid->font();
        font.setFamily(reader.ReadString());
        SetFontHeight(font, reader.ReadInteger());
        ApplyGridFont(font);
        HeadingColor = reader.ReadInteger();
        ApplyHeadingColor();
        WordTemplate = reader.ReadString();
        ExcelTemplate = reader.ReadString();
    }
}

// Colours, headings, widths and font are edited in local copies and applied after the dialog; the
// formats and templates are handed to the sheet as the members themselves.
int TTabelle::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18060);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    int32_t text = QColorToTColor(Grid->palette().color(QPalette::Text));
    int32_t background = HintergrundFarbe;
    int32_t heading = HeadingColor;
    sheet.AddCaptionProp(Tr("Farbe"));
    sheet.AddColorProp(Tr("Text"), text);
    sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddColorProp(Tr("Titel"), heading);
    // Sized before the rows are added and not changed afterwards, because the sheet edits the
    // elements in place and growing the vector would move them.
    std::vector<QString> headings(static_cast<size_t>(Kanal));
    std::vector<int32_t> widths(static_cast<size_t>(Kanal));
    sheet.AddCaptionProp(Tr("Überschrift"));
    for (int c = 0; c < Kanal; ++c) {
        headings[size_t(c)] = Cell(c, 0);
        sheet.AddEditProp(Tr("Spalte") + QStringLiteral(" %1").arg(c + 1), headings[size_t(c)], 0, 140);
    }
    sheet.AddCaptionProp(Tr("Breite"));
    for (int c = 0; c < Kanal; ++c) {
        widths[size_t(c)] = Grid->columnWidth(c);
        sheet.AddSpinProp(Tr("Spalte") + QStringLiteral(" %1").arg(c + 1), widths[size_t(c)], 10, 400, 64);
    }
    sheet.AddCaptionProp(Tr("Format"));
    for (int c = 0; c < Kanal; ++c)
        sheet.AddFormatProp(Tr("Spalte") + QStringLiteral(" %1").arg(c + 1), Formats[size_t(c)]);
    QFont font = Grid->font();
    sheet.AddCaptionProp(Tr("Schriftart"));
    sheet.AddFontNameProp(Tr("Schriftart"), font);
    sheet.AddCaptionProp(Tr("Vorlagen"));
    sheet.AddFileProp(QStringLiteral("MS-Word"), WordTemplate, 0, 180, QStringLiteral("*.DOT"), QStringLiteral("DOT"));
    sheet.AddFileProp(QStringLiteral("MS-Excel"), ExcelTemplate, 0, 180, QStringLiteral("*.XLT"), QStringLiteral("XLT"));
    // The position in this list is the action number the hotkey handlers receive, so a new entry
    // belongs at the end.
    const QStringList actions{QStringLiteral(" ---"), QStringLiteral("= ADD"), QStringLiteral("= RST"),
                              QStringLiteral("= CPY"), QStringLiteral("= XLS"), QStringLiteral("= DOC"),
                              QStringLiteral("= TXT")};
    AddHotkeyRows(*this, sheet, actions);
    AddOptionRows(*this, sheet, nullptr, 140);
    const int result = dlg.Execute();
    if (result == 1) {
        QPalette pal = Grid->palette();
        pal.setColor(QPalette::Text, TColorToQColor(text));
        Grid->setPalette(pal);
        // Sets the Base colour in the grid's palette itself, so only the text colour is set above.
        SetHintergrundFarbe(background);
        HeadingColor = heading;
        ApplyHeadingColor();
    }
    ApplyGridFont(font);
    for (int c = 0; c < Kanal; ++c) {
        SetCell(c, 0, headings[size_t(c)]);
        Grid->setColumnWidth(c, widths[size_t(c)]);
    }
    return result;
}

void TTabelle::WriteWebElement(QStringList& lines)
{
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR></BR>") << QStringLiteral("<PRE>");
    // Takes a copy of each line, because it is changed before it is written.
    for (QString line : BuildLines(u'\t')) {
        line.replace(u'\t', u';');
        // Removes every space, also those inside headings and cells: "Channel 1" becomes
        // "Channel1".
        line.remove(u' ');
        // The text is converted before the tag is added, so that the tag itself stays markup.
        lines << HtmlText(line) + QStringLiteral("</BR>");
    }
    lines << QStringLiteral("</PRE>");
}
