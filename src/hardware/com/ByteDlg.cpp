/*
 * Lets the user edit 256 byte sequences in a one-column table and shows the bytes of the current
 * one in hexadecimal. SetSequences and Sequences exchange them as one list: the column heading
 * first, then one entry per row. The preview has two sources that meet in Preview: setMonitor
 * takes the text stored in the current cell, and the delegate passes on text still being typed.
 * Byte_Dlg hands out one shared dialog, created on first use.
 */
#include "hardware/com/ByteDlg.h"

#include "platform/Context.h"
#include "ui/ByteSequence.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

namespace {

constexpr int kRows = 256;

// The help text's opening lines, before the notation.
const std::array<QStringList, 3> kByteHelpOpening = {
    QStringList{u"Sie können 256 Bytefolgen definieren. Verwenden Sie"_qs, QString()},
    QStringList{u"You may define 256 byte sequences. Format:"_qs, QString()},
    QStringList{u"Vous pouvez définir une séquence de 256 octets. Format:"_qs, QString()},
};
const std::array<QString, 3> kByteFrenchNotation = {u"- Valeur décimale: 127"_qs,
                                                u"- valeur héxadecimale: $0D $10"_qs,
                                                u"Séparez les valeurs avec des espaces."_qs};

// Cells edited with a line edit whose every change goes to onTyping, so that the preview
// follows the typing before the cell takes the text.
class TTypingDelegate : public QStyledItemDelegate {
public:
    TTypingDelegate(QObject* parent, std::function<void(const QString&)> onTyping)
        : QStyledItemDelegate(parent), m_onTyping(std::move(onTyping))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The editor itself is the receiver, so the connection ends when the editor is deleted. An
        // editor that is not a line edit is left alone, and its text reaches the preview only once
        // the cell takes it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            QObject::connect(line, &QLineEdit::textChanged, line, m_onTyping);
        return editor;
    }

private:
    std::function<void(const QString&)> m_onTyping;
};

// The grid's top-left corner is the caption of the number column: it paints the corner
// button's text, which the table itself leaves out.
class TCornerCaption : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the button from painting over the caption; other events go on to it
    // with false.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* corner = qobject_cast<QAbstractButton*>(watched);
        if (!corner || event->type() != QEvent::Paint)
            return false;
        QStyleOptionHeader option;
        option.initFrom(corner);
        // The button takes no clicks, but its caption reads like the other headers.
        option.state |= QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = corner->text();
        option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        QStylePainter painter(corner);
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
};

} // namespace

TByte_Dlg::TByte_Dlg(QWidget* parent)
    : TByteSequenceDlg(u"Byte_Dlg"_qs, parent)
{
    // Row 0 of the grid is the fixed header row; the sequences are the rows below it.
    Grid = new QTableWidget(kRows, 1);
    Grid->setObjectName(u"Grid"_qs);
    Grid->setHorizontalHeaderLabels({u" Definition"_qs});
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setDefaultSectionSize(18);
    QStringList numbers;
    // Row 10 is labelled $0A and row 255 $FF, each after a space.
    for (int i = 0; i < kRows; ++i)
        numbers << QStringLiteral(" $%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    Grid->setVerticalHeaderLabels(numbers);
    Grid->setCornerButtonEnabled(false);
    // The corner button is an inner child of the table, hence the search and the check for null.
    // It becomes the filter's parent, so the filter is deleted with it.
    if (auto* corner = Grid->findChild<QAbstractButton*>()) {
        corner->setText(u" Nr."_qs);
        corner->installEventFilter(new TCornerCaption(corner));
    }
    // The table does not take ownership of a delegate; Grid as its parent sees to its deletion.
    Grid->setItemDelegate(new TTypingDelegate(Grid, [this](const QString& text) { Preview(text); }));
    Grid->setMinimumHeight(120);
    AddToFrame(Grid, 2);
    FinishLayout();
    // Both signals are needed: one for moving to another cell, the other for a new text in the
    // cell that stays current.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { setMonitor(); });
    connect(Grid, &QTableWidget::cellChanged, this, [this] { setMonitor(); });

    ShowHelp(kByteHelpOpening, kByteFrenchNotation);
    // The whole help text without a scroll bar.
    Memo1->setMinimumHeight(Memo1->fontMetrics().lineSpacing() * 8 + 12);
    setWindowTitle(Lang3Q("Bytefolgen definieren", "Byte sequences", "Séquence d´octets"));
    Monitor->setText(Lang3Q("Übertragungsvorschau (HEX)", "Preview [HEX]",
                            "Pré-visualisation [HEX]"));
    TranslateCancel();
    resize(420, 520);
}

// Entry 0 is the column heading and entry n + 1 belongs to row n. A list that is too short clears
// the remaining rows, because value() gives an empty string past the end; entries after the 257th
// are ignored.
void TByte_Dlg::SetSequences(const QStringList& entries)
{
    Grid->setHorizontalHeaderLabels({entries.value(0)});
    for (int row = 0; row < kRows; ++row) {
        auto* item = Grid->item(row, 0);
        // A new table has no items in its cells, so the first call creates them and later calls
        // reuse them.
        if (!item) {
            item = new QTableWidgetItem;
            Grid->setItem(row, 0, item);
        }
        item->setText(entries.value(row + 1));
    }
    Grid->setCurrentCell(0, 0);
}

// The counterpart of SetSequences, with 257 entries in every case: a cell without an item gives an
// empty string, so the later ones keep their positions. Text in an open editor is not included
// until the cell has taken it.
QStringList TByte_Dlg::Sequences() const
{
    QStringList entries;
    const QTableWidgetItem* header = Grid->horizontalHeaderItem(0);
    entries << (header ? header->text() : QString());
    for (int row = 0; row < kRows; ++row) {
        const QTableWidgetItem* item = Grid->item(row, 0);
        entries << (item ? item->text() : QString());
    }
    return entries;
}

void TByte_Dlg::setMonitor()
{
    // There is no current item before a cell is chosen or where the cell is still empty; the
    // preview is then made from an empty text.
    const QTableWidgetItem* item = Grid->currentItem();
    Preview(item ? item->text() : QString());
}

void TByte_Dlg::Preview(const QString& sequence)
{
    // The text "127 $0D", one decimal and one hexadecimal value, is shown as the bytes 7F and 0D.
    ShowPreview(BytesToHexText(ParseByteSequence(sequence)));
}

TByte_Dlg& Byte_Dlg()
{
    static TByte_Dlg* dialog = nullptr;
    // The first call needs a running application, as the dialog is a widget. The post routine runs
    // when the application object is destroyed, so a reference from here must not be used after
    // that.
    if (!dialog) {
        dialog = new TByte_Dlg;
        // Freed while the application still exists.
        qAddPostRoutine([] {
            delete dialog;
            dialog = nullptr;
        });
    }
    return *dialog;
}
