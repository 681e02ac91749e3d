/*
 * Hosts a TOscillograph inside a front-panel element and connects it to hotkeys, the property
 * dialog, stored settings and web requests. These inputs end in the window's own handlers and
 * setters, so they act like clicks on its controls. Setting a combo from code does not fire its
 * activated signal, which is why the paths that do so call the matching handler or setter
 * afterwards. Through TWindowDock the window is either docked, filling the element inside its
 * frame, or floating with a geometry of its own.
 */
#include "frontpanel/scope/ScopeElement.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/WindowDock.h"
#include "frontpanel/scope/Oscillograph.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>

namespace {

// One entry finer (-1) or coarser (+1) when there is one; the change handler runs in every case.
void StepCombo(QComboBox* combo, int direction)
{
    // With no selection the index is -1: a step of +1 then picks entry 0, and a step of -1 does
    // nothing.
    const int index = combo->currentIndex();
    if (direction < 0 && index > 0)
        combo->setCurrentIndex(index - 1);
    else if (direction > 0 && index < combo->count() - 1)
        combo->setCurrentIndex(index + 1);
}

} // namespace

// The place in this list is the action number that HotkeyPressed and HotkeyReleased test: 1 is "=
// A+", 10 is "= PRT", and 0 does nothing. Inserting an entry shifts the numbers after it.
QStringList TFP_Scope::HotkeyActions()
{
    return {QStringLiteral(" ---"),  QStringLiteral("= A+"),  QStringLiteral("= A-"),
            QStringLiteral("= B+"),  QStringLiteral("= B-"),  QStringLiteral("= T+"),
            QStringLiteral("= T-"),  QStringLiteral("= TGS"), QStringLiteral("= TGD"),
            QStringLiteral("= TRG"), QStringLiteral("= PRT")};
}

TFP_Scope::TFP_Scope(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    Hint = Lang3Q("2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux");
    // Has to exist before the resize and the dock below, since both lead to DockWindow, which uses
    // it without a check.
    Window = new TOscillograph(this);
    Window->OnDisplayDblClick = [this] { DblClickEdit(); };
    AddActionHotkeys(*this, kHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
    resize(320, 192);
    Dock = new TWindowDock(*Window, *Window->Panel2, *this, [this] { DockWindow(); },
                           QSize(TOscillograph::kFloatingMinWidth, TOscillograph::kFloatingMinHeight));
    Dock->Dock();
}

TFP_Scope::~TFP_Scope() = default;

void TFP_Scope::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    DockWindow();
}

void TFP_Scope::DockWindow()
{
    // While Dock is still null during construction, the window counts as docked and is fitted in.
    // A floating window keeps the geometry the user gave it.
    if (Dock && !Dock->Docked())
        return;
    const int f = FrameWidth();
    Window->setGeometry(rect().adjusted(f, f, -f, -f));
    // Called directly because Qt sends no resize event when the size stays the same, and delays it
    // for a hidden widget.
    Window->LayoutControls();
}

void TFP_Scope::HotkeyPressed(int32_t action)
{
    TOscillograph& w = *Window;
    switch (action) {
    case 1: StepCombo(w.RangeACombo, -1); w.RangeAComboChange(); break;
    case 2: StepCombo(w.RangeACombo, +1); w.RangeAComboChange(); break;
    case 3: StepCombo(w.RangeBCombo, -1); w.RangeBComboChange(); break;
    case 4: StepCombo(w.RangeBCombo, +1); w.RangeBComboChange(); break;
    case 5: StepCombo(w.CB_TimeBase, -1); w.CB_TimeBaseChange(); break;
    case 6: StepCombo(w.CB_TimeBase, +1); w.CB_TimeBaseChange(); break;
    case 7: {
        // This list wraps, unlike the range and time-base steps, which stop at their ends: after
        // position 4 of five entries comes 0. No selection, -1, also leads to 0.
        const int next = w.TriggerCombo->currentIndex() + 1;
        w.TriggerCombo->setCurrentIndex(next >= w.TriggerCombo->count() ? 0 : next);
        w.TriggerComboChange();
        break;
    }
    case 8: w.TriggerBtnClick(); break;
    case 9: w.SB_StartClick(); break;
    default: break;
    }
}

void TFP_Scope::HotkeyReleased(int32_t action)
{
    // Printing waits for the key to be released, and HotkeyPressed ignores action 10. It goes
    // straight to the printer without the preview.
    if (action == 10)
        Window->PrintNow();
}

// --- Element data --------------------------------------------------------------------------------

void TFP_Scope::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // Width before height, after the base data: ReadElementData takes them back in this order.
    WriteExtent(writer, width());
    WriteExtent(writer, height());
}

void TFP_Scope::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = reader.ReadRawInt16();
    const int h = reader.ReadRawInt16();
    // Sizes below the element's minimum, negative ones included, are raised to it. The position is
    // left as it is.
    setGeometry(x(), y(), std::max(w, minimumWidth()), std::max(h, minimumHeight()));
    DockWindow();
}

int TFP_Scope::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // The dialog works on a copy, which reaches the window when Execute returns 1. The combo
    // entries stand in enum order, so position 1 is fsGreen.
    int32_t style = Window->FarbStil;
    sheet.AddCaptionProp(Tr("Farbe"));
    sheet.AddComboProp(Tr("Anzeige"), style, {Tr("Blau"), Tr("Grün"), Tr("Gelb")}, 80);
    const QStringList actions = HotkeyActions();
    AddHotkeyRows(*this, sheet, actions);
    AddOptionRows(*this, sheet, nullptr, 200);
    const int result = dlg.Execute();
    if (result == 1)
        Window->SetFarbStil(TScopeFarbStil(std::clamp(style, 0, 2)));
    return result;
}

// --- Settings ----------------------------------------------------------------------------------

void TFP_Scope::SaveSettings(TIniFile& ini, const QString& path)
{
    // The key names below are repeated in LoadSettings, once for the check and once for reading,
    // so a new or renamed key has to be changed in all three places. Ranges are saved as combo
    // positions; the volts are derived again on loading.
    const QString section = path + u'.' + ElementName;
    const TOscillograph& w = *Window;
    ini.WriteInteger(section, QStringLiteral("TimebaseIndex"), w.CB_TimeBase->currentIndex());
    ini.WriteInteger(section, QStringLiteral("TriggerSignal"), w.GetTriggerIndex());
    ini.WriteBool(section, QStringLiteral("TriggerPositiv"), w.TriggerPositiv);
    ini.WriteInteger(section, QStringLiteral("RangeAIndex"), w.RangeACombo->currentIndex());
    ini.WriteInteger(section, QStringLiteral("RangeBIndex"), w.RangeBCombo->currentIndex());
    ini.WriteBool(section, QStringLiteral("ToolsVisible"), w.ToolsVisible);
    ini.WriteFloat(section, QStringLiteral("Triggervoltage"), w.TriggerVoltage);
}

bool TFP_Scope::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    // The check changes nothing in the window and fails at the first of the seven keys that is
    // missing.
    if (checkOnly) {
        for (const char* key : {"TimebaseIndex", "TriggerSignal", "TriggerPositiv", "RangeAIndex", "RangeBIndex",
                                "ToolsVisible", "Triggervoltage"})
            if (!ini.ValueExists(section, QString::fromLatin1(key)))
                return false;
        return true;
    }
    TOscillograph& w = *Window;
    auto index = [&](QComboBox* combo, const char* key) {
        // A missing key keeps the present position, because that is the default handed in. A
        // number outside the list clears the selection instead of being clamped to an entry.
        const int i = ini.ReadInteger(section, QString::fromLatin1(key), combo->currentIndex());
        combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
    };
    index(w.CB_TimeBase, "TimebaseIndex");
    w.SetTriggerIndex(ini.ReadInteger(section, QStringLiteral("TriggerSignal"), w.GetTriggerIndex()));
    w.SetTriggerPositiv(ini.ReadBool(section, QStringLiteral("TriggerPositiv"), w.TriggerPositiv));
    index(w.RangeACombo, "RangeAIndex");
    index(w.RangeBCombo, "RangeBIndex");
    w.SetToolsVisible(ini.ReadBool(section, QStringLiteral("ToolsVisible"), w.ToolsVisible));
    w.TriggerVoltage = ini.ReadFloat(section, QStringLiteral("Triggervoltage"), w.TriggerVoltage);
    // Comes after the combos are set, because the volts follow from their positions: 21 gives 10
    // V, a cleared combo gives 5 V.
    w.SetRangeA(TOscillograph::VoltsPerDivision(w.RangeACombo->currentIndex()));
    w.SetRangeB(TOscillograph::VoltsPerDivision(w.RangeBCombo->currentIndex()));
    return true;
}

// --- Web -------------------------------------------------------------------------------------

void TFP_Scope::WriteWebElement(QStringList& lines)
{
    if (!LaufzeitEinstellbar) {
        WriteWebPage(lines);
        return;
    }
    const TOscillograph& w = *Window;
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << WebFormStart();
    // The letters T, I, A and B passed with the lists are the ones WebSubmit switches on. The
    // threshold field has no letter, so its bare text is taken as a number there.
    WriteWebClientSelect(lines, w.TriggerCombo, u'T');
    lines << QStringLiteral("<input style=\"width:%1px;\" name=\"").arg(qRound(w.TriggerCombo->width() * 1.5)) +
                 HtmlText(WebFieldName()) + QStringLiteral("\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"") +
                 HtmlText(FloatToText(w.TriggerVoltage)) + QStringLiteral("\"> ") +
                 HtmlText(w.SchwelleBtn->toolTip()) + QStringLiteral("</BR>");
    WriteWebClientSelect(lines, w.CB_TimeBase, u'I');
    lines << QStringLiteral("<HR>");
    WriteWebClientSelect(lines, w.RangeACombo, u'A');
    WriteWebClientSelect(lines, w.RangeBCombo, u'B');
    lines << QStringLiteral("<HR>") << QStringLiteral("</BR>");
    lines << WebFormEnd();
}

void TFP_Scope::WebSubmit(const QString& value)
{
    TOscillograph& w = *Window;
    QComboBox* combo = nullptr;
    std::function<void()> changed;
    // The first character picks the list and the rest is the position: "A21" selects entry 21 of
    // range A, 10 V per division. Text that starts with another character, or is empty, goes to
    // the trigger voltage.
    switch (value.isEmpty() ? 0 : int(value.front().unicode())) {
    case 'A': combo = w.RangeACombo; changed = [&w] { w.RangeAComboChange(); }; break;
    case 'B': combo = w.RangeBCombo; changed = [&w] { w.RangeBComboChange(); }; break;
    case 'I': combo = w.CB_TimeBase; changed = [&w] { w.CB_TimeBaseChange(); }; break;
    case 'T': combo = w.TriggerCombo; changed = [&w] { w.TriggerComboChange(); }; break;
    default: break;
    }
    if (combo) {
        // A value that names no entry is ignored.
        bool ok = false;
        const int index = value.mid(1, 1000).toInt(&ok);
        if (ok && index >= 0 && index < combo->count()) {
            combo->setCurrentIndex(index);
            // Without this call the combo would show the new entry while range, lamp or start
            // button kept their old state.
            changed();
        }
    } else {
        w.TriggerVoltage = double(TextToFloat(value));
    }
    update();
}

void TFP_Scope::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TFP_Scope::WriteWebImageMap(QStringList& lines)
{
    const TOscillograph& w = *Window;
    // A button that is not on the panel at the moment is passed as null: SB_Start unless the
    // trigger stands at 1, TriggerBtn while the tools are hidden.
    WriteMeasuringWindowMap(*this, lines, w.GetTriggerIndex() == 1 ? w.SB_Start : nullptr,
                            w.ToolsVisible ? w.TriggerBtn : nullptr, w.ToolBtn);
}

void TFP_Scope::WebAction(int32_t action)
{
    switch (action) {
    case kWebActionTrigger: Window->TriggerBtnClick(); break;
    case kWebActionStart: Window->SB_StartClick(); break;
    case kWebActionTools: Window->ToolBtnClick(); break;
    // Other actions belong to the base class, so new numbers here must not collide with those it
    // handles.
    default: TFP_Element::WebAction(action); break;
    }
}
