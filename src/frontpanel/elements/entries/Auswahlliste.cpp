/*
 * Shows a drop-down list on the panel and keeps track of its chosen entry. The combo box holds the
 * entries, while Auswahl mirrors its index: a choice by the user arrives through the change
 * signal, and SetItems and Select read the index back after setting it. Vorgabe is the preset,
 * selected on reading the element and used when no setting was saved. The element's height follows
 * the box through FitToList.
 */
#include "frontpanel/elements/entries/Auswahlliste.h"

#include "core/model/Translator.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"
#include "widgets/ComboBox.h"

#include <QEvent>

#include <algorithm>

TAuswahlliste::TAuswahlliste(QWidget* owner)
    : TListElement(owner)
{
    Liste = new TWLXComboBox(this);
    Liste->SetStyle(TWLXComboStyle::csDropDownList);
    Liste->setFont(QFont(QStringLiteral("Arial")));
    Liste->setMaxVisibleItems(16);
    // Mouse events go to the box rather than to the element around it, so double clicks are picked
    // up in eventFilter.
    Liste->installEventFilter(this);
    connect(Liste, &QComboBox::currentIndexChanged, this, [this](int index) { Auswahl = index; });
    Hint = Lang3Q("Auswahlliste", "Selection", "Sélection");
    SetHintergrundFarbe(0);
    ApplyListColors();
    resize(96, 21);
    FitToList();
}

QStringList TAuswahlliste::Items() const
{
    QStringList items;
    for (int i = 0; i < Liste->count(); ++i)
        items << Liste->itemText(i);
    return items;
}

void TAuswahlliste::SetItems(const QStringList& items)
{
    const int keep = Auswahl;
    // Clearing and filling the box changes its index, and the signal would write those passing
    // values to Auswahl. With signals blocked, Auswahl has to be read back by hand below.
    const QSignalBlocker block(Liste);
    Liste->clear();
    Liste->addItems(items);
    Liste->SetItemIndex(keep);
    Auswahl = Liste->ItemIndex();
}

int TAuswahlliste::Count() const
{
    return Liste->count();
}

int TAuswahlliste::ItemIndex() const
{
    return Liste->ItemIndex();
}

void TAuswahlliste::Select(int index)
{
    Liste->SetItemIndex(index);
    Auswahl = Liste->ItemIndex();
}

QString TAuswahlliste::ShownText() const
{
    return Liste->ItemIndex() >= 0 ? Liste->currentText() : QString();
}

void TAuswahlliste::SetZeichenFarbe(int32_t colour)
{
    ZeichenFarbe = colour;
    ApplyListColors();
    update();
}

void TAuswahlliste::ApplyListColors()
{
    if (!Liste)
        return;
    SetControlColours(*Liste, TColorToQColor(ZeichenFarbe), TColorToQColor(HintergrundFarbe));
}

void TAuswahlliste::SaveSettings(TIniFile& ini, const QString& path)
{
    // The index is saved, not the text, so after the entries are reordered the same number
    // restores a different one.
    ini.WriteInteger(path + QLatin1Char('.') + ElementName, QStringLiteral("Value"), ItemIndex());
}

bool TAuswahlliste::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    // A check only looks for the value and leaves the selection alone.
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Value"));
    Select(ini.ReadInteger(section, QStringLiteral("Value"), Vorgabe));
    return true;
}

void TAuswahlliste::WriteElementData(TWriter& writer)
{
    // The order here is the stored format: base data, entry count, entries, two colours, preset.
    // ReadElementData must read in the same order.
    TFP_Element::WriteElementData(writer);
    const QStringList items = Items();
    writer.WriteInteger(int32_t(items.size()));
    for (const QString& item : items)
        writer.WriteString(item);
    writer.WriteRawInt32(ZeichenFarbe);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteInteger(Vorgabe);
}

void TAuswahlliste::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int32_t n = reader.ReadCount("Entries");
    QStringList items;
    for (int32_t i = 0; i < n; ++i)
        items << reader.ReadString();
    // The entries must be in the box before Select, since the preset is an index into them.
    SetItems(items);
    ZeichenFarbe = reader.ReadRawInt32();
    HintergrundFarbe = reader.ReadRawInt32();
    // Comes after both colours are read, because it applies the pair to the box.
    SetZeichenFarbe(ZeichenFarbe);
    Vorgabe = reader.ReadInteger();
    Select(Vorgabe);
    FitToList();
}

int TAuswahlliste::EditProperties()
{
    int32_t colour = ZeichenFarbe;
    // Kept within the limits of the spin field: a stored 20 is offered as 15, and becomes 15 if
    // the dialog is confirmed.
    int32_t preset = std::clamp(Vorgabe, 0, 15);
    QStringList items = Items();
    const int result = RunListDialog(18125, Translate(QStringLiteral("Farbe")), colour, [&](TPropScrollbox& sheet) {
        sheet.AddSpinProp(Translate(QStringLiteral("Vorgabe")), preset, 0, 15, 64);
        sheet.AddCaptionProp(Translate(QStringLiteral("Text")));
        sheet.AddMemoProp(Translate(QStringLiteral("Text")), items, 250, 150);
    });
    // The dialog works on copies, so any other result leaves entries, colour and preset as they
    // were. A new preset does not move the current selection.
    if (result == 1) {
        ZeichenFarbe = colour;
        Vorgabe = preset;
        SetItems(items);
        FitToList();
    }
    SetZeichenFarbe(ZeichenFarbe);
    if (OnItemsChanged)
        OnItemsChanged();
    return result;
}

// Fixing the height can raise a resize event, which calls this again; the second call asks for the
// same height, so it ends there. With a frame of 2 and a box 21 high, the element is 25 high, and
// at a width of 96 the box gets 92.
void TAuswahlliste::FitToList()
{
    const int f = FrameWidth();
    const int listHeight = Liste->sizeHint().height();
    setFixedHeight(listHeight + 2 * f);
    Liste->setGeometry(f, f, std::max(0, width() - 2 * f), listHeight);
}

void TAuswahlliste::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    FitToList();
}

bool TAuswahlliste::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Liste && event->type() == QEvent::MouseButtonDblClick) {
        DblClickEdit();
        // Consumed here, so the box does not handle the double click as well.
        return true;
    }
    return TFP_Element::eventFilter(watched, event);
}

void TAuswahlliste::WriteWebElement(QStringList& lines)
{
    // Only the chosen entry's text goes to the page, empty when nothing is selected.
    const QString shown = ShownText();
    WriteListForm(lines,
                  QStringLiteral("<form style=\"display:inline;\" action=\"%1/Submit\"> ")
                      .arg(HtmlText(WebState().BaseAddress)),
                  Liste->width(), ZeichenFarbe, &shown);
}
