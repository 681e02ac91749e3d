// The field list of a class's settings: every stream kind writes what its writer call writes
// and reads it back; version and class rules leave a field out; whole numbers read are kept in
// their range; the state file keeps the keyed fields, with or without keeping a value that has
// no entry.

#include "common/StreamBytes.h"
#include "core/model/SettingsFields.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace settings_fields_test {

// Checks a list of settings fields that is bound to the members of a struct and moves them to and
// from binary records and sections of a state file. The first test compares each stream kind with
// a direct writer call and reads the bytes into a second struct; the second applies range, version
// and storage rules; the third saves and loads state. A field refers to its member and holds no
// copy, so members may change after Add but must live as long as the list is used.
struct TMembers {
    Extended x = 0;
    double d = 0;
    int32_t i = 0;
    int16_t s = 0;
    uint8_t b = 0;
    bool f = false;
    QString t;
};

TEST(SettingsFieldsTest, EveryStreamKindWritesAsItsWriterAndReadsBack)
{
    // One case per stream kind. The same value stands in set, direct and same, so a change to one
    // needs the other two. It must also differ from the zero defaults of TMembers, or the read
    // check would pass with nothing read.
    struct TCase {
        const char* name;
        std::function<void(TSettingsFields&, TMembers&)> field;
        std::function<void(TMembers&)> set;
        std::function<void(TWriter&)> direct;
        std::function<bool(const TMembers&)> same;
    } const cases[] = {
        {"Float", [](auto& f, auto& m) { f.Add(m.x, TStreamKind::Float); },
         [](auto& m) { m.x = -1.25L; }, [](TWriter& w) { w.WriteFloat(-1.25L); },
         [](const auto& m) { return m.x == -1.25L; }},
        {"RawExtended", [](auto& f, auto& m) { f.Add(m.x, TStreamKind::RawExtended); },
         [](auto& m) { m.x = 1e300L; }, [](TWriter& w) { w.WriteRawExtended(1e300L); },
         [](const auto& m) { return m.x == 1e300L; }},
        {"Integer", [](auto& f, auto& m) { f.Add(m.i, TStreamKind::Integer); },
         [](auto& m) { m.i = -70000; }, [](TWriter& w) { w.WriteInteger(-70000); },
         [](const auto& m) { return m.i == -70000; }},
        {"Boolean", [](auto& f, auto& m) { f.Add(m.f, TStreamKind::Boolean); },
         [](auto& m) { m.f = true; }, [](TWriter& w) { w.WriteBoolean(true); },
         [](const auto& m) { return m.f; }},
        {"String", [](auto& f, auto& m) { f.Add(m.t, TStreamKind::String); },
         [](auto& m) { m.t = QStringLiteral("Größe"); },
         [](TWriter& w) { w.WriteString(QStringLiteral("Größe")); },
         [](const auto& m) { return m.t == QStringLiteral("Größe"); }},
        {"RawShortString",
         [](auto& f, auto& m) { f.Add(m.t, TStreamKind::RawShortString).MaxLength(8); },
         [](auto& m) { m.t = QStringLiteral("Größe"); },
         [](TWriter& w) { w.WriteRawShortString(QStringLiteral("Größe"), 8); },
         [](const auto& m) { return m.t == QStringLiteral("Größe"); }},
        {"RawByte", [](auto& f, auto& m) { f.Add(m.b, TStreamKind::RawByte); },
         [](auto& m) { m.b = 200; }, [](TWriter& w) { w.WriteRawByte(200); },
         [](const auto& m) { return m.b == 200; }},
        {"RawInt16", [](auto& f, auto& m) { f.Add(m.s, TStreamKind::RawInt16); },
         [](auto& m) { m.s = -300; }, [](TWriter& w) { w.WriteRawInt16(-300); },
         [](const auto& m) { return m.s == -300; }},
        {"RawInt32", [](auto& f, auto& m) { f.Add(m.i, TStreamKind::RawInt32); },
         [](auto& m) { m.i = 0x123456; }, [](TWriter& w) { w.WriteRawInt32(0x123456); },
         [](const auto& m) { return m.i == 0x123456; }},
        {"RawDouble", [](auto& f, auto& m) { f.Add(m.d, TStreamKind::RawDouble); },
         [](auto& m) { m.d = 0.1; },
         [](TWriter& w) {
             const double v = 0.1;
             // Writes the 8 bytes of the double as they lie in memory; the named variable is there
             // because the call needs an address.
             w.WriteBuffer(&v, 8);
         },
         [](const auto& m) { return m.d == 0.1; }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Reading goes into a second struct through its own list, so the result cannot be a
        // leftover of the values written.
        TMembers from, to;
        TSettingsFields out, in;
        // Bound before k.set assigns the value, so the bytes match only if Write reads the member
        // at the time of the call.
        k.field(out, from);
        k.field(in, to);
        k.set(from);
        const QByteArray bytes = BytesOf([&](TWriter& w) { out.Write(w); });
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(bytes.toHex(), BytesOf(k.direct).toHex());
        EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { in.Read(r, 44); }), 0);
        EXPECT_TRUE(k.same(to));
    }
}

TEST(SettingsFieldsTest, VersionAndClassRulesLeaveFieldsOutAndReadNumbersStayInRange)
{
    TMembers m;
    m.i = 7;
    m.s = 9;
    TSettingsFields fields;
    // Limits a number that is read and does not reject it: 500 becomes 100 and -5 becomes 1.
    fields.Add(m.i, TStreamKind::Integer).Within(1, 100);
    // Reading a record of version 2 skips this field and leaves 9 in the member; version 3 reads
    // it. Writing pays no heed to the version.
    fields.Add(m.s, TStreamKind::Integer).Since(3);
    // Takes no part in the record either way: the bytes below hold two integers, and reading
    // version 3 expects no boolean after them.
    fields.Add(m.f, TStreamKind::Boolean).StoredIf(false);
    // A caption adds nothing to the record.
    fields.Caption(QStringLiteral("Band"));
    // The record the class writes holds every stored field, whatever the version.
    EXPECT_EQ(BytesOf([&](TWriter& w) { fields.Write(w); }).toHex(),
              BytesOf([](TWriter& w) {
                  // Fields are written in the order they were added, so this order has to match
                  // the Add calls above.
                  w.WriteInteger(7);
                  w.WriteInteger(9);
              }).toHex());
    // A version-2 record ends before the field of version 3, which keeps its value.
    const QByteArray old = BytesOf([](TWriter& w) { w.WriteInteger(500); });
    EXPECT_EQ(ReadBytes(old, [&](TReader& r) { fields.Read(r, 2); }), 0);
    EXPECT_EQ(m.i, 100);
    EXPECT_EQ(m.s, 9);
    const QByteArray low = BytesOf([](TWriter& w) {
        w.WriteInteger(-5);
        w.WriteInteger(12);
    });
    EXPECT_EQ(ReadBytes(low, [&](TReader& r) { fields.Read(r, 3); }), 0);
    EXPECT_EQ(m.i, 1);
    EXPECT_EQ(m.s, 12);
}

TEST(SettingsFieldsTest, StateKeepsKeyedFieldsAndOnlyKeepingOnesSurviveAMissingEntry)
{
    TMembers m;
    TSettingsFields fields;
    fields.Add(m.x, TStreamKind::Float);
    EXPECT_FALSE(fields.HasState());
    // Added without a stream kind, so it belongs to the state alone: the last check finds only the
    // float of m.x in the record.
    fields.Add(m.d).State(QStringLiteral("Value"), 0);
    fields.Add(m.f).State(QStringLiteral("On"));
    fields.Add(m.i).StateKeeping(QStringLiteral("Count"));
    EXPECT_TRUE(fields.HasState());
    // Index 1 is m.d, because fields keep the order of their Add calls and m.x comes first.
    EXPECT_EQ(fields.Fields()[1].StateOutput, 0);

    m.d = 2.5;
    m.f = true;
    m.i = 4;
    TIniFile ini = TIniFile::InMemory();
    fields.SaveState(ini, QStringLiteral("MAIN.X1"));
    // m.x has no key and so leaves no entry; the others appear in the order they were added.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("MAIN.X1")),
              QStringList({QStringLiteral("Value"), QStringLiteral("On"), QStringLiteral("Count")}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("MAIN.X1"), QStringLiteral("On"), QString()),
              QStringLiteral("1"));
    // Assigns into the same object, so the fields stay bound while every member returns to its
    // default.
    m = TMembers{};
    fields.LoadState(ini, QStringLiteral("MAIN.X1"));
    EXPECT_EQ(m.d, 2.5);
    EXPECT_TRUE(m.f);
    EXPECT_EQ(m.i, 4);

    TIniFile empty = TIniFile::InMemory();
    // With no entries, the State fields fall back to 0 and false, while the StateKeeping field
    // holds on to 4.
    fields.LoadState(empty, QStringLiteral("MAIN.X1"));
    EXPECT_EQ(m.d, 0.0);
    EXPECT_FALSE(m.f);
    EXPECT_EQ(m.i, 4);
    // A whole number given as noise beyond 64 bits, or as no number, reads 0.
    for (const char* noise : {"1e300", "-1e300", "nan", "inf"}) {
        TIniFile odd = TIniFile::InMemory();
        odd.WriteString(QStringLiteral("MAIN.X1"), QStringLiteral("Count"),
                        QString::fromLatin1(noise));
        // Set again for each text, so that 0 shows the entry was found and read; a missing entry
        // would have left 4.
        m.i = 4;
        fields.LoadState(odd, QStringLiteral("MAIN.X1"));
        EXPECT_EQ(m.i, 0) << noise;
    }
    // The state file is no part of the record.
    EXPECT_EQ(BytesOf([&](TWriter& w) { fields.Write(w); }).toHex(),
              BytesOf([](TWriter& w) { w.WriteFloat(0); }).toHex());
}

} // namespace settings_fields_test
