#include "core/model/SettingsFields.h"

#include "platform/Filer.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// Calls apply with the field's member pointer; a field without a member does nothing.
template <class F>
void VisitMember(const TSettingsField& f, F&& apply)
{
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>)
                apply(member);
        },
        f.Target);
}

// A number into a numeric or truth member; a text member takes none. A whole-number member
// takes the number's low bits, as an assignment from int would (a choice of none, -1, into a
// byte gives 255); a number beyond 64 bits, or none at all (a state file may say "nan" or
// "1e300"), counts as the lowest 64-bit number, whose low bits are 0, as the processor's own
// conversion gives.
template <class T>
void StoreNumber(T* member, Extended value)
{
    constexpr Extended kWholeLimit = 9223372036854775808.0L;  // 2^63
    if constexpr (std::is_same_v<T, bool>)
        *member = value != 0;
    else if constexpr (std::is_integral_v<T>)
        *member = static_cast<T>(value >= -kWholeLimit && value < kWholeLimit
                                     ? static_cast<int64_t>(value)
                                     : std::numeric_limits<int64_t>::min());
    else if constexpr (std::is_arithmetic_v<T>)
        *member = static_cast<T>(value);
}

void SetWhole(const TSettingsField& f, int64_t value)
{
    if (f.Clamped)
        value = std::clamp<int64_t>(value, f.ReadMin, f.ReadMax);
    f.SetValue(static_cast<Extended>(value));
}

} // namespace

Extended TSettingsField::Value() const
{
    return std::visit(
        [](auto member) -> Extended {
            if constexpr (std::is_same_v<decltype(member), std::monostate>
                          || std::is_same_v<decltype(member), QString*>)
                return 0.0L;
            else
                return static_cast<Extended>(*member);
        },
        Target);
}

void TSettingsField::SetValue(Extended value) const
{
    VisitMember(*this, [&](auto* member) { StoreNumber(member, value); });
}

TSettingsFields& TSettingsFields::AddTarget(TSettingsField::TTarget target, TStreamKind stream)
{
    TSettingsField& f = m_fields.emplace_back();
    f.Target = target;
    f.Stream = stream;
    return *this;
}

TSettingsFields& TSettingsFields::Add(Extended& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(double& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(int32_t& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(int16_t& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(uint16_t& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(uint8_t& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(bool& m, TStreamKind s) { return AddTarget(&m, s); }
TSettingsFields& TSettingsFields::Add(QString& m, TStreamKind s) { return AddTarget(&m, s); }

TSettingsFields& TSettingsFields::Add(TSettingsRecord record)
{
    TSettingsField& f = m_fields.emplace_back();
    f.Record = std::move(record);
    f.Row = f.Record.AddRows ? TRowKind::Record : TRowKind::None;
    return *this;
}

TSettingsFields& TSettingsFields::Caption(const QString& caption)
{
    m_fields.emplace_back();
    return SetRow(TRowKind::Caption, caption);
}

TSettingsFields& TSettingsFields::Since(uint8_t version)
{
    m_fields.back().Since = version;
    return *this;
}

TSettingsFields& TSettingsFields::StoredIf(bool stored)
{
    m_fields.back().Stored = stored;
    return *this;
}

TSettingsFields& TSettingsFields::Within(int32_t min, int32_t max)
{
    TSettingsField& f = m_fields.back();
    f.Clamped = true;
    f.ReadMin = min;
    f.ReadMax = max;
    return *this;
}

TSettingsFields& TSettingsFields::MaxLength(int length)
{
    m_fields.back().MaxLength = length;
    return *this;
}

TSettingsFields& TSettingsFields::SetRow(TRowKind row, const QString& caption)
{
    TSettingsField& f = m_fields.back();
    f.Row = row;
    f.Caption = caption;
    return *this;
}

TSettingsFields& TSettingsFields::Edit(const QString& caption, int width)
{
    m_fields.back().Width = width;
    return SetRow(TRowKind::Edit, caption);
}

TSettingsFields& TSettingsFields::Spin(const QString& caption, int32_t min, int32_t max,
                                       int width)
{
    TSettingsField& f = m_fields.back();
    f.Min = min;
    f.Max = max;
    f.Width = width;
    return SetRow(TRowKind::Spin, caption);
}

TSettingsFields& TSettingsFields::Check(const QString& caption)
{
    return SetRow(TRowKind::Check, caption);
}

TSettingsFields& TSettingsFields::Combo(const QString& caption, const QStringList& items,
                                        int width)
{
    TSettingsField& f = m_fields.back();
    f.Items = items;
    f.Width = width;
    return SetRow(TRowKind::Combo, caption);
}

TSettingsFields& TSettingsFields::Color(const QString& caption)
{
    return SetRow(TRowKind::Color, caption);
}

TSettingsFields& TSettingsFields::Range(const QString& caption)
{
    return SetRow(TRowKind::Range, caption);
}

TSettingsFields& TSettingsFields::State(const QString& key, int output)
{
    TSettingsField& f = m_fields.back();
    f.StateKey = key;
    f.StateOutput = output;
    return *this;
}

TSettingsFields& TSettingsFields::StateKeeping(const QString& key)
{
    m_fields.back().StateKeeps = true;
    return State(key);
}

TSettingsFields& TSettingsFields::Ini(const QString& key)
{
    m_fields.back().IniKey = key;
    return *this;
}

bool TSettingsFields::HasState() const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [](const TSettingsField& f) { return !f.StateKey.isEmpty(); });
}

bool TSettingsFields::HasIni() const
{
    return std::any_of(m_fields.begin(), m_fields.end(),
                       [](const TSettingsField& f) { return !f.IniKey.isEmpty(); });
}

void TSettingsFields::Write(TWriter& writer) const
{
    for (const TSettingsField& f : m_fields) {
        if (!f.Stored)
            continue;
        if (f.Record.Write) {
            f.Record.Write(writer);
            continue;
        }
        switch (f.Stream) {
        case TStreamKind::None: break;
        case TStreamKind::Float: writer.WriteFloat(f.Value()); break;
        case TStreamKind::RawExtended: writer.WriteRawExtended(f.Value()); break;
        case TStreamKind::Integer: writer.WriteInteger(static_cast<int32_t>(f.Value())); break;
        case TStreamKind::Boolean: writer.WriteBoolean(f.Value() != 0); break;
        case TStreamKind::String:
            if (const auto* text = std::get_if<QString*>(&f.Target))
                writer.WriteString(**text);
            break;
        case TStreamKind::RawShortString:
            if (const auto* text = std::get_if<QString*>(&f.Target))
                writer.WriteRawShortString(**text, f.MaxLength);
            break;
        case TStreamKind::RawByte: writer.WriteRawByte(static_cast<uint8_t>(f.Value())); break;
        case TStreamKind::RawInt16: writer.WriteRawInt16(static_cast<int16_t>(f.Value())); break;
        case TStreamKind::RawInt32: writer.WriteRawInt32(static_cast<int32_t>(f.Value())); break;
        case TStreamKind::RawDouble: {
            const double value = static_cast<double>(f.Value());
            writer.WriteBuffer(&value, 8);
            break;
        }
        }
    }
}

void TSettingsFields::Read(TReader& reader, uint8_t version) const
{
    for (const TSettingsField& f : m_fields) {
        if (!f.Stored || version < f.Since)
            continue;
        if (f.Record.Read) {
            f.Record.Read(reader, version);
            continue;
        }
        switch (f.Stream) {
        case TStreamKind::None: break;
        case TStreamKind::Float: f.SetValue(reader.ReadFloat()); break;
        case TStreamKind::RawExtended: f.SetValue(reader.ReadRawExtended()); break;
        case TStreamKind::Integer: SetWhole(f, reader.ReadInteger()); break;
        case TStreamKind::Boolean: SetWhole(f, reader.ReadBoolean() ? 1 : 0); break;
        case TStreamKind::String:
            if (auto* const* text = std::get_if<QString*>(&f.Target))
                **text = reader.ReadString();
            break;
        case TStreamKind::RawShortString:
            if (auto* const* text = std::get_if<QString*>(&f.Target))
                **text = reader.ReadRawShortString(f.MaxLength);
            break;
        case TStreamKind::RawByte: SetWhole(f, reader.ReadRawByte()); break;
        case TStreamKind::RawInt16: SetWhole(f, reader.ReadRawInt16()); break;
        case TStreamKind::RawInt32: SetWhole(f, reader.ReadRawInt32()); break;
        case TStreamKind::RawDouble: {
            double value = 0;
            reader.ReadBuffer(&value, 8);
            f.SetValue(value);
            break;
        }
        }
    }
}

void TSettingsFields::SaveState(TIniFile& ini, const QString& section) const
{
    for (const TSettingsField& f : m_fields) {
        if (f.StateKey.isEmpty())
            continue;
        if (std::holds_alternative<bool*>(f.Target))
            ini.WriteBool(section, f.StateKey, f.Value() != 0);
        else
            ini.WriteFloat(section, f.StateKey, static_cast<double>(f.Value()));
    }
}

void TSettingsFields::LoadState(const TIniFile& ini, const QString& section) const
{
    for (const TSettingsField& f : m_fields) {
        if (f.StateKey.isEmpty())
            continue;
        if (auto* const* flag = std::get_if<bool*>(&f.Target)) {
            **flag = ini.ReadBool(section, f.StateKey, f.StateKeeps && **flag);
            continue;
        }
        const double fallback = f.StateKeeps ? static_cast<double>(f.Value()) : 0.0;
        const Extended value = ini.ReadFloat(section, f.StateKey, fallback);
        f.SetValue(value);
    }
}

void TSettingsFields::SaveIni(TIniFile& ini, const QString& section) const
{
    for (const TSettingsField& f : m_fields) {
        if (f.IniKey.isEmpty())
            continue;
        if (const auto* text = std::get_if<QString*>(&f.Target))
            ini.WriteString(section, f.IniKey, **text);
        else if (std::holds_alternative<bool*>(f.Target))
            ini.WriteBool(section, f.IniKey, f.Value() != 0);
        else
            ini.WriteInteger(section, f.IniKey, static_cast<int32_t>(f.Value()));
    }
}

void TSettingsFields::LoadIni(const TIniFile& ini, const QString& section) const
{
    for (const TSettingsField& f : m_fields) {
        if (f.IniKey.isEmpty())
            continue;
        if (auto* const* text = std::get_if<QString*>(&f.Target))
            **text = ini.ReadString(section, f.IniKey, **text);
        else if (auto* const* flag = std::get_if<bool*>(&f.Target))
            **flag = ini.ReadBool(section, f.IniKey, **flag);
        else
            SetWhole(f, ini.ReadInteger(section, f.IniKey, static_cast<int32_t>(f.Value())));
    }
}
