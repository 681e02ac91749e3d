/*
 * Keeps a logic analyser window inside a front-panel element and turns hotkeys, stored element
 * data, settings, the property dialog and web requests into calls on that window. SetWindow
 * attaches the window and creates its dock, and FitWindow then sizes it while it is docked. The
 * handlers work directly on the window's buttons, lists, labels and channels, so the window holds
 * the measuring state, while the element adds its own size and background colour. With no window
 * attached, the handlers skip the window's part or fall back to the base class.
 */
#include "frontpanel/analyser/AnalyserElement.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/analyser/AnalyserWindow.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/WindowDock.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// ActionNames lists as many entries, and a name's index there is the action number used by the
// hotkey handlers, so a new action changes all of them together.
constexpr int kHotkeyCount = 10;

// One entry up or down in the combo of the checked clock mode.
void StepClockEntry(TMyAnalyser& w, int delta)
{
    // With the external clock chosen there is no list to step in, and the step does nothing.
    QComboBox* combo = w.RB_System->isChecked() ? w.CB_Systemtakt : w.RB_Time->isChecked() ? w.CB_TimeBase : nullptr;
    if (!combo)
        return;
    // Stops at both ends instead of wrapping: at index 9 of the ten system clock entries, a step
    // up gives 10, which is refused.
    const int next = combo->currentIndex() + delta;
    if (next >= 0 && next < combo->count())
        combo->setCurrentIndex(next);
}

// The default n gives the plain name; a channel number from 0 is appended, so ChName with 0
// becomes ChName0.
QString Key(const char* name, int n = -1)
{
    return n < 0 ? QString::fromLatin1(name) : QString::fromLatin1(name) + QString::number(n);
}

} // namespace

TFP_Analyser::TFP_Analyser(QWidget* owner)
    : TFP_Element(owner)
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BackgroundFromPanel = false;
    // Assigned directly, since no window is attached yet; SetWindow hands this colour to the one
    // that comes.
    HintergrundFarbe = 0;
    Hint.clear();
    resize(320, 192);
    AddActionHotkeys(*this, kHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
}

TFP_Analyser::~TFP_Analyser() = default;

QStringList TFP_Analyser::ActionNames()
{
    return {QStringLiteral(" ---"),  QStringLiteral("= T+"),  QStringLiteral("= T-"), QStringLiteral("= SYS"),
            QStringLiteral("= TME"), QStringLiteral("= EXT"), QStringLiteral("= TGD"), QStringLiteral("= TGS"),
            QStringLiteral("= TRG"), QStringLiteral("= PRT")};
}

// Attaching the same window again keeps its dock and just docks it back. Another window, or
// nullptr, ends the old dock first, because a dock holds a reference to the window it was made
// for.
void TFP_Analyser::SetWindow(TMyAnalyser* window)
{
    // The delete also clears m_dock, which is a QPointer, so the test further down creates a fresh
    // dock for the new window.
    if (window != m_window)
        delete m_dock;
    // Set before Dock is called, because the dock's fit callback runs FitWindow, which reads
    // m_window.
    m_window = window;
    if (!window)
        return;
    if (!m_dock)
        m_dock = new TWindowDock(*window, *window->Panel2, *this, [this] { FitWindow(); },
                                 QSize(TMyAnalyser::kMinWidth, TMyAnalyser::kMinHeight));
    window->SetDisplayColor(HintergrundFarbe);
    m_dock->Dock();
}

void TFP_Analyser::FitWindow()
{
    if (!m_window || (m_dock && !m_dock->Docked()))
        return;
    // The frame stays free on all four sides: an element of 320 x 192 with a frame of 1 gives a
    // window of 318 x 190 at (1, 1).
    const int f = FrameWidth();
    m_window->setGeometry(rect().adjusted(f, f, -f, -f));
}

void TFP_Analyser::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    FitWindow();
}

// Checking a radio button emits its toggled signal, which enables the matching clock list and ends
// a recording. A mode that is already checked emits nothing, so the recording then runs on.
void TFP_Analyser::HotkeyPressed(int32_t action)
{
    if (!m_window)
        return;
    TMyAnalyser& w = *m_window;
    switch (action) {
    case 1: StepClockEntry(w, 1); break;
    case 2: StepClockEntry(w, -1); break;
    case 3: w.RB_System->setChecked(true); break;
    case 4: w.RB_Time->setChecked(true); break;
    case 5: w.RB_Ext->setChecked(true); break;
    case 6: w.TriggerBtnClick(); break;
    // Steps through the trigger sources and wraps from the last channel to 0, the manual trigger.
    case 7: {
        int next = w.TriggerCombo->currentIndex() + 1;
        if (next >= w.TriggerCombo->count())
            next = 0;
        w.SetTriggerIndex(next);
        break;
    }
    case 8: w.SB_StartClick(); break;
    default: break;
    }
}

void TFP_Analyser::HotkeyReleased(int32_t action)
{
    if (action == 9 && m_window)
        m_window->PrintNow();
}

void TFP_Analyser::SetHintergrundFarbe(int32_t color)
{
    if (m_window)
        m_window->SetDisplayColor(color);
    TFP_Element::SetHintergrundFarbe(color);
}

// --- Element data ----------------------------------------------------------------------------

void TFP_Analyser::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteExtent(writer, width());
    WriteExtent(writer, height());
}

// Width and height follow the base data in the order WriteElementData puts them, so the two
// methods change together. Data from before kPanelPages is read without a size, and the element
// becomes 400 x 300.
void TFP_Analyser::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    int w = 400, h = 300;
    if (version >= FormatVersion::kPanelPages) {
        w = reader.ReadRawInt16();
        h = reader.ReadRawInt16();
    }
    // A negative stored size becomes 0. The window is fitted explicitly afterwards, because a
    // widget that is not visible gets its resize event only when it is shown.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    FitWindow();
}

// --- Property dialog -------------------------------------------------------------------------

int TFP_Analyser::EditProperties()
{
    // The rows work on local copies, and the window is changed only after Execute returns 1.
    TDefault_Dlg& dlg = Default_Dlg(Hint, 0);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // A settings file a browser picks may name and colour the channels while the dialog
    // stands: OK takes only the names and colours the person changed.
    std::vector<TShown<QString>> names;
    std::vector<TShown<int32_t>> colours;
    names.reserve(kAnalyserChannels);  // the rows keep addresses into them
    colours.reserve(kAnalyserChannels);
    // Without a window the rows start from empty names and green, and what is entered there is
    // dropped.
    for (int i = 0; i < kAnalyserChannels; ++i) {
        names.emplace_back(m_window ? m_window->Labels[size_t(i)]->text() : QString());
        colours.emplace_back(m_window ? m_window->Channels[size_t(i)]->TraceColor : 0x00FF00);
    }
    sheet.AddCaptionProp(Tr("Name"));
    for (int i = 0; i < kAnalyserChannels; ++i)
        sheet.AddEditProp(Tr("Kanal") + u' ' + QString::number(i), names[size_t(i)].Value, 0, 100);
    sheet.AddCaptionProp(Tr("Farbe"));
    for (int i = 0; i < kAnalyserChannels; ++i)
        sheet.AddColorProp(Tr("Kanal") + u' ' + QString::number(i), colours[size_t(i)].Value);
    int32_t background = HintergrundFarbe;
    if (!BackgroundFromPanel && !GetBisteTransparent())
        sheet.AddColorProp(Tr("Hintergrund"), background);
    const QStringList actions = ActionNames();
    AddHotkeyRows(*this, sheet, actions);
    AddOptionRows(*this, sheet, nullptr, 200);
    const int result = dlg.Execute();
    if (result == 1) {
        if (m_window) {
            for (int i = 0; i < kAnalyserChannels; ++i) {
                if (names[size_t(i)].Changed())
                    m_window->Labels[size_t(i)]->setText(names[size_t(i)].Value);
                // Each label takes its channel's colour, the person's or the one it has now.
                const int32_t colour = colours[size_t(i)].Changed() ? colours[size_t(i)].Value
                                                                    : m_window->Channels[size_t(i)]->TraceColor;
                m_window->SetChannelColor(i, colour);
            }
            // The list shows the channel names, so it is rebuilt after they may have changed; the
            // chosen index is kept.
            m_window->FillTriggerList();
        }
        // Goes through the setter so that the window's display changes along with the element.
        if (background != HintergrundFarbe)
            SetHintergrundFarbe(background);
    }
    return result;
}

// --- Settings file ---------------------------------------------------------------------------

void TFP_Analyser::SaveSettings(TIniFile& ini, const QString& path)
{
    if (!m_window)
        return;
    const TMyAnalyser& w = *m_window;
    // Path and element name are joined by a dot: Panel and LA1 give Panel.LA1. LoadSettings has to
    // build the same string.
    const QString section = path + u'.' + ElementName;
    // LoadSettings reads these keys and also lists them in its check, so a new key is needed in
    // all three places.
    ini.WriteBool(section, Key("TriggerPositiv"), w.TriggerPositiv);
    ini.WriteBool(section, Key("ToolsVisible"), w.ToolsVisible);
    ini.WriteInteger(section, Key("TriggerSignal"), w.TriggerIndex);
    ini.WriteBool(section, Key("SysClock"), w.RB_System->isChecked());
    ini.WriteBool(section, Key("TimeClock"), w.RB_Time->isChecked());
    ini.WriteBool(section, Key("ExtClock"), w.RB_Ext->isChecked());
    ini.WriteInteger(section, Key("SysClockIndex"), w.CB_Systemtakt->currentIndex());
    ini.WriteInteger(section, Key("TimeClockIndex"), w.CB_TimeBase->currentIndex());
    for (int n = 0; n < kAnalyserChannels; ++n) {
        ini.WriteString(section, Key("ChName", n), w.Labels[size_t(n)]->text());
        ini.WriteInteger(section, Key("ChColour", n), w.Channels[size_t(n)]->TraceColor);
    }
}

bool TFP_Analyser::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    // A check only answers whether every key exists and leaves the window alone; one missing
    // channel colour is enough for false.
    if (checkOnly) {
        for (const char* key : {"TriggerPositiv", "ToolsVisible", "TriggerSignal", "SysClock", "TimeClock",
                                "ExtClock", "SysClockIndex", "TimeClockIndex"})
            if (!ini.ValueExists(section, Key(key)))
                return false;
        for (int n = 0; n < kAnalyserChannels; ++n)
            if (!ini.ValueExists(section, Key("ChName", n)) || !ini.ValueExists(section, Key("ChColour", n)))
                return false;
        return true;
    }
    if (!m_window)
        return true;
    TMyAnalyser& w = *m_window;
    // Each read falls back to the current value, so a missing key leaves its setting as it is.
    w.SetTriggerPositiv(ini.ReadBool(section, Key("TriggerPositiv"), w.TriggerPositiv));
    w.SetToolsVisible(ini.ReadBool(section, Key("ToolsVisible"), w.ToolsVisible));
    // Held within the list: -1 means no entry, and a number past the end becomes the last entry.
    w.SetTriggerIndex(
        std::clamp(ini.ReadInteger(section, Key("TriggerSignal"), w.TriggerIndex), -1, w.TriggerCombo->count() - 1));
    // Exclusive buttons: only a button that is to be checked changes anything.
    if (ini.ReadBool(section, Key("SysClock"), w.RB_System->isChecked()))
        w.RB_System->setChecked(true);
    if (ini.ReadBool(section, Key("TimeClock"), w.RB_Time->isChecked()))
        w.RB_Time->setChecked(true);
    // If a file has more than one mode set to true, the last one read wins: SysClock and ExtClock
    // together end with Ext checked.
    if (ini.ReadBool(section, Key("ExtClock"), w.RB_Ext->isChecked()))
        w.RB_Ext->setChecked(true);
    // Unlike the trigger index, a clock index outside the list is dropped and the list keeps its
    // entry.
    const auto readIndex = [&](const char* key, QComboBox* combo) {
        const int i = ini.ReadInteger(section, Key(key), combo->currentIndex());
        if (i >= 0 && i < combo->count())
            combo->setCurrentIndex(i);
    };
    readIndex("SysClockIndex", w.CB_Systemtakt);
    readIndex("TimeClockIndex", w.CB_TimeBase);
    for (int n = 0; n < kAnalyserChannels; ++n) {
        TLabel_D* label = w.Labels[size_t(n)];
        label->setText(ini.ReadString(section, Key("ChName", n), label->text()));
        TKanalDisplay* channel = w.Channels[size_t(n)];
        channel->TraceColor = ini.ReadInteger(section, Key("ChColour", n), channel->TraceColor);
        channel->update();
    }
    // Follows the loop so that the list picks up the names just loaded.
    w.FillTriggerList();
    return true;
}

// --- Web -------------------------------------------------------------------------------------

void TFP_Analyser::WriteWebElement(QStringList& lines)
{
    // Controls are published only with LaufzeitEinstellbar set and a window attached.
    if (!LaufzeitEinstellbar || !m_window) {
        WriteWebPage(lines);
        return;
    }
    const TMyAnalyser& w = *m_window;
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << WebFormStart();
    WriteWebClientSelect(lines, w.TriggerCombo, u'T');
    lines << QStringLiteral("<select style=\"width:%1px;\" name=\"").arg(qRound(w.TriggerCombo->width() * 1.5)) +
                 HtmlText(WebFieldName()) + QStringLiteral("\">");
    // The position in this array is the number after K, so the order has to match WebSubmit: K0 is
    // Sys, K1 Time, K2 Ext.
    const std::array<const QRadioButton*, 3> modes{w.RB_System, w.RB_Time, w.RB_Ext};
    const std::array<const char*, 3> texts{"Sys", "Time", "Ext"};
    if (w.RB_System->isChecked() || w.RB_Time->isChecked() || w.RB_Ext->isChecked())
        for (size_t k = 0; k < modes.size(); ++k)
            lines << QStringLiteral("<option VALUE=\"K%1\"%2>%3")
                         .arg(k)
                         .arg(modes[k]->isChecked() ? QStringLiteral("selected") : QString())
                         .arg(QString::fromLatin1(texts[k]));
    lines << QStringLiteral("</select> Clock mode</BR>");
    WriteWebClientSelect(lines, w.CB_Systemtakt, u'S');
    WriteWebClientSelect(lines, w.CB_TimeBase, u'I');
    lines << QStringLiteral("<HR>") << QStringLiteral("</BR>");
    lines << WebFormEnd();
}

// A value is one letter and a number: S3 selects index 3 of the system clock list. The empty value
// is refused first, since the switch reads the first character.
void TFP_Analyser::WebSubmit(const QString& value)
{
    if (value.isEmpty() || !m_window)
        return;
    TMyAnalyser& w = *m_window;
    bool ok = false;
    const int n = value.mid(1, 1000).toInt(&ok);
    // A value that is no number or out of range is ignored.
    const auto setIndex = [&](QComboBox* combo) {
        if (ok && n >= 0 && n < combo->count())
            combo->setCurrentIndex(n);
    };
    switch (value.at(0).unicode()) {
    case 'I': setIndex(w.CB_TimeBase); break;
    case 'S': setIndex(w.CB_Systemtakt); break;
    case 'K':
        if (ok && n == 0)
            w.RB_System->setChecked(true);
        else if (ok && n == 1)
            w.RB_Time->setChecked(true);
        else if (ok && n == 2)
            w.RB_Ext->setChecked(true);
        break;
    case 'T':
        // Not done with setIndex, because setting the list alone would leave TriggerIndex and the
        // Start button behind.
        if (ok && n >= 0 && n < w.TriggerCombo->count())
            w.SetTriggerIndex(n);
        break;
    default: break;
    }
    update();
}

void TFP_Analyser::WriteWebSnapshot(QStringList& lines)
{
    WriteWebImageMap(lines);
}

void TFP_Analyser::WriteWebImageMap(QStringList& lines)
{
    const TMyAnalyser* w = m_window;
    // Passes only controls the window is showing: Start for the manual trigger, as in
    // SetTriggerIndex, and the edge button while the tools are open.
    WriteMeasuringWindowMap(*this, lines, w && w->TriggerIndex == 0 ? w->SB_Start : nullptr,
                            w && w->ToolsVisible ? w->TriggerBtn : nullptr,
                            w ? w->ToolBtn : nullptr);
}

// The three actions handled here return at once. Any other action, and every action without a
// window, goes on to the base class.
void TFP_Analyser::WebAction(int32_t action)
{
    if (m_window) {
        switch (action) {
        case kWebActionTrigger: m_window->TriggerBtnClick(); return;
        case kWebActionStart: m_window->SB_StartClick(); return;
        case kWebActionTools: m_window->ToolBtnClick(); return;
        default: break;
        }
    }
    TFP_Element::WebAction(action);
}
