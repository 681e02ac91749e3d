/*
 * Turns the text of the entry field into a finite double and back. Typed, submitted, hotkey and
 * start values all end in AcceptInput, which reads the number from the edit's text, so the text
 * decides what Wert finally holds. Accepted links this to the keyboard: while it is set, the next
 * text-changing key starts a new number.
 */
#include "frontpanel/elements/entries/NumEingabe.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr int kNumHotkeys = 5;
} // namespace

TNumEingabe::TNumEingabe(QWidget* owner)
    : TEntryField(owner)
{
    resize(96, 21);
    Hint = Lang3Q("Numerische Eingabe", "Numeric input", "Entrée numérique");
    AddActionHotkeys(*this, kNumHotkeys, [this](int32_t action) { HotkeyAction(action); });
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= NUL"), QStringLiteral("= RST")};
    SetEditText(ShownText(Vorgabe));
}

double TNumEingabe::Finite(double value)
{
    // NaN needs its own test: its comparisons are all false, so clamp would hand it back
    // unchanged.
    if (std::isnan(value))
        return 0.0;
    constexpr double kLargest = std::numeric_limits<double>::max();
    return std::clamp(value, -kLargest, kLargest);
}

double TNumEingabe::ValueOfText(const QString& text)
{
    return Finite(static_cast<double>(TextToFloat(text)));
}

QString TNumEingabe::ShownText(double value)
{
    return QLatin1Char(' ') + FloatToText(value);
}

void TNumEingabe::AcceptInput()
{
    // Wert is set before FireSetWert because the handler reads it from the element. ShowAccepted
    // follows the new text, which may have marked the entry as being edited.
    Wert = ValueOfText(EditText());
    SetEditText(ShownText(Wert));
    FireSetWert();
    ShowAccepted();
    Accepted = true;
}

void TNumEingabe::EditKeyDown()
{
    // With " 12" accepted, the key 7 gives "7"; the next key finds Accepted false and adds to it.
    if (Accepted)
        SetEditText(QString());
    Accepted = false;
}

// The handler runs twice for one call: first with the given value, then from AcceptInput with the
// value read back from its text.
void TNumEingabe::TakeWert(double value)
{
    Wert = value;
    SetEditText(ShownText(Wert));
    FireSetWert();
    AcceptInput();
}

void TNumEingabe::HotkeyAction(int32_t action)
{
    if (action == 1)
        Wert = 0;
    else if (action == 2)
        Wert = Vorgabe;
    // Any other action shows and announces the present value again.
    TakeWert(Wert);
}

void TNumEingabe::ApplyStartValue()
{
    TakeWert(Vorgabe);
}

void TNumEingabe::SaveSettings(TIniFile& ini, const QString& path)
{
    ini.WriteString(path + QLatin1Char('.') + ElementName, QStringLiteral("Value"), EditText());
}

bool TNumEingabe::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    bool result = true;
    if (checkOnly) {
        result = ini.ValueExists(section, QStringLiteral("Value"));
    } else {
        // A missing key reads as "0", so the element then goes to 0 and does not keep its former
        // value.
        const QString text = ini.ReadString(section, QStringLiteral("Value"), QStringLiteral("0"));
        SetEditText(QLatin1Char(' ') + text.trimmed());
        Wert = ValueOfText(text);
        FireSetWert();
    }
    AcceptInput();
    return result;
}

void TNumEingabe::WebSubmit(const QString& value)
{
    TakeWert(ValueOfText(value));
}

int TNumEingabe::EditProperties()
{
    QString preset = FloatToText(Vorgabe);
    const int result = RunPropertyDialog(18160, [&](TPropScrollbox& sheet) {
        sheet.AddEditProp(Translate(QStringLiteral("Vorgabe")), preset, 0, 64);
    });
    // Also after Cancel: the start value is what its row shows.
    Vorgabe = ValueOfText(preset);
    return result;
}

void TNumEingabe::WriteVorgabe(TWriter& writer)
{
    writer.WriteBuffer(&Vorgabe, sizeof(Vorgabe));
}

void TNumEingabe::ReadVorgabe(TReader& reader)
{
    const QByteArray raw = reader.ReadBytes(sizeof(double));
    double value = 0;
    // Copied bytewise because a byte array promises no alignment for a double. The bits may also
    // form NaN or infinity, so Finite follows.
    std::memcpy(&value, raw.constData(), sizeof(value));
    Vorgabe = Finite(value);
}

// Changes only what is shown: Wert keeps its value and nothing is announced until ApplyStartValue
// or an accept.
void TNumEingabe::ShowVorgabe()
{
    SetEditText(ShownText(Vorgabe));
    Accepted = true;
}
