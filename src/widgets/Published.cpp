/*
 * Keeps a table of named properties, pairing for each a function that writes its value with one
 * that reads a value and passes it to a setter. A component's Publish fills the table through the
 * typed methods, which all come down to Add; writing walks the entries in order, reading finds one
 * by name. Values are taken at the moment of publishing, so a table is written at once, while its
 * setters act on the live object, which must outlive the table. Between BeginReading and
 * EndReading one table serves every read; otherwise each read builds its own.
 */
#include "widgets/Published.h"

#include "platform/Colors.h"
#include "platform/FontStyle.h"
#include "platform/Filer.h"
#include "widgets/Bevel.h"
#include "widgets/Caption3D.h"
#include "widgets/GlyphTextLayout.h"
#include "widgets/PlainText.h"

#include <QWidget>

namespace {

constexpr TWLXNamedValue kColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
    {"clMedGray", clMedGray}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption}, {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText}, {"clWindowText", clWindowText}, {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}, {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption}, {"clMenuHighlight", clMenuHighlight},
    {"clMenuBar", clMenuBar}};

// Looked up through Named, -21 is written as crHandPoint, and crhandpoint in any case of letters
// reads back as -21.
constexpr TWLXNamedValue kCursors[] = {
    {"crDefault", 0}, {"crNone", -1}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4},
    {"crSize", -5}, {"crSizeNESW", -6}, {"crSizeNS", -7}, {"crSizeNWSE", -8}, {"crSizeWE", -9},
    {"crUpArrow", -10}, {"crHourGlass", -11}, {"crDrag", -12}, {"crNoDrop", -13},
    {"crHSplit", -14}, {"crVSplit", -15}, {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18},
    {"crAppStart", -19}, {"crHelp", -20}, {"crHandPoint", -21}, {"crSizeAll", -22}};

// Two names share Qt::SolidLine. Named writes the first entry with a matching value, so a solid
// line is written as psSolid, while psInsideFrame is still accepted on reading. Swapping the two
// would change what is written.
constexpr TWLXNamedValue kPenStyles[] = {
    {"psSolid", Qt::SolidLine}, {"psDash", Qt::DashLine}, {"psDot", Qt::DotLine},
    {"psDashDot", Qt::DashDotLine}, {"psDashDotDot", Qt::DashDotDotLine}, {"psClear", Qt::NoPen},
    {"psInsideFrame", Qt::SolidLine}};

// For a set, a name's position is its bit: fsBold is bit 0 and fsStrikeOut bit 3. Reordering the
// names would change the meaning of the bits.
constexpr const char* kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// For an enumeration, a name's position is the number that the setter casts to the enum, so this
// table and those below must follow the order of their enum's values, with no gaps.
constexpr const char* kThreeDStyles[] = {"tdNone", "tdSunken", "tdRaised", "tdSunkenShadow",
                                         "tdRaisedShadow", "tdPColorSunken", "tdPColorRaised",
                                         "tdShadow", "tdOutline", "tdExtrude", "tdExtrudeEnh"};
constexpr const char* kOrientations[] = {"toBottomLeft", "toBottomRight", "toTopLeft", "toTopRight"};
constexpr const char* kDisabledStyles[] = {"dsAuto", "dsStandard", "ds3d", "dsNone"};
constexpr const char* kAlignments[] = {"agTopLeft", "agTopCenter", "agTopRight",
                                       "agCenterLeft", "agCenter", "agCenterRight",
                                       "agBottomLeft", "agBottomCenter", "agBottomRight"};
constexpr const char* kTextArranges[] = {"taLeft", "taLeftTop", "taRight", "taRightTop",
                                         "taTop", "taTopLeft", "taBottom", "taBottomLeft"};
constexpr const char* kBevelStyles[] = {"bvNone", "bvLowered", "bvRaised", "bvFrameLowered",
                                        "bvFrameRaised", "bvNormal", "bvShadow"};
constexpr const char* kBevelModes[] = {"bmCustom", "bmStandard", "bmEdge", "bmWindows"};
constexpr const char* kBorderStyles[] = {
    "lsNone", "lsSingle", "lsLowered", "lsRaised", "lsRaisedspb", "lsLoweredspb", "lsRaisedExt",
    "lsLoweredExt", "lsFrameInset", "lsFrameOffset", "lsWindowBorder", "lsSingleRaised",
    "lsSingleLowered", "lsDoubleRaised", "lsDoubleLowered"};
constexpr const char* kEdgeStyles[] = {"etRaisedInner", "etRaisedOuter", "etSunkenInner",
                                       "etSunkenOuter", "etBump", "etEtched", "etRaised", "etSunken"};
// Used as a set: BorderSides of 9 (bits 0 and 3) is written as fsBottom and fsTop.
constexpr const char* kFrameSides[] = {"fsBottom", "fsLeft", "fsRight", "fsTop"};

// Position of name in names, ignoring case. An unknown name throws instead of giving -1, so
// callers can cast the result or shift by it without a check.
int IndexOf(TWLXNames names, const QString& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    throw EFilerError::invalidPropertyValue();
}

// Names of the bits that are set, in table order: for the font styles, 5 (bits 0 and 2) gives
// fsBold and fsUnderline. Bits beyond the end of the table are dropped.
QStringList SetNames(unsigned bits, TWLXNames names)
{
    QStringList elements;
    for (size_t i = 0; i < names.size(); ++i)
        if (bits & (1u << i))
            elements.append(QLatin1String(names[i]));
    return elements;
}

// The inverse of SetNames. The order of the elements does not matter and a repeated one changes
// nothing; an unknown one throws out of IndexOf. An empty list gives 0.
unsigned SetBits(const QStringList& elements, TWLXNames names)
{
    unsigned bits = 0;
    for (const QString& element : elements)
        bits |= 1u << IndexOf(names, element);
    return bits;
}

} // namespace

const TWLXNamedValues kColorNames{kColors};
const TWLXNamedValues kCursorNames{kCursors};
const TWLXNamedValues kPenStyleNames{kPenStyles};
const TWLXNames kFontStyleNames{kFontStyles};

// Every property ends up here. One that is not stored gets an empty write function, which Write
// passes over, but it keeps its read function, so a file that names it can still be read. The name
// gets the prefix of the objects being published around it.
TWLXPublished& TWLXPublished::Add(const char* name, bool stored, TWrite write, TRead read)
{
    Entry entry{m_prefix + QLatin1String(name), stored ? std::move(write) : TWrite(), std::move(read)};
    // A derived class's entry takes the place of its base's.
    for (Entry& existing : m_entries)
        if (existing.Name.compare(entry.Name, Qt::CaseInsensitive) == 0) {
            // Replacing in place keeps the base's position in the writing order and leaves the
            // number of entries unchanged, so the indexes that Read keeps by name stay right. It
            // also keeps names unique regardless of case, which Read's size test relies on.
            existing = std::move(entry);
            return *this;
        }
    m_entries.push_back(std::move(entry));
    return *this;
}

TWLXPublished& TWLXPublished::Custom(const char* name,
                                     std::function<void(TWLXComponentWriter&, const QString&)> write,
                                     std::function<void(TWLXComponentReader&)> read)
{
    // Counted as stored whatever the value, since the table has no default to compare with: write
    // is called each time and decides for itself what to put out.
    return Add(name, true, std::move(write), std::move(read));
}

TWLXPublished& TWLXPublished::Boolean(const char* name, bool value, bool fallback, std::function<void(bool)> set)
{
    // The pattern of the simple types: a value equal to fallback is left out of the file, so
    // fallback has to be what the object holds when nothing is read. The value is copied into the
    // write function, the setter moved into the read function.
    return Add(name, value != fallback,
               [value](TWLXComponentWriter& w, const QString& n) { w.WriteBoolean(n, value); },
               [set = std::move(set)](TWLXComponentReader& r) { set(r.ReadBoolean()); });
}

TWLXPublished& TWLXPublished::Integer(const char* name, int value, int fallback, std::function<void(int)> set)
{
    return Add(name, value != fallback,
               [value](TWLXComponentWriter& w, const QString& n) { w.WriteInteger(n, value); },
               [set = std::move(set)](TWLXComponentReader& r) { set(r.ReadInteger()); });
}

// A number with names for some of its values. It is written as a name where the table has one,
// else as a plain number; numbers tells whether reading takes a plain number too.
TWLXPublished& TWLXPublished::Named(const char* name, int32_t value, int32_t fallback, TWLXNamedValues names,
                                    std::function<void(int32_t)> set, bool numbers)
{
    auto write = [value, names](TWLXComponentWriter& w, const QString& n) {
        for (const TWLXNamedValue& named : names)
            if (named.Value == value) {
                w.WriteIdent(n, QLatin1String(named.Name));
                return;
            }
        w.WriteInteger(n, value);
    };
    auto read = [names, numbers, set = std::move(set)](TWLXComponentReader& r) {
        // The kind of the value decides which read to call: an identifier goes through the table,
        // anything else is either refused or read as an integer.
        const uint8_t tag = uint8_t(r.Reader().NextValue());
        if (tag != kValueIdent) {
            if (!numbers)
                throw EFilerError::invalidPropertyValue();
            set(r.ReadInteger());
            return;
        }
        const QString ident = r.ReadIdent();
        for (const TWLXNamedValue& named : names)
            if (ident.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
                set(named.Value);
                return;
            }
        // A name missing from the table is an error; the setter has not been called, so the object
        // keeps its value.
        throw EFilerError::invalidPropertyValue();
    };
    return Add(name, value != fallback, write, read);
}

TWLXPublished& TWLXPublished::String(const char* name, const QString& value, const QString& fallback,
                                     std::function<void(const QString&)> set)
{
    return Add(name, value != fallback,
               [value](TWLXComponentWriter& w, const QString& n) { w.WriteString(n, value); },
               [set = std::move(set)](TWLXComponentReader& r) { set(r.ReadString()); });
}

TWLXPublished& TWLXPublished::Char(const char* name, QChar value, QChar fallback, std::function<void(QChar)> set)
{
    return Add(name, value != fallback,
               [value](TWLXComponentWriter& w, const QString& n) { w.WriteString(n, QString(value)); },
               [set = std::move(set)](TWLXComponentReader& r) {
                   // A character is stored as a string of one UTF-16 unit. An empty string is
                   // refused, and so is a character that needs a surrogate pair, whose size is 2.
                   const QString s = r.ReadString();
                   if (s.size() != 1)
                       throw EFilerError::invalidPropertyValue();
                   set(s[0]);
               });
}

TWLXPublished& TWLXPublished::Enum(const char* name, int value, int fallback, TWLXNames names,
                                   std::function<void(int)> set)
{
    // The range test belongs to the decision to store because the write function indexes names
    // without checking. A fallback of -1 matches no valid value, so passing it makes every value
    // that has a name stored.
    return Add(name,
               value != fallback && value >= 0 && size_t(value) < names.size(),
               [names, value](TWLXComponentWriter& w, const QString& n) {
                   w.WriteIdent(n, QLatin1String(names[size_t(value)]));
               },
               [names, set = std::move(set)](TWLXComponentReader& r) { set(IndexOf(names, r.ReadIdent())); });
}

TWLXPublished& TWLXPublished::Set(const char* name, unsigned value, unsigned fallback, TWLXNames names,
                                  std::function<void(unsigned)> set)
{
    // The names are worked out while publishing, so the write function holds a finished list and
    // not the bits.
    return Add(name, value != fallback,
               [elements = SetNames(value, names)](TWLXComponentWriter& w, const QString& n) {
                                       w.WriteSet(n, elements);
                                   },
               [names, set = std::move(set)](TWLXComponentReader& r) { set(SetBits(r.ReadSet(), names)); });
}

TWLXPublished& TWLXPublished::Strings(const char* name, const QStringList& value, bool stored,
                                      std::function<void(const QStringList&)> set)
{
    // The list is stored one level down, as a property called Strings: with the name Lines at the
    // top level the entry becomes Lines.Strings. The prefix is put back afterwards so that the
    // next property is not taken for a part of this one.
    const QString outer = m_prefix;
    m_prefix = outer + QLatin1String(name) + QLatin1Char('.');
    // An empty list is never written, even when stored is true.
    Add("Strings", stored && !value.isEmpty(),
        [value](TWLXComponentWriter& w, const QString& n) { w.WriteStrings(n, value); },
        [set = std::move(set)](TWLXComponentReader& r) { set(r.ReadStrings()); });
    m_prefix = outer;
    return *this;
}

// Publishes the parts of a nested object under a dotted name. Calls nest: Height published inside
// Font inside Title becomes Title.Font.Height. publish runs at once and is not kept, so it may
// capture locals by reference, but the setters it hands over are kept and may not.
TWLXPublished& TWLXPublished::Object(const char* name, const std::function<void(TWLXPublished&)>& publish)
{
    const QString outer = m_prefix;
    m_prefix = outer + QLatin1String(name) + QLatin1Char('.');
    publish(*this);
    m_prefix = outer;
    return *this;
}

TWLXPublished& TWLXPublished::Font(const char* name, QWidget* widget)
{
    // The class library's default font height is -11.
    const QFont font = widget->font();
    // Only a font set on the widget itself is stored. For an inherited one the three parts below
    // are given their fallback values and so stay out of the file.
    const bool own = widget->testAttribute(Qt::WA_SetFont);
    // Heights are negative pixel counts. A font sized in points has a pixelSize of -1 and is
    // converted at 96 dots per inch: 8 points give 10.67, stored as -11.
    const int height = font.pixelSize() > 0 ? -font.pixelSize() : -qRound(font.pointSizeF() * 96 / 72);
    // Each setter starts from the font the widget has at that moment, so Name, Height and Style
    // read one after another add up instead of undoing each other. The setters hold copies of this
    // function, as they outlive the call.
    auto change = [widget](const std::function<void(QFont&)>& edit) {
        QFont f = widget->font();
        edit(f);
        widget->setFont(f);
    };
    return Object(name, [&](TWLXPublished& p) {
        p.String("Name", own ? font.family() : QString(), QString(),
                 [change](const QString& v) { change([&](QFont& f) { f.setFamily(v); }); });
        p.Integer("Height", own ? height : 0, 0, [change](int v) {
            change([&](QFont& f) {
                // A negative height is a size in pixels; a positive one is converted to points, 16
                // giving 12. Zero leaves the size alone, as QFont takes no size of zero.
                if (v < 0)
                    f.setPixelSize(-v);
                else if (v > 0)
                    f.setPointSizeF(v * 72.0 / 96);
            });
        });
        p.Set("Style", own ? FontStyleBits(font) : 0, 0, kFontStyleNames, [change](unsigned v) {
            change([&](QFont& f) { SetFontStyleBits(f, v); });
        });
    });
}

TWLXPublished& TWLXPublished::Control(QWidget* widget)
{
    // Qt also reports a widget as hidden when it has merely not been shown yet. Only one hidden by
    // an explicit call is published as not visible.
    const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    Boolean("Enabled", widget->isEnabled(), true, [widget](bool v) { widget->setEnabled(v); });
    String("Hint", widget->toolTip(), QString(), [widget](const QString& v) { SetToolTipText(widget, v); });
    // A window of its own is not shown by reading it.
    return Boolean("Visible", !hidden, true, [widget](bool v) {
        if (!v || widget->parentWidget())
            widget->setVisible(v);
    });
}

TWLXPublished& TWLXPublished::TabStop(QWidget* widget)
{
    // Only the Tab bit of the focus policy is looked at. Reading true gives focus by Tab and
    // click, reading false leaves focus by click alone.
    return Boolean("TabStop", widget->focusPolicy() & Qt::TabFocus, true, [widget](bool v) {
        widget->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
    });
}

TWLXPublished& TWLXPublished::Caption3D(const char* name, TWLX3DCaption& c)
{
    // SetDepth and SetColor choose their target by index: 0 is the light side, 1 the shadow side.
    // The fallback 0 of the enumerations stands for the first name, dsAuto and tdNone.
    return Object(name, [&c](TWLXPublished& p) {
        p.Enum("DisabledStyle", int(c.DisabledStyle()), 0, kDisabledStyles,
               [&c](int v) { c.SetDisabledStyle(TWLXDisabledStyle(v)); });
        p.Integer("LightDepth", c.LightDepth(), 1, [&c](int v) { c.SetDepth(0, v); });
        p.Integer("ShadowDepth", c.ShadowDepth(), 1, [&c](int v) { c.SetDepth(1, v); });
        p.Color("LightColor", c.LightColor(), clBtnHighlight, [&c](int32_t v) { c.SetColor(0, v); });
        p.Enum("Orientation", int(c.Orientation()), int(TWLXThreeDOrientation::toTopLeft), kOrientations,
               [&c](int v) { c.SetOrientation(TWLXThreeDOrientation(v)); });
        p.Color("ShadowColor", c.ShadowColor(), clBtnShadow, [&c](int32_t v) { c.SetColor(1, v); });
        p.Enum("Style", int(c.Style()), 0, kThreeDStyles, [&c](int v) { c.SetStyle(TWLXThreeDStyle(v)); });
        p.Integer("Tracing", c.Tracing(), 0, [&c](int v) { c.SetTracing(v); });
    });
}

TWLXPublished& TWLXPublished::Layout(const char* name, TWLXGlyphTextLayout& l)
{
    // In SetOffset, index 0 is the horizontal offset and 1 the vertical one.
    return Object(name, [&l](TWLXPublished& p) {
        // Stored whatever its value: the constructors' defaults differ.
        p.Enum("Alignment", int(l.Alignment()), -1, kAlignments,
               [&l](int v) { l.SetAlignment(TWLXAlignment(v)); });
        p.Enum("AlignText2Glyph", int(l.AlignText2Glyph()), int(TWLXTextArrange::taRight), kTextArranges,
               [&l](int v) { l.SetAlignText2Glyph(TWLXTextArrange(v)); });
        p.Integer("OffsetX", l.OffsetX(), 0, [&l](int v) { l.SetOffset(0, v); });
        p.Integer("OffsetY", l.OffsetY(), 0, [&l](int v) { l.SetOffset(1, v); });
        p.Integer("Spacing", l.Spacing(), 2, [&l](int v) { l.SetSpacing(v); });
    });
}

TWLXPublished& TWLXPublished::Bevel(const char* name, TWLXBevel& b)
{
    // SetColor takes the index 0 for the border, 1 for the light and 2 for the shadow colour; it
    // differs from Caption3D, where light is 0 and shadow 1.
    return Object(name, [&b](TWLXPublished& p) {
        p.Enum("StyleInner", int(b.StyleInner()), 0, kBevelStyles,
               [&b](int v) { b.SetStyleInner(TWLXBevelStyle(v)); });
        p.Enum("StyleOuter", int(b.StyleOuter()), 0, kBevelStyles,
               [&b](int v) { b.SetStyleOuter(TWLXBevelStyle(v)); });
        p.Integer("WidthInner", b.WidthInner(), 1, [&b](int v) { b.SetWidthInner(v); });
        p.Integer("WidthOuter", b.WidthOuter(), 1, [&b](int v) { b.SetWidthOuter(v); });
        p.Color("BorderColor", b.BorderColor(), clBtnFace, [&b](int32_t v) { b.SetColor(0, v); });
        p.Set("BorderSides", b.BorderSides(), kAllFrameSides, kFrameSides,
              [&b](unsigned v) { b.SetBorderSides(TWLXFrameSides(v)); });
        p.Integer("BorderWidth", b.BorderWidth(), 0, [&b](int v) { b.SetBorderWidth(v); });
        p.Integer("BorderInnerWidth", b.BorderInnerWidth(), 0, [&b](int v) { b.SetBorderInnerWidth(v); });
        p.Enum("EdgeStyle", int(b.EdgeStyle()), int(TWLXEdgeStyle::etEtched), kEdgeStyles,
               [&b](int v) { b.SetEdgeStyle(TWLXEdgeStyle(v)); });
        p.Color("LightColor", b.LightColor(), clBtnHighlight, [&b](int32_t v) { b.SetColor(1, v); });
        // Stored whatever its value.
        p.Enum("Mode", int(b.Mode()), -1, kBevelModes, [&b](int v) { b.SetMode(TWLXBevelMode(v)); });
        p.Color("ShadowColor", b.ShadowColor(), clBtnShadow, [&b](int32_t v) { b.SetColor(2, v); });
        p.Enum("StandardStyle", int(b.StandardStyle()), int(TWLXBorderStyle::lsSingleLowered), kBorderStyles,
               [&b](int v) { b.SetStandardStyle(TWLXBorderStyle(v)); });
    });
}

// Writes in the order of publishing, an overridden property at its base's place.
void TWLXPublished::Write(TWLXComponentWriter& writer) const
{
    for (const Entry& entry : m_entries)
        if (entry.Write)
            entry.Write(writer, entry.Name);
}

bool TWLXPublished::Read(const QString& name, TWLXComponentReader& reader) const
{
    // The index by name is built on the first read and again once entries have been added.
    // Comparing sizes is enough, because Add either appends an entry or replaces one under the
    // same name and position.
    if (m_byName.size() != qsizetype(m_entries.size())) {
        m_byName.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_byName.insert(m_entries[i].Name.toCaseFolded(), i);
    }
    const auto found = m_byName.constFind(name.toCaseFolded());
    // An unknown name is left to the caller: the reader has not been touched, so the value is
    // still there to be skipped or read in another way.
    if (found == m_byName.cend())
        return false;
    m_entries[*found].Read(reader);
    return true;
}

void TWLXPublishing::WriteProperties(TWLXComponentWriter& writer) const
{
    // Publish only lists the values here; no setter runs while writing.
    TWLXPublished properties;
    // Publish is not const because the setters it hands over need a changeable object.
    const_cast<TWLXPublishing*>(this)->Publish(properties);
    properties.Write(writer);
}

bool TWLXPublishing::ReadProperty(const QString& name, TWLXComponentReader& reader)
{
    // Without BeginReading each property read publishes the whole object anew, which gives the
    // same result at a higher cost.
    if (m_readTable)
        return m_readTable->Read(name, reader);
    TWLXPublished properties;
    Publish(properties);
    return properties.Read(name, reader);
}

void TWLXPublishing::BeginReading()
{
    // Calls may nest: only the outermost builds the table, and each needs its own EndReading. With
    // two calls the count goes 1, 2, and the table made by the first stays in use.
    if (m_reading++ > 0)
        return;
    m_readTable = std::make_unique<TWLXPublished>();
    Publish(*m_readTable);
}

void TWLXPublishing::EndReading()
{
    // The table goes with the last matching call, and with it the setters that refer to the
    // object's parts; later reads build their own table again.
    if (--m_reading == 0)
        m_readTable.reset();
}
