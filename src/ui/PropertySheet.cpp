// The sheet itself: adding rows, stacking and fitting them, folding groups, and the
// hosting dialog's write-back and clean-up.

#include "ui/PropertySheet.h"

#include "platform/Colors.h"
#include "platform/Types.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/OwnerDrawButton.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Adders create an editor widget under m_content and pair it with a binder that keeps the address
// of the caller's variable, then load the value and stack the row at TotalHeight. FillRows later
// completes the lists and takes a snapshot through RowValue; WriteBack compares against it, so
// FillRows has to run first for untouched rows to be recognised. m_rows owns the binders, while
// the editors are children of m_content that ClearFrom deletes by hand. Row visibility,
// TotalHeight and the content size belong together: after a change of visibility ArrangeRows has
// to restack.
constexpr int kCaptionRowHeight = 16;

// The editor's type decides, not the binder's. A binder without an editor gives false, because a
// dynamic_cast of nullptr is nullptr.
bool IsCaptionRow(const TProp& binder)
{
    return dynamic_cast<const TCaptionPropEditor*>(binder.Editor) != nullptr;
}

} // namespace

TPropScrollbox::TPropScrollbox(QWidget* parent)
    : TScrollBoxEx(parent)
{
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("PropContent"));
    m_content->resize(0, 0);
    setWidget(m_content);
    // The content keeps the size UpdateContentSize gives it; a resizable widget would be stretched
    // or squeezed to the viewport instead.
    setWidgetResizable(false);
}

TPropScrollbox::~TPropScrollbox()
{
    // The content and the scroll bar that Clear uses still exist here, since the base class is
    // destroyed only after this body.
    Clear();
}

// --- Adding rows -----------------------------------------------------------------------------

template <class TBinder>
TBinder* TPropScrollbox::NewRow(const QString& caption, TPropEditor* row)
{
    auto binder = std::make_unique<TBinder>();
    binder->Caption = caption;
    binder->Editor = row;
    row->NameLabel->setText(caption);
    row->NameLabel->adjustSize();
    // The row is placed at the current TotalHeight, which moves on only in EndRow. A NewRow
    // without its EndRow would leave the next row on top of this one.
    row->SetBounds(0, TotalHeight, width(), TPropEditor::kRowHeight);
    row->ChangeBtn->hide();
    TBinder* result = binder.get();
    // Growing the vector moves the unique_ptr, not the binder, so the raw pointer returned here
    // and captured by the click handlers stays valid until ClearFrom.
    m_rows.push_back(std::move(binder));
    return result;
}

void TPropScrollbox::EndRow(TPropEditor* row)
{
    // The height is read at the end so that an adder may change it after NewRow. A memo of Height
    // 60 makes its row 65 high, and the next row starts 65 lower.
    TotalHeight += row->height();
    // Qt leaves a child hidden when it is added to a parent already on screen. Before that, the
    // row appears together with its parent.
    if (m_content->isVisible())
        row->show();
    UpdateContentSize();
}

// One action serves the button, the value area and the extra control. An extra that is neither a
// button nor a TClickLabel gets no handler.
void TPropScrollbox::WireChange(TProp* binder, QWidget* extra)
{
    TPropEditor* row = binder->Editor;
    auto action = [binder]() { binder->ChangeBtnClick(); };
    // The button is also the context object, so the connection ends with the row. The captured
    // binder must live at least as long, which the order in ClearFrom ensures.
    QObject::connect(row->ChangeBtn, &QPushButton::clicked, row->ChangeBtn, action);
    row->PropPanel->OnClick = action;
    if (auto* button = qobject_cast<QAbstractButton*>(extra))
        QObject::connect(button, &QAbstractButton::clicked, button, action);
    else if (auto* label = dynamic_cast<TClickLabel*>(extra))
        label->OnClick = action;
}

void TPropScrollbox::AddColorProp(const QString& caption, int32_t& Color)
{
    auto* row = new TColorPropEditor(m_content);
    auto* b = NewRow<TColorProp>(caption, row);
    b->Target = &Color;
    b->RowValue = [row] { return QVariant(row->ColorBtn->Color()); };
    row->ColorBtn->SetColor(Color);
    row->ColorBtn->setEnabled(true);
    // The "..." button stays hidden in this row, so the action is reached through the value area
    // or the colour button.
    WireChange(b, row->ColorBtn);
    EndRow(row);
}

TFontNamePropEditor* TPropScrollbox::AddFontNameProp(const QString& caption, QFont& Font)
{
    auto* row = new TFontNamePropEditor(m_content);
    auto* b = NewRow<TFontNameProp>(caption, row);
    b->Target = &Font;
    b->RowValue = [row] { return QVariant(QVariantList{row->FontName(), row->FontSize()}); };
    // Name and size are not loaded here. FillRows has the row fill its lists, and the row keeps
    // the address of Font for that.
    row->EditedFont = &Font;
    EndRow(row);
    return row;
}

TFontStylePropEditor* TPropScrollbox::AddFontStyleProp(const QString& caption, QFont& Font)
{
    auto* row = new TFontStylePropEditor(m_content);
    auto* b = NewRow<TFontStyleProp>(caption, row);
    b->Target = &Font;
    b->RowValue = [row] {
        return QVariant(QVariantList{row->BoldBtn->isChecked(), row->ItalicBtn->isChecked(),
                                     row->UnderBtn->isChecked(), row->StrikeBtn->isChecked()});
    };
    row->EditedFont = &Font;
    row->BoldBtn->setChecked(Font.bold());
    row->ItalicBtn->setChecked(Font.italic());
    row->UnderBtn->setChecked(Font.underline());
    row->StrikeBtn->setChecked(Font.strikeOut());
    EndRow(row);
    return row;
}

void TPropScrollbox::AddHotkeyProp(const QString& caption, THotkey& Hotkey,
                                   const QStringList* ActionNames)
{
    auto* row = new THotkeyPropEditor(m_content);
    auto* b = NewRow<THotkeyProp>(caption, row);
    b->Target = &Hotkey;
    // All five controls form one value, so a change to any of them writes the whole row back.
    b->RowValue = [row] {
        return QVariant(QVariantList{row->KeyCombo->currentIndex(), row->ActionCombo->currentIndex(),
                                     row->CtrlBtn->isChecked(), row->AltBtn->isChecked(),
                                     row->ShiftBtn->isChecked()});
    };
    row->EditedHotkey = &Hotkey;
    // No list and an empty list differ: both leave ActionNames empty, but only nullptr clears this
    // flag and hides the action combo.
    row->HasActionNames = ActionNames != nullptr;
    if (ActionNames)
        row->ActionNames = *ActionNames;
    // Only the modifiers are loaded here, each from its own bit of ShiftState; the key and action
    // lists wait for FillRows.
    row->CtrlBtn->setChecked(Hotkey.ShiftState & hsCtrl);
    row->AltBtn->setChecked(Hotkey.ShiftState & hsAlt);
    row->ShiftBtn->setChecked(Hotkey.ShiftState & hsShift);
    row->ActionCombo->setVisible(ActionNames != nullptr);
    EndRow(row);
}

TComboPropEditor* TPropScrollbox::AddComboProp(const QString& caption, int32_t& ItemIndex,
                                               const QStringList& Items, int Width)
{
    auto* row = new TComboPropEditor(m_content);
    auto* b = NewRow<TComboProp>(caption, row);
    b->Target = &ItemIndex;
    // The index alone is compared. If the list is given anew and the selection moves, the row
    // counts as changed; new texts at the same index do not.
    b->RowValue = [row] { return QVariant(row->Combo->currentIndex()); };
    row->Combo->addItems(Items);
    row->Combo->setCurrentIndex(ItemIndex); // out of range: no selection
    FitComboToEntries(*row->Combo, Width);
    EndRow(row);
    return row;
}

void TPropScrollbox::AddImageComboProp(const QString& caption, int32_t& ItemIndex,
                                       const QStringList& Items, int Width,
                                       const QList<QPixmap>& Images)
{
    auto* row = new TImageComboPropEditor(m_content);
    auto* b = NewRow<TImageComboProp>(caption, row);
    b->Target = &ItemIndex;
    b->RowValue = [row] { return QVariant(row->Combo->currentIndex()); };
    row->SetImages(Images);
    if (!Images.isEmpty()) {
        const QSize size = Images.constFirst().size();
        // The first picture sets the size for the whole list: 16 pixels high gives a row of 24 and
        // a combo of 22. Without pictures the row keeps its standard height.
        row->SetHeight(size.height() + 8);
        row->Combo->setGeometry(row->Combo->x(), row->Combo->y(), Width, size.height() + 6);
    } else {
        row->Combo->resize(Width, row->Combo->height());
    }
    row->Combo->addItems(Items);
    row->Combo->setCurrentIndex(ItemIndex);
    EndRow(row);
}

void TPropScrollbox::AddEditComboProp(const QString& caption, QString& Text,
                                      const QStringList& Items, int Width)
{
    auto* row = new TEditComboPropEditor(m_content);
    auto* b = NewRow<TEditComboProp>(caption, row);
    b->Target = &Text;
    b->RowValue = [row] { return QVariant(row->Combo->currentText()); };
    row->Combo->addItems(Items);
    row->Combo->setCurrentIndex(row->Combo->findText(Text, Qt::MatchExactly));
    // A text missing from Items makes findText return -1 and selects nothing, so the text is put
    // into the edit separately. The row is compared by this text, not by the index.
    row->Combo->setEditText(Text);
    row->Combo->resize(Width, row->Combo->height());
    EndRow(row);
}

void TPropScrollbox::AddCaptionProp(const QString& caption)
{
    auto* row = new TCaptionPropEditor(m_content);
    // NewRow is bypassed, and with Caption empty the band adds nothing to the width in
    // FitNameColumn. Without RowValue or a target, its write-back does nothing.
    auto binder = std::make_unique<TCaptionProp>(); // its Caption stays empty
    binder->Editor = row;
    row->NameLabel->setText(caption);

    TSheetPanel* panel = row->PropPanel;
    panel->SetCaption(caption);
    QFont f = panel->font();
    f.setBold(true);
    panel->setFont(f);
    panel->SetColor(clBtnShadow);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::WindowText, QColor(255, 255, 255));
    panel->setPalette(pal);
    // The panel itself identifies the band, so the handler needs no row index that could go stale.
    panel->OnClick = [this, panel]() { ToggleGroup(panel); };

    row->NamePanel->hide();
    row->ChangeBtn->hide();
    row->SetBounds(0, TotalHeight, width(), kCaptionRowHeight);
    m_rows.push_back(std::move(binder));
    EndRow(row);
}

void TPropScrollbox::AddEditProp(const QString& caption, QString& Text, int MaxLength, int Width)
{
    auto* row = new TEditPropEditor(m_content);
    auto* b = NewRow<TEditProp>(caption, row);
    b->Target = &Text;
    b->RowValue = [row] { return QVariant(row->Edit->text()); };
    row->Edit->resize(Width, row->Edit->height());
    row->Edit->setText(Text);
    SetEditLimit(row->Edit, MaxLength);
    // NewRow hid the link button; this call lets the loaded text decide whether it shows.
    row->EditChange();
    EndRow(row);
}

void TPropScrollbox::AddMemoProp(const QString& caption, QStringList& Lines, int Width, int Height)
{
    auto* row = new TMemoPropEditor(m_content);
    auto* b = NewRow<TMemoProp>(caption, row);
    b->Target = &Lines;
    // The box is compared as a list of lines, so the snapshot has the same form as the bound
    // variable.
    b->RowValue = [row] { return QVariant(row->Lines()); };
    row->SetLines(Lines);
    row->Memo->setGeometry(4, 1, Width, Height);
    // The box starts at y 1, so the extra 5 pixels leave room above and below it.
    row->SetHeight(Height + 5);
    EndRow(row);
}

void TPropScrollbox::AddCheckProp(const QString& caption, bool& Checked)
{
    auto* row = new TCheckPropEditor(m_content);
    auto* b = NewRow<TCheckProp>(caption, row);
    b->Target = &Checked;
    b->RowValue = [row] { return QVariant(row->Check->isChecked()); };
    row->Check->setChecked(Checked);
    EndRow(row);
}

void TPropScrollbox::AddFileProp(const QString& caption, QString& FileName, int MaxLength, int Width,
                                 const QString& Filter, const QString& DefaultExt)
{
    auto* row = new TFilePropEditor(m_content);
    auto* b = NewRow<TFileProp>(caption, row);
    b->Target = &FileName;
    b->RowValue = [row] { return QVariant(row->FileEdit->Text()); };
    row->FileEdit->SetFilter(Filter, DefaultExt);
    row->FileEdit->SetText(FileName);
    row->FileEdit->resize(Width, row->FileEdit->height());
    // FillRows takes its snapshot after the limit is in force. Should the edit show a shortened
    // name, that is no change by the person, and FileName keeps its full text.
    row->FileEdit->SetMaxLength(MaxLength);
    EndRow(row);
}

void TPropScrollbox::AddSaveFileProp(const QString& caption, QString& FileName, int MaxLength,
                                     int Width, const QString& Filter, const QString& DefaultExt)
{
    auto* row = new TSaveFilePropEditor(m_content);
    // TSaveFileProp inherits its write-back from TFileProp; only the editor class makes this row
    // differ from AddFileProp's.
    auto* b = NewRow<TSaveFileProp>(caption, row);
    b->Target = &FileName;
    b->RowValue = [row] { return QVariant(row->FileEdit->Text()); };
    row->FileEdit->SetFilter(Filter, DefaultExt);
    row->FileEdit->SetText(FileName);
    row->FileEdit->resize(Width, row->FileEdit->height());
    row->FileEdit->SetMaxLength(MaxLength);
    EndRow(row);
}

void TPropScrollbox::AddSpinProp(const QString& caption, int32_t& Value, int Min, int Max, int Width)
{
    auto* row = new TSpinPropEditor(m_content);
    auto* b = NewRow<TSpinProp>(caption, row);
    b->Target = &Value;
    b->RowValue = [row] { return QVariant(row->Spin->Value()); };
    row->Spin->SetMaxValue(Max);
    row->Spin->SetMinValue(Min);
    row->Spin->resize(Width, row->Spin->height());
    // The value follows the limits so that it meets this row's range. With 1 to 10 and a Value of
    // 12, the snapshot holds what the spin shows, and the 12 survives unless the person changes
    // the row.
    row->Spin->SetValue(Value);
    EndRow(row);
}

QComboBox* TPropScrollbox::LastCombo() const
{
    // Image and free-text combo rows derive from TComboPropEditor, so their combos are returned
    // too.
    auto* editor = m_rows.empty() ? nullptr : dynamic_cast<TComboPropEditor*>(m_rows.back()->Editor);
    return editor ? editor->Combo : nullptr;
}

TWLXSpinEdit* TPropScrollbox::LastSpin() const
{
    auto* editor = m_rows.empty() ? nullptr : dynamic_cast<TSpinPropEditor*>(m_rows.back()->Editor);
    return editor ? editor->Spin : nullptr;
}

void TPropScrollbox::AddRangeProp(const QString& caption, QString& MinText, QString& MaxText, int)
{
    auto* row = new TRangePropEditor(m_content);
    auto* b = NewRow<TRangeProp>(caption, row);
    b->Target = &MinText;
    b->Target2 = &MaxText;
    // Both texts are one value: editing either one triggers the write-back of the row.
    b->RowValue = [row] { return QVariant(QStringList{row->MinEdit->text(), row->MaxEdit->text()}); };
    row->MinEdit->setText(MinText);
    row->MaxEdit->setText(MaxText);
    EndRow(row);
}

void TPropScrollbox::AddDayTimeProp(const QString& caption, double& Time)
{
    auto* row = new TDayTimePropEditor(m_content);
    auto* b = NewRow<TDayTimeProp>(caption, row);
    b->Target = &Time;
    b->RowValue = [row] {
        return QVariant(QVariantList{row->HourSpin->Value(), row->MinuteSpin->Value(), row->SecondSpin->Value()});
    };
    // The time of day is the fraction of Time, so 0.75 fills the spins with 18, 0 and 0.
    const std::array<int, 3> parts = TDayTimeProp::Parts(Time);
    row->HourSpin->SetValue(parts[0]);
    row->MinuteSpin->SetValue(parts[1]);
    row->SecondSpin->SetValue(parts[2]);
    EndRow(row);
}

void TPropScrollbox::AddFormatProp(const QString& caption, TFormat& Format)
{
    auto* row = new TFormatPropEditor(m_content);
    auto* b = NewRow<TFormatProp>(caption, row);
    // RowValue stays empty here, as in the sync, dialog and frame rows: there is nothing to
    // compare on OK, and the value is written by the binder's ChangeBtnClick.
    b->Target = &Format;
    row->SetValueText(FormatOptionName(Format.Options));
    row->ChangeBtn->show();
    WireChange(b, row->ValueLabel);
    EndRow(row);
}

void TPropScrollbox::AddSyncProp(const QString& caption, QString& SyncText)
{
    auto* row = new TSyncPropEditor(m_content);
    auto* b = NewRow<TSyncProp>(caption, row);
    b->Target = &SyncText;
    row->SetValueText(SyncText);
    row->ChangeBtn->show();
    WireChange(b, row->ValueLabel);
    EndRow(row);
}

void TPropScrollbox::AddDialogProp(const QString& caption, int32_t& Value, QDialog& Dialog)
{
    auto* row = new TDialogPropEditor(m_content);
    auto* b = NewRow<TDialogProp>(caption, row);
    b->Target = &Value;
    // Only the address is kept, so the form has to outlive the row. The label is not filled from
    // Value and keeps the text the editor gave it.
    b->Dialog = &Dialog;
    row->ChangeBtn->show();
    WireChange(b, row->ValueLabel);
    EndRow(row);
}

void TPropScrollbox::AddFrameProp(const QString& caption, QString& Prefix, QString& Suffix)
{
    // A sync editor serves as the row, since a frame needs just a label and a button. Prefix "<"
    // and suffix ">" show as "< // >".
    auto* row = new TSyncPropEditor(m_content);
    auto* b = NewRow<TFrameProp>(caption, row);
    b->Target = &Prefix;
    b->Target2 = &Suffix;
    row->SetValueText(Prefix + QStringLiteral(" // ") + Suffix);
    row->ChangeBtn->show();
    WireChange(b, row->ValueLabel);
    EndRow(row);
}

// --- Stacking, fitting, folding ------------------------------------------------------------

void TPropScrollbox::ArrangeRows()
{
    TotalHeight = 0;
    for (const auto& b : m_rows) {
        b->Editor->SetTop(TotalHeight);
        // isVisibleTo answers as if the content were on screen, so stacking works before the
        // dialog is shown. A band of 16, a hidden row and another band get the tops 0, 16 and 16,
        // with a total of 32.
        if (b->Editor->isVisibleTo(m_content))
            TotalHeight += b->Editor->height();
    }
    UpdateContentSize();
}

void TPropScrollbox::FitNameColumn()
{
    int w = 0;
    // Folded rows are measured too, so the column does not depend on which groups are open.
    for (const auto& b : m_rows)
        w = std::max(w, QFontMetrics(b->Editor->NameLabel->font()).horizontalAdvance(b->Caption));
    w = std::max(w + 10, 100);
    for (const auto& b : m_rows) {
        TPropEditor* row = b->Editor;
        row->SetNameWidth(w);
        if (row->NameLabel->alignment() & Qt::AlignRight) {
            const int tw = QFontMetrics(row->NameLabel->font()).horizontalAdvance(b->Caption);
            // A right-aligned caption ends 5 pixels before the column edge: with w 130 and a text
            // of 40 it starts at 85.
            row->NameLabel->move(w - tw - 5, row->NameLabel->y());
        }
    }
}

void TPropScrollbox::FitValueColumn()
{
    int v = 0;
    for (const auto& b : m_rows) {
        TPropEditor* row = b->Editor;
        // A band shows its text as the panel's caption, not in a child control, so the text itself
        // is measured.
        if (IsCaptionRow(*b)) {
            v = std::max(v, QFontMetrics(row->PropPanel->font()).horizontalAdvance(row->PropPanel->Caption()));
            continue;
        }
        const auto controls = row->PropPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* c : controls) {
            if (c != row->ChangeBtn && c->isVisibleTo(row->PropPanel))
                v = std::max(v, c->x() + c->width());
        }
    }
    v = std::max(v + 4, 100);
    for (const auto& b : m_rows) {
        TPropEditor* row = b->Editor;
        // A row below its minimum width gets the shortfall in its caption column, which keeps v
        // the same for all rows. With a minimum of 260, a name width of 120 and v 110, the name
        // width becomes 150.
        if (row->NameWidth() + v < row->minimumWidth())
            row->SetNameWidth(row->minimumWidth() - v);
        // A band gets name width plus v as well, although its caption panel is hidden, so it spans
        // both columns.
        row->SetWidth(row->NameWidth() + v);
    }
    UpdateContentSize();
}

void TPropScrollbox::ToggleGroup(QWidget* clicked)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* band = dynamic_cast<TCaptionPropEditor*>(m_rows[i]->Editor);
        if (!band || band->PropPanel != clicked)
            continue;
        band->Folded = !band->Folded;
        QString caption = band->PropPanel->Caption();
        // The three dots mark a folded group. Unfolding cuts exactly those three characters, so
        // the caption must not be changed by other code while the group is folded.
        if (band->Folded)
            caption += QStringLiteral("...");
        else
            caption.chop(3);
        band->PropPanel->SetCaption(caption);

        // The group runs from the row after the band to the next band or the end of the list. If
        // another band follows directly, only the caption changes.
        for (size_t j = i + 1; j < m_rows.size(); ++j) {
            TPropEditor* row = m_rows[j]->Editor;
            if (IsCaptionRow(*m_rows[j])) {
                ArrangeRows();
                // The rows are already restacked, so the handler sees the new TotalHeight. The
                // return right after it keeps this loop from using m_rows again, whatever the
                // handler did to the rows.
                if (OnRowsChanged)
                    OnRowsChanged(this);
                return;
            }
            row->setVisible(!row->isVisibleTo(m_content));
        }
        // The last group: back to the top.
        verticalScrollBar()->setValue(0);
        // Reached when no further band follows, also if the clicked band is itself the last row.
        ArrangeRows();
        if (OnRowsChanged)
            OnRowsChanged(this);
        return;
    }
}

// Hidden rows count for the width but not for the height, so folding leaves the horizontal extent
// alone. TotalHeight must be up to date before the call; with no rows and a TotalHeight of 0 the
// content shrinks to nothing.
void TPropScrollbox::UpdateContentSize()
{
    int w = 0;
    for (const auto& b : m_rows)
        w = std::max(w, b->Editor->x() + b->Editor->width());
    m_content->resize(w, TotalHeight);
}

// --- The hosting dialog's steps ----------------------------------------------------------

void TPropScrollbox::FillRows()
{
    for (const auto& b : m_rows) {
        if (auto* fontRow = dynamic_cast<TFontNamePropEditor*>(b->Editor))
            fontRow->FillLists();
        else if (auto* hotkeyRow = dynamic_cast<THotkeyPropEditor*>(b->Editor))
            hotkeyRow->FillLists();
    }
    // The snapshot needs a second pass after the lists are filled; taken earlier, the filled-in
    // selections would look like changes by the person. Calling FillRows again makes the current
    // state the new baseline.
    for (const auto& b : m_rows)
        if (b->RowValue)
            b->Shown = b->RowValue();
}

// The comparison is with the snapshot, not with the course of editing: a box ticked and unticked
// again counts as untouched. Rows without RowValue always reach their binder's WriteBack, which
// does nothing unless the binder overrides it.
void TPropScrollbox::WriteBack()
{
    // An untouched row leaves its variable alone: what the run changed meanwhile stays, and
    // so does a value the row could not show as it is (outside a spin's range, a time's
    // milliseconds).
    for (const auto& b : m_rows)
        if (!b->RowValue || b->RowValue() != b->Shown)
            b->WriteBack();
}

void TPropScrollbox::Clear()
{
    ClearFrom(0);
    // ClearFrom returns early on a sheet without rows, so the reset is done here in any case.
    TotalHeight = 0;
    verticalScrollBar()->setValue(0);
    UpdateContentSize();
}

void TPropScrollbox::ClearFrom(size_t count)
{
    for (size_t i = count; i < m_rows.size(); ++i) {
        // The editor goes before its binder because its click handlers hold the binder's raw
        // pointer. Controls obtained from an adder, LastCombo or LastSpin are gone after this.
        delete m_rows[i]->Editor;
        m_rows[i]->Editor = nullptr;
        m_rows[i].reset();
    }
    if (count >= m_rows.size())
        return;
    // The loop leaves empty entries behind, and they must be cut off before ArrangeRows walks the
    // list. With 5 rows and count 3, entries 3 and 4 are dropped.
    m_rows.resize(count);
    ArrangeRows();
}

QComboBox* LastComboRow(const TPropScrollbox& rows)
{
    if (rows.Rows().empty())
        return nullptr;
    // As in LastCombo, the cast also accepts the image and free-text combo rows.
    auto* editor = dynamic_cast<TComboPropEditor*>(rows.Rows().back()->Editor);
    return editor ? editor->Combo : nullptr;
}

TWLXSpinEdit* LastSpinRow(const TPropScrollbox& rows)
{
    if (rows.Rows().empty())
        return nullptr;
    // A day-time row has three spins but is no TSpinPropEditor, so it gives nullptr.
    auto* editor = dynamic_cast<TSpinPropEditor*>(rows.Rows().back()->Editor);
    return editor ? editor->Spin : nullptr;
}
