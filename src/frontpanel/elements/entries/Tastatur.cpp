/*
 * Records what is typed into a text field: the field hands typed characters and key releases to
 * its element before Qt's own handling, and the element keeps the last code and the held state.
 */
#include "frontpanel/elements/entries/Tastatur.h"

#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"

#include <QKeyEvent>

#include <algorithm>

TTastaturField::TTastaturField(TTastatur* owner)
    : QPlainTextEdit(owner)
    , m_owner(owner)
{
}

void TTastaturField::keyPressEvent(QKeyEvent* event)
{
    // Enter types a carriage return, as the field's text has it.
    const QString typed = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                              ? QStringLiteral("\r")
                              : event->text();
    // Keys without text, such as Shift or the arrows, leave the last code and the held state as
    // they are.
    if (!typed.isEmpty())
        m_owner->CharTyped(typed.at(0));
    QPlainTextEdit::keyPressEvent(event);
}

void TTastaturField::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat sends releases while the key is still down; counting them would drop Gedrueckt
    // in between.
    if (!event->isAutoRepeat())
        m_owner->KeyReleased();
    QPlainTextEdit::keyReleaseEvent(event);
}

TTastatur::TTastatur(QWidget* owner)
    : TTextAreaElement(owner)
{
    BevelInner = bvLowered;
    BevelWidth = 2;
    Field = new TTastaturField(this);
    // Comes before the background is set, which colours the area only once the element knows it.
    SetArea(Field);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(Field);
    SetHintergrundFarbe(0xFFFFFF);
    resize(128, 32);
    Hint = Lang3Q("ASCII-Eingabefeld", "ASCII input field", "Entrée de saisie ASCII");
}

void TTastatur::CharTyped(QChar c)
{
    // The cast keeps codes above 127 positive: "ä" becomes 228.
    Zeichen = uint8_t(ToCp1252(QString(c)).at(0));
    Gedrueckt = true;
}

void TTastatur::KeyReleased()
{
    Gedrueckt = false;
}

void TTastatur::SaveSettings(TIniFile& ini, const QString& path)
{
    ini.WriteInteger(path + QLatin1Char('.') + ElementName, QStringLiteral("Value"), Zeichen);
}

// With checkOnly nothing is changed. Otherwise a missing key loads as 0; the held state is not
// stored.
bool TTastatur::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Value"));
    // The code is a byte: a stored value outside 0 .. 255 is taken at the nearer end.
    Zeichen = uint8_t(std::clamp(ini.ReadInteger(section, QStringLiteral("Value"), 0), 0, 255));
    return true;
}
