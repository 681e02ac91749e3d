// The published properties of the list boxes, the scroll box and the image combo box in the
// component stream, and the stream's set, string-list and collection values under them.

#include "StreamData.h"
#include "platform/Colors.h"
#include "widgets/ColumnListBox.h"
#include "widgets/ComponentStream.h"
#include "widgets/FontListBox.h"
#include "widgets/ImageComboBox.h"
#include "widgets/ImageList.h"
#include "widgets/ImageListBox.h"
#include "widgets/WLXErrors.h"

#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The properties as a form keeps them, closed by the end of the property list.
QByteArray Properties(const IWLXStreamable& component)
{
    // The zero byte that EndProperties adds is what stops a later read of the same bytes, so it
    // has to come after the component's own properties and before the buffer is taken.
    return BytesOf([&](TWriter& w) {
        TWLXComponentWriter writer(w);
        component.WriteProperties(writer);
        writer.EndProperties();
    });
}

// The counterpart of Properties: it applies the bytes to an existing component, and an EFilerError
// raised while reading passes through to the caller, which the damaged streams below rely on.
void Load(IWLXStreamable& component, const QByteArray& properties)
{
    ReadBytes(properties, [&](TReader& r) {
        TWLXComponentReader reader(r);
        reader.ReadProperties(component);
    });
}

QByteArray Name(const char* name)
{
    // A name is stored as one length byte and then its characters, with no closing zero: "Style"
    // becomes 05 and five letters. The single byte limits the helper to names shorter than 256
    // bytes.
    return char(strlen(name)) + QByteArray(name);
}

TEST(PublishedTest, SetsStringListsAndCollectionsInTheStream)
{
    const QByteArray stream = BytesOf([](TWriter& w) {
        TWLXComponentWriter writer(w);
        writer.WriteSet(QStringLiteral("Style"), {QStringLiteral("fsBold"), QStringLiteral("fsItalic")});
        writer.WriteSet(QStringLiteral("Empty"), {});
        // The empty second string must survive as an item of its own. It is stored as 06 00, and
        // only the zero after that closes the list.
        writer.WriteStrings(QStringLiteral("Items.Strings"), {QStringLiteral("a"), QString()});
        // The writer calls back once per item with its index, so the two items carry the widths 10
        // and 20, stored as 02 0a and 02 14.
        writer.WriteCollection(QStringLiteral("Sections"), 2, [&](int item) {
            writer.WriteInteger(QStringLiteral("Width"), 10 * (item + 1));
        });
        writer.EndProperties();
    });
    // Tag 0b opens a set, whose element names run until an empty name; 01 opens a string list and
    // 0e a collection. In the collection 01 opens an item and a zero closes it. The three zeros at
    // the very end therefore close the second item, the collection and the property list, in that
    // order. The explicit length 3 keeps the zero bytes that a plain C string would lose.
    const QByteArray expected = Name("Style") + "\x0b" + Name("fsBold") + Name("fsItalic") + '\0' +
                                Name("Empty") + "\x0b" + '\0' +
                                Name("Items.Strings") + "\x01" + "\x06\x01" "a" + QByteArray("\x06\x00\x00", 3) +
                                Name("Sections") + "\x0e" + "\x01" + Name("Width") + "\x02\x0a" + '\0' +
                                "\x01" + Name("Width") + "\x02\x14" + '\0' + '\0' + '\0';
    EXPECT_EQ(stream.toHex(' '), expected.toHex(' '));

    ReadBytes(stream, [](TReader& r) {
        TWLXComponentReader reader(r);
        QString name;
        // NextProperty leaves the reader at the value, so the value has to be read or skipped
        // before the next name is asked for. ASSERT stops here, since a missing name would make
        // the reads after it meaningless.
        ASSERT_TRUE(reader.NextProperty(&name));
        EXPECT_EQ(reader.ReadSet(), QStringList({QStringLiteral("fsBold"), QStringLiteral("fsItalic")}));
        ASSERT_TRUE(reader.NextProperty(&name));
        EXPECT_TRUE(reader.ReadSet().isEmpty());
        ASSERT_TRUE(reader.NextProperty(&name));
        EXPECT_EQ(reader.ReadStrings(), QStringList({QStringLiteral("a"), QString()}));
        ASSERT_TRUE(reader.NextProperty(&name));
        QList<int> widths;
        reader.ReadCollection([&](int item, const QString& property) {
            EXPECT_EQ(property, QStringLiteral("Width"));
            // The item index is folded into the number so that one list checks both: item 0 gives
            // 0 + 10 = 10 and item 1 gives 1000 + 20 = 1020.
            widths.append(item * 1000 + reader.ReadInteger());
            return true;
        });
        EXPECT_EQ(widths, QList<int>({10, 1020}));
        // The closing zero makes NextProperty answer false; an unread rest of the collection would
        // show up here as a further property.
        EXPECT_FALSE(reader.NextProperty(&name));
    });

    // A reader that knows none of them passes over all; a set cut short is a read error.
    ReadBytes(stream, [](TReader& r) {
        TWLXComponentReader reader(r);
        QString name;
        // SkipValue has to step over a whole value, nested items included. If it stopped short,
        // the following bytes would be taken for a name and AtEnd would not hold afterwards.
        while (reader.NextProperty(&name))
            reader.SkipValue();
        EXPECT_TRUE(r.AtEnd());
    });
    // Ten bytes hold the name (6), the set tag (1) and then the length 6 with only "fs" of
    // "fsBold", so the cut falls inside an element and not between two.
    ReadBytes(stream.left(10), [](TReader& r) {
        TWLXComponentReader reader(r);
        QString name;
        reader.NextProperty(&name);
        EXPECT_THROW(reader.ReadSet(), EFilerError);
    });
}

// Each control with its own properties changed: they are written, and a fresh control that
// reads them writes the same again.
struct RoundTrip {
    const char* Control;
    // A factory and not an object, because a case needs two controls: one to change and one that
    // starts from the defaults.
    std::function<std::unique_ptr<IWLXStreamable>()> Make;
    std::function<void(IWLXStreamable&)> Change;
    // Fragments that must occur somewhere in the stream; their order is not checked. They are made
    // from C strings, so a fragment ends before its first zero byte, and a closing \x00 in the
    // table is not part of the comparison.
    std::vector<QByteArray> Written;
};

template <class T>
std::function<void(IWLXStreamable&)> On(std::function<void(T&)> change)
{
    // The table keeps one function type for all controls, so the concrete type is regained here.
    // The cast to a reference throws std::bad_cast if a case pairs Make and On with different
    // classes.
    return [change](IWLXStreamable& c) { change(dynamic_cast<T&>(c)); };
}

template <class T>
std::unique_ptr<IWLXStreamable> Make()
{
    // The control is later deleted through the interface pointer, so T must derive from
    // IWLXStreamable and the interface needs a virtual destructor.
    return std::make_unique<T>();
}

TEST(PublishedTest, ControlsReadWhatTheyWrite)
{
    QFont font(QStringLiteral("Tavrinol Test Face"));
    // A pixel size is stored as a negative height: 13 becomes the byte f3, which is -13, in the
    // Font.Height fragment below.
    font.setPixelSize(13);
    font.setBold(true);
    // Many literals are split after the length byte because a hex escape takes in all hex digits
    // that follow: "\x0bF" would be read as one escape. In the values 09 is true, 08 is false and
    // 07 introduces an identifier.
    const RoundTrip cases[] = {
        {"scroll box", Make<TWLXCustomScrollBox>, On<TWLXCustomScrollBox>([](TWLXCustomScrollBox& b) {
             b.About = QStringLiteral("about");
             b.SetCtl3D(false);
             b.FullRepaint = true;
             b.SaveResources = true;
         }),
         {"\x0b" "FullRepaint\x09", "\x0d" "SaveResources\x09", "\x05" "Ctl3D\x08"}},
        {"extended list box", Make<TWLXExtListBox>, On<TWLXExtListBox>([&](TWLXExtListBox& b) {
             // Sorting is on before the items arrive, so "Beta", "Alpha" are expected in the
             // stream as Alpha, Beta.
             b.SetSorted(true);
             b.SetItems({QStringLiteral("Beta"), QStringLiteral("Alpha")});
             b.SetMultiSelect(true);
             // The bits 1 and 4 come out as the set elements fsBold and fsUnderline.
             b.SetSelectedFontStyle(1 | 4);
             b.SetEditOptions(lboAllowDelete | lboSelectText);
             b.SetLargeTextOptions(TWLXListBoxLargeTextOptions::lbltShowHint);
             b.SetHorzGridStyle(Qt::DotLine);
             b.SetSelectedColor(clRed);
             // A colour without a name is written as a four-byte number, lowest byte first: 56 34
             // 12 00 after the tag 04. The named clRed above goes out as an identifier instead.
             b.SetDisabledColor(0x123456);
             b.SetMargin(4);
             b.SetItemAutoHeight(true);
             b.Font3D().SetStyle(TWLXThreeDStyle::tdRaised);
             b.setFont(font);
             b.AutoComplete = false;
             b.setToolTip(QStringLiteral("Liste"));
         }),
         {"\x11SelectedFontStyle\x0b\x06" "fsBold\x0b" "fsUnderline\x00", "\x0d" "SelectedColor\x07\x05" "clRed",
          "\x0d" "DisabledColor\x04\x56\x34\x12\x00", "\x0d" "HorzGridStyle\x07\x05psDot",
          "\x0b" "EditOptions\x0b\x0elboAllowDelete\x0dlboSelectText\x00", "\x0c" "Font3D.Style\x07\x08tdRaised",
          "\x0d" "Items.Strings\x01\x06\x05" "Alpha\x06\x04" "Beta\x00", "\x09" "Font.Name", "\x0b" "Font.Height\x02\xf3"}},
        {"image list box", Make<TWLXImageListBox>, On<TWLXImageListBox>([](TWLXImageListBox& b) {
             b.SetItems({QStringLiteral("Motor|3"), QStringLiteral("Pumpe")});
             b.SetItemIndex(1);
             b.SetOptions(lboCheckImageNr | lboCalcHeight);
             b.Images().SetDelimiter(u'#');
             b.Images().SetDefaultItem(2);
             b.Images().SetGlyphNumber(3);
             b.Images().SetGlyphColumn(2);
             b.Layout().SetSpacing(5);
             b.Layout().SetAlignText2Glyph(TWLXTextArrange::taBottom);
         }),
         {"\x07Options\x0b\x0flboCheckImageNr\x0dlboCalcHeight\x00", "\x09" "Delimiter\x06\x01#",
          "\x0b" "DefaultItem\x02\x02", "\x0bGlyphNumber\x02\x03", "\x0bGlyphColumn\x02\x02",
          "\x0eLayout.Spacing\x02\x05", "\x09ItemIndex\x02\x01"}},
        {"image combo box", Make<TWLXImageComboBox>, On<TWLXImageComboBox>([](TWLXImageComboBox& b) {
             b.AddItem(QStringLiteral("Zeiger|1"));
             b.AddItem(QStringLiteral("Skala|0"));
             b.SetItemIndex(1);
             b.SetOptions(lboTransparentImages);
             b.SetMultiLine(true);
             b.setMaxVisibleItems(12);
             // Index 1 is the shadow colour, as the expected name Font3D.ShadowColor shows.
             b.Font3D().SetColor(1, clBlack);
         }),
         {"\x07Options\x0b\x14lboTransparentImages\x00", "\x09MultiLine\x09", "\x0d" "DropDownCount\x02\x0c",
          "\x12" "Font3D.ShadowColor\x07\x07" "clBlack", "\x09ItemIndex\x02\x01"}},
        {"font list box", Make<TWLXFontListBox>, On<TWLXFontListBox>([](TWLXFontListBox& b) {
             b.SetOptions(foScreenFonts | foDisplayFont);
             b.ExampleText = QStringLiteral("Zählwerk");
             b.ExampleFontSize = 20;
             b.ExampleAlign = TWLXFontListExampleAlign::eaRow;
             b.ShowExample = true;
         }),
         {"\x07Options\x0b\x0d" "foScreenFonts\x0d" "foDisplayFont\x00", "\x0f" "ExampleFontSize\x02\x14",
          "\x0c" "ExampleAlign\x07\x05" "eaRow", "\x0bShowExample\x09"}},
        {"multi-column list box", Make<TWLXListBox>, On<TWLXListBox>([&](TWLXListBox& b) {
             // A new box already has one section; without clearing, the two added here would
             // follow it.
             b.Header().ClearSections();
             b.Header().AddSection(QStringLiteral("Gerät"), 90);
             b.Header().AddSection(QStringLiteral("Port"), 40, Qt::AlignRight);
             b.List().SetItems({QStringLiteral("a;1"), QStringLiteral("b;2")});
             b.SetDelimiter(u',');
             b.SetGridLines(TWLXLBGridLines::glVertical);
             b.SetColumnOptions(loEndEllipsis);
             b.SetSelectedFontStyle(2);
             // These setters choose the property by index. The fragments show which: pen style 1
             // is GridVertStyle, cursor 0 is Cursor, cursor 1 is DragCursor and colour 5 is
             // AltLineColor. The cursor numbers -21 and 0 are written as crHandPoint and
             // crDefault.
             b.SetPenStyleProp(1, Qt::DashLine);
             b.SetCursorProp(0, -21);
             b.SetCursorProp(1, 0);
             b.SetColorProp(5, clYellow);
             b.SetIntegerProp(0, 21);
             for (int index : {3, 6, 14, 16})
                 b.SetBooleanProp(index, true);
             b.SetBooleanProp(7, false);
             b.SetFontProp(0, font);
             // A link that is not there: the box writes its widths nowhere when it goes.
             b.IniUse = TWLXIniUse::ioUseLink;
             b.IniKey = QStringLiteral("Spalten");
             b.Bevel().SetMode(TWLXBevelMode::bmStandard);
             b.SetTransparent(true);
         }),
         {"\x08ShowHint\x09", "\x0eParentShowHint\x08", "\x06" "Cursor\x07\x0b" "crHandPoint",
          "\x0a" "DragCursor\x07\x09" "crDefault", "\x0c" "AltLineColor\x07\x08" "clYellow",
          "\x0dGridVertStyle\x07\x06psDash", "\x09GridLines\x07\x0aglVertical",
          "\x0d" "ColumnOptions\x0b\x0dloEndEllipsis\x00", "\x0fHeaderFont.Name", "\x0a" "Bevel.Mode\x07\x0a" "bmStandard",
          "\x0eHeaderSections\x0e\x01", "\x06IniKey\x06\x07Spalten", "\x06IniUse\x07\x09ioUseLink"}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.Control);
        std::unique_ptr<IWLXStreamable> original = c.Make();
        // Taken before the change, as the measure for the size check: the changed control must
        // write more than an untouched one.
        const QByteArray defaults = Properties(*original);
        c.Change(*original);
        const QByteArray written = Properties(*original);
        EXPECT_GT(written.size(), defaults.size());
        for (const QByteArray& part : c.Written)
            EXPECT_TRUE(written.contains(part)) << part.toStdString();

        std::unique_ptr<IWLXStreamable> copy = c.Make();
        Load(*copy, written);
        // Comparing whole streams also covers properties without a fragment, such as About: one
        // that is written but not read back differs here. One that is never written escapes this
        // check, and only a fragment can catch it.
        EXPECT_EQ(Properties(*copy).toHex(' '), written.toHex(' '));
    }
}

TEST(PublishedTest, MultiColumnSectionsAndItemsComeBack)
{
    TWLXListBox box;
    box.Header().ClearSections();
    box.Header().AddSection(QStringLiteral("Name"), 120);
    box.Header().AddSection(QStringLiteral("Wert"), 60, Qt::AlignHCenter);
    box.List().SetItems({QStringLiteral("x;1")});
    const QByteArray written = Properties(box);

    // The streamed sections take the place of the default one.
    TWLXListBox copy;
    ASSERT_EQ(copy.Header().SectionCount(), 1);
    // The test plays the part of the form's loader: Loading is set before the first property is
    // read, and Loaded is called once all are in.
    copy.Loading = true;
    Load(copy, written);
    copy.Loaded();
    // Two and not three: the default section must be gone. ASSERT guards the calls below, which
    // ask for section 1.
    ASSERT_EQ(copy.Header().SectionCount(), 2);
    EXPECT_EQ(copy.Header().SectionText(1), QStringLiteral("Wert"));
    EXPECT_EQ(copy.Header().SectionWidth(0), 120);
    EXPECT_EQ(copy.Header().SectionAlignment(1), Qt::AlignHCenter);
    EXPECT_EQ(copy.GetItems(), QStringList({QStringLiteral("x;1")}));
}

TEST(PublishedTest, ImagesOnlyListsKeepNoItemsInTheStream)
{
    TWLXImageList images;
    images.AddItem(std::make_unique<TWLXImageListItem>(8, 8));
    const QImage red = SolidImage(8, 8, qRgb(255, 0, 0));
    for (int i = 0; i < 3; ++i)
        images.Item(0)->Add(&red, nullptr);
    // The stream refers to the list by this name only, so it has to be set before the box is
    // written.
    images.Name = QStringLiteral("Bilder");
    TWLXImageListBox box;
    // The box works with this very list and not a copy, as the pointer comparison at the end
    // shows; the list is declared first and so outlives both boxes.
    box.Images().SetImageList(&images);
    box.SetImagesOnly(true);
    // One item for each of the three pictures, though no item text was ever set.
    ASSERT_EQ(box.Count(), 3);
    const QByteArray written = Properties(box);
    EXPECT_FALSE(written.contains("Items.Strings"));
    EXPECT_TRUE(written.contains(Name("ImageList") + "\x07" + Name("Bilder")));

    // The named list is found through the box's resolver; the items come with Loaded.
    TWLXImageListBox copy;
    // Set before loading, so that it is there when the name is met; a name other than this list's
    // gets a null pointer.
    copy.Images().ResolveImageList = [&](const QString& name) { return name == images.Name ? &images : nullptr; };
    copy.Loading = true;
    Load(copy, written);
    copy.Loading = false;
    copy.Loaded();
    EXPECT_EQ(copy.Images().ImageList(), &images);
    EXPECT_TRUE(copy.ImagesOnly());
    // The stream held no items, so these three can only have been made again from the pictures.
    EXPECT_EQ(copy.Count(), 3);
}

TEST(PublishedTest, OldAndDamagedProperties)
{
    // The plain list box under the font list box drops three properties of old image boxes; the
    // font list box's own Options come first.
    const QByteArray old = Name("DefaultItem") + "\x02\x03" + Name("Delimiter") + "\x06\x01;" + Name("Options") +
                           "\x0b" + Name("foScreenFonts") + Name("foTrueTypeOnly") + '\0' + Name("Margin") +
                           "\x02\x05" + '\0';
    TWLXFontListBox fonts;
    Load(fonts, old);
    EXPECT_EQ(fonts.Options(), foScreenFonts | foTrueTypeOnly);
    // Margin stands last, so a right value also shows that the dropped properties had their values
    // consumed and the reader stayed in step.
    EXPECT_EQ(fonts.Margin(), 5);

    // All but the last stream are complete and wrong only in a value, by its type, its length or
    // an unknown name. The last one ends before the set's closing zero.
    struct Damaged {
        const char* What;
        QByteArray Properties;
    } damaged[] = {
        {"unknown set element", Name("SelectedFontStyle") + "\x0b" + Name("fsBlinking") + '\0' + '\0'},
        {"unknown identifier", Name("LargeTextOptions") + "\x07" + Name("lbltSometimes") + '\0'},
        {"number for a pen style", Name("HorzGridStyle") + "\x02\x01" + '\0'},
        {"two characters for one", Name("Delimiter") + "\x06\x02;;" + '\0'},
        {"text for a Boolean", Name("Flat") + "\x06\x01" "1" + '\0'},
        {"set cut short", Name("EditOptions") + "\x0b" + Name("lboAllowEdit")},
    };
    for (const Damaged& d : damaged) {
        TWLXImageListBox box;
        EXPECT_THROW(Load(box, d.Properties), EFilerError) << d.What;
        // A read that failed half-way leaves the box able to read again; names are matched
        // whatever their case.
        Load(box, Name("mARGIN") + "\x02\x06" + '\0');
        // The same box is used on purpose, to show that nothing of the failed read is left in the
        // way.
        EXPECT_EQ(box.Margin(), 6) << d.What;
    }

    // Colours and cursors come as names or as numbers.
    TWLXListBox box;
    // The number 11 22 33 00 is read lowest byte first as 0x332211, and the cursor byte f3 is
    // signed, giving -13. The length 5 counts the tag and four bytes, so the zero at the end is
    // kept.
    Load(box, Name("AltFontColor") + "\x07" + Name("clInfoBk") + Name("GridHorzColor") + QByteArray("\x04\x11\x22\x33\x00", 5) +
                  Name("Cursor") + "\x02\xf3" + '\0');
    EXPECT_EQ(box.GetColorProp(6), clInfoBk);
    EXPECT_EQ(box.GetColorProp(2), 0x332211);
    EXPECT_EQ(box.GetCursorProp(0), -13);
}

TEST(PublishedTest, AutoCompleteSearchesOnlyWhenOn)
{
    for (bool on : {true, false}) {
        TWLXExtListBox box;
        box.SetItems({QStringLiteral("Anton"), QStringLiteral("Berta"), QStringLiteral("Caesar")});
        box.AutoComplete = on;
        // The start is away from the expected hit, so the key C has to move the index to "Caesar"
        // at 2 when searching is on, and must leave it at 0 when it is off.
        box.SetItemIndex(0);
        box.show();
        QTest::keyClick(&box, Qt::Key_C);
        EXPECT_EQ(box.ItemIndex(), on ? 2 : 0) << on;
    }
}

} // namespace
