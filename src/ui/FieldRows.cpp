/*
 * Moves settings between a field list and the rows of a property sheet by way of copies. The
 * constructor fills one copy per field and keeps a second set as shown; AddTo binds the rows to
 * the first set, and Take compares both sets and writes back the differences. The three loops rely
 * on the same index for field, copy and shown value, so the field list must keep its order and
 * size meanwhile.
 */
#include "ui/FieldRows.h"

#include "core/model/SettingsFields.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cstdint>
#include <variant>

TFieldRows::TFieldRows(const TSettingsFields& fields)
    : m_fields(fields), m_copies(fields.Fields().size())
{
    const auto& list = fields.Fields();
    for (size_t i = 0; i < list.size(); ++i) {
        const TSettingsField& f = list[i];
        TCopy& c = m_copies[i];
        switch (f.Row) {
        case TRowKind::Spin:
        case TRowKind::Combo:
        case TRowKind::Color:
            // Only whole-number rows take the member as a whole number: a limit of 1e12 in
            // an int would be undefined.
            c.number = static_cast<int32_t>(std::clamp<Extended>(f.Value(), INT32_MIN, INT32_MAX));
            break;
        case TRowKind::Check: c.flag = f.Value() != 0; break;
        case TRowKind::Edit:
        case TRowKind::Range:
            // A field with a string target is copied as it is; any other value is shown as number
            // text.
            if (const auto* text = std::get_if<QString*>(&f.Target))
                c.text = **text;
            else
                c.text = ValueToText(f.Value());
            // A range spans two fields: this one holds the minimum, the next one in the list the
            // maximum.
            if (f.Row == TRowKind::Range && i + 1 < list.size())
                c.text2 = ValueToText(list[i + 1].Value());
            break;
        case TRowKind::None:
        case TRowKind::Caption:
        case TRowKind::Record: break;
        }
    }
    m_shown = m_copies;
}

void TFieldRows::AddTo(TPropScrollbox& sheet)
{
    const auto& list = m_fields.Fields();
    for (size_t i = 0; i < list.size(); ++i) {
        const TSettingsField& f = list[i];
        // A reference into m_copies, since the rows write to it later; resizing the vector after
        // this would leave them with dangling addresses.
        TCopy& c = m_copies[i];
        switch (f.Row) {
        case TRowKind::None: break;
        case TRowKind::Caption: sheet.AddCaptionProp(f.Caption); break;
        case TRowKind::Edit: sheet.AddEditProp(f.Caption, c.text, f.MaxLength, f.Width); break;
        case TRowKind::Spin: sheet.AddSpinProp(f.Caption, c.number, f.Min, f.Max, f.Width); break;
        case TRowKind::Check: sheet.AddCheckProp(f.Caption, c.flag); break;
        case TRowKind::Combo: sheet.AddComboProp(f.Caption, c.number, f.Items, f.Width); break;
        case TRowKind::Color: sheet.AddColorProp(f.Caption, c.number); break;
        case TRowKind::Range: sheet.AddRangeProp(f.Caption, c.text, c.text2); break;
        // A record brings its own rows and copies nothing here, so AddRows must be set, while Take
        // accepts a missing TakeRows.
        case TRowKind::Record: f.Record.AddRows(sheet); break;
        }
    }
}

void TFieldRows::Take() const
{
    const auto& list = m_fields.Fields();
    for (size_t i = 0; i < list.size(); ++i) {
        const TSettingsField& f = list[i];
        const TCopy& c = m_copies[i];
        const TCopy& shown = m_shown[i];
        switch (f.Row) {
        case TRowKind::None:
        case TRowKind::Caption: break;
        case TRowKind::Edit:
            if (c.text == shown.text)
                break;
            if (auto* const* text = std::get_if<QString*>(&f.Target))
                **text = f.MaxLength > 0 ? c.text.left(f.MaxLength) : c.text;
            else
                f.SetValue(TextToValue(c.text));
            break;
        case TRowKind::Range:
            // Both ends are compared separately, so changing the maximum does not rewrite the
            // minimum from its text.
            if (c.text != shown.text)
                f.SetValue(TextToValue(c.text));
            if (i + 1 < list.size() && c.text2 != shown.text2)
                list[i + 1].SetValue(TextToValue(c.text2));
            break;
        case TRowKind::Check:
            if (c.flag != shown.flag)
                f.SetValue(c.flag ? 1.0L : 0.0L);
            break;
        case TRowKind::Spin:
        case TRowKind::Combo:
        case TRowKind::Color:
            // Also protects values the copy cannot hold: a member of 1e12 is shown as 2147483647,
            // and stays 1e12 if the row is not touched.
            if (c.number != shown.number)
                f.SetValue(c.number);
            break;
        case TRowKind::Record:
            if (f.Record.TakeRows)
                f.Record.TakeRows();
            break;
        }
    }
}
