// The circuit stream: golden bytes of the board-level layout, round trips, and bad streams.
#include "core/BoardTestSupport.h"
#include "platform/Progress.h"

#include <QStringList>
#include <map>
#include <string>

namespace {

class CircuitStreamTest : public BoardFixture {};

// Print settings of a new board, as every file stream carries them after the items.
QByteArray DefaultPrintSettings()
{
    // These bytes close a file stream. StoredCountsAreCheckedBeforeUse cuts off the last two to
    // put another comment line count in their place, so that count has to stay last and two bytes
    // long.
    return B({0x02, 0x00, 0x02, 0x00,                                     // print offset
              0x02, 0x00, 0x02, 0x00,                                     // preview position
              0x02, 0x78,                                                 // size 120
              0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F,                // scale 0.5
              0x06, 0x00,                                                 // headline
              0x09, 0x09, 0x08,                                           // b/w, centred, background
              0x02, 0xFF, 0x02, 0x00,                                     // printer -1, orientation 0
              0x02, 0x00});                                               // no comment lines
}

// The common component record of a new component at (300, 300) with the given pins and label.
QByteArray ComponentRecord(int inputs, int outputs, const char* label)
{
    // The position 300 does not fit a signed byte and takes the two-byte form 0x03, 0x2C, 0x01
    // (0x012C); small numbers use 0x02 and one byte. The pin counts go straight into the one-byte
    // form, so a caller must keep them at 127 or below.
    QByteArray out = B({0x02, 0x00, 0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01, 0x02, inputs, 0x02,
                        outputs, 0x08});
    // One false flag per pin, inputs and outputs counted together: an LED with one input gives one
    // flag, a macro block with 1 and 1 gives two.
    for (int k = 0; k < inputs + outputs; ++k)
        out += B({0x08});
    // One more flag stands between the pin flags and the label, whatever the pin count. The label
    // "LED" then gives 0x06, 0x03 and its three letters.
    out += B({0x08, 0x06, int(strlen(label))});
    out += QByteArray(label);
    return out;
}

QByteArray ShortString(const char* text)
{
    // The length has a single byte, so the text must be shorter than 256 bytes.
    return B({0x06, int(strlen(text))}) + QByteArray(text);
}

// Element list of an empty page.
QByteArray EmptyElementList()
{
    // MacroItem places this list between the inner circuit and the element flag, even for a macro
    // without a group. It does not depend on the circuit, so nested macros repeat it unchanged.
    return B({0x02, 0x00, 0x02, 0x00, 0x02, 0x01, 0x02, 0x00, 0x02, 0x00,
              0x04, 0xEC, 0xE9, 0xD8, 0x00, 0x04, 0xEC, 0xE9, 0xD8, 0x00,
              0x09, 0x09, 0x02, 0x00, 0x08, 0x09, 0x02, 0x00, 0x02, 0x00});
}

// An unnamed macro with one input and one output whose group does not exist.
QByteArray MacroItem(const QByteArray& innerCircuit)
{
    // The inner circuit lies inside the macro's own bytes, so nested calls of this function give
    // nested macros. The order is class name, component record, macro name, group record, inner
    // circuit, element list and element flag. The group record starts with the tag -2 (0xFE) and
    // the element index -1 (0xFF), which stands for a group that is not found.
    return ShortString("TMakro") + ComponentRecord(1, 1, "Makro") + B({0x06, 0x00}) // name
           + B({0x02, 0xFE, 0x02, 0xFF, 0x08, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00,
                0x02, 0x00})                                                          // record
           + innerCircuit + EmptyElementList() + B({0x08});                           // no element
}

TEST_F(CircuitStreamTest, GoldenBytesOfBoardLevelCases)
{
    struct Case {
        const char* name;
        std::function<void(TPlatine&)> build;
        bool fileStream;
        bool selectionOnly;
        QByteArray expected;
    };
    // The LED also has a pin segment on the board, yet the item count expected below stays 1: pin
    // segments are not stored, and reading makes them again from the pins.
    const QByteArray led = ShortString("TTestLed") + ComponentRecord(1, 0, "LED");
    const Case cases[] = {
        {"empty board", [](TPlatine&) {}, false, false, B({0x02, 0x00})},
        {"empty board in a file", [](TPlatine&) {}, true, false,
         B({0x02, 0x00}) + DefaultPrintSettings()},
        {"selection only, nothing selected",
         [](TPlatine& b) {
             Add<TTestLed>(b);
             b.AddSegment(QPoint(0, 0), QPoint(100, 0));
             // Only the selection is written in this case, so the items are deselected explicitly;
             // the stream is then just the count 0.
             for (auto& item : b.CircuitItems())
                 item->SetSelected(false);
         },
         false, true, B({0x02, 0x00})},
        {"component without element", [](TPlatine& b) { Add<TTestLed>(b); }, false, false,
         B({0x02, 0x01}) + led + B({0x08})},
        {"library mode: no element flag",
         [](TPlatine& b) {
             Add<TTestLed>(b);
             // Library mode leaves the element flag out instead of writing it as false, so the
             // print settings follow directly after the label.
             b.SetLibraryMode(true);
         },
         true, false, B({0x02, 0x01}) + led + DefaultPrintSettings()},
        {"wire segment",
         [](TPlatine& b) {
             // Drawn from right to left, the wire is still stored as -20, 40, 200, 40. The 200
             // needs the two-byte form because a signed byte ends at 127.
             TSegment* s = b.AddSegment(QPoint(200, 40), QPoint(-20, 40)); // stored normalised
             s->EndDot = true;
         },
         false, false,
         B({0x02, 0x01}) + ShortString("TSegment")
             + B({0x02, 0x00, 0x02, 0xEC, 0x02, 0x28, 0x03, 0xC8, 0x00, 0x02, 0x28, 0x08, 0x09})},
        {"macro inside a macro",
         [](TPlatine& b) {
             // The expected bytes nest the same way: count 1 and the outer macro, in it count 1
             // and the nested macro, whose empty inner board gives count 0. No print settings
             // appear at either level, since this is not a file stream.
             TMakro* outer = Add<TMakro>(b);
             TPlatine* inner = b.CreateInnerBoard(*outer);
             TMakro* nested = Add<TMakro>(*inner);
             inner->CreateInnerBoard(*nested);
         },
         false, false,
         B({0x02, 0x01}) + MacroItem(B({0x02, 0x01}) + MacroItem(B({0x02, 0x00})))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine board;
        c.build(board);
        // Compared as hex text so that a failure shows readable bytes.
        EXPECT_EQ(WriteBoard(board, c.fileStream, c.selectionOnly).toHex(' '),
                  c.expected.toHex(' '));
    }
}

TEST_F(CircuitStreamTest, PrintSettingsAreReadFromVersion40OnFileStreamsOnly)
{
    TPlatine source;
    source.AddSegment(QPoint(0, 0), QPoint(40, 0));
    source.PrintSettings().Headline = QStringLiteral("Kopf");
    source.PrintSettings().Comments = QStringList{QStringLiteral("eins"), QStringLiteral("zwei")};
    source.PrintSettings().Scale = 0.75;
    source.PrintSettings().Offset = QPoint(-300, 7);
    const QByteArray file = WriteBoard(source, true);
    // The source has no macro, so the two streams differ by the print settings of one board, and
    // the difference in length is exactly their size.
    const qint64 settingsSize = file.size() - WriteBoard(source, false).size();

    struct Case {
        uint8_t version;
        bool fileStream;
        // Bytes that must remain unread: the whole settings block when it is skipped, 0 when it is
        // read.
        qint64 left;
        QString headline;
    };
    const Case cases[] = {
        {39, true, settingsSize, QString()},
        {40, true, 0, QStringLiteral("Kopf")},
        {44, false, settingsSize, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << (c.fileStream ? " file" : ""));
        TPlatine board;
        // The same file bytes serve all cases. Version 39 stops before the settings because of its
        // number, version 44 because the stream is not treated as a file. The wire is read in
        // either case.
        EXPECT_EQ(ReadBoard(board, file, c.version, c.fileStream), c.left);
        EXPECT_EQ(ItemsOf<TSegment>(board).size(), 1u);
        EXPECT_EQ(board.PrintSettings().Headline, c.headline);
        if (c.left == 0) {
            EXPECT_EQ(board.PrintSettings().Comments, source.PrintSettings().Comments);
            // 0.75 has an exact binary form, so the comparison needs no tolerance.
            EXPECT_EQ(board.PrintSettings().Scale, 0.75);
            EXPECT_EQ(board.PrintSettings().Offset, QPoint(-300, 7));
        }
    }
}

// Builds a board with wires, a text, components and a macro holding three macro pins, a gate
// and a nested macro.
void BuildRichBoard(TPlatine& board)
{
    TSegment* wire = board.AddSegment(QPoint(0, 0), QPoint(400, 0));
    wire->StartDot = true;
    board.AddSegment(QPoint(400, 0), QPoint(400, 200));
    auto text = NewObject<TText>();
    // Characters outside ASCII show whether the text encoding survives writing and reading.
    text->SetCaption(QStringLiteral("Größe °C"));
    text->X = 120;
    text->Y = -40;
    board.AppendItem(std::move(text));
    Add<TTestLed>(board);
    TTestAnd* gate = Add<TTestAnd>(board);
    // A value that differs from a new gate's state, so the round trip covers more than defaults.
    gate->Inputs[1]->SetInverted(true);
    gate->SetLabel(QStringLiteral("Freigabe"));

    TMakro* macro = Add<TMakro>(board);
    macro->SetMacroName(QStringLiteral("Zähler"));
    TPlatine* inner = board.CreateInnerBoard(*macro);
    const char* names[] = {"EN", "CLK", "Q"};
    for (const char* name : names)
        Add<TBTPin>(*inner)->SetPinName(QString::fromLatin1(name));
    Add<TTestAnd>(*inner);
    inner->AddSegment(QPoint(20, 20), QPoint(20, 300));
    TMakro* nested = Add<TMakro>(*inner);
    nested->SetMacroName(QStringLiteral("Innen"));
    TPlatine* deepest = inner->CreateInnerBoard(*nested);
    Add<TBTPin>(*deepest)->SetPinName(QStringLiteral("X"));
    Add<TTestLed>(*deepest);
    // The block takes its pin names from the inner board's macro pins, so this must come after
    // those pins exist and are named. The same holds for the outer macro in the next line.
    nested->TakePinsFromBoard(*deepest);
    macro->TakePinsFromBoard(*inner);
    // Naming the board last passes the name down to the inner boards that now exist: MAIN_MCR1 and
    // below it MAIN_MCR1_MCR1.
    board.SetBoardName(QStringLiteral("MAIN"));
}

TEST_F(CircuitStreamTest, RichBoardRoundTripsByteForByte)
{
    for (bool fileStream : {false, true}) {
        SCOPED_TRACE(fileStream ? "file stream" : "memory stream");
        TPlatine source;
        BuildRichBoard(source);
        source.PrintSettings().Headline = QStringLiteral("Überschrift");
        const QByteArray bytes = WriteBoard(source, fileStream);

        TPlatine copy;
        EXPECT_EQ(ReadBoard(copy, bytes, 44, fileStream), 0);
        // Equal bytes show that the stored state came back. Pointers between boards, macros and
        // items, and the callbacks, are not visible in the bytes and need the checks below.
        EXPECT_EQ(WriteBoard(copy, fileStream).toHex(' '), bytes.toHex(' '));

        // Every item read ends selected.
        for (const auto& item : copy.CircuitItems())
            EXPECT_TRUE(item->Selected) << item->ClassName();

        const auto macros = ItemsOf<TMakro>(copy);
        ASSERT_EQ(macros.size(), 1u);
        TMakro* macro = macros[0];
        EXPECT_EQ(macro->MacroName(), QStringLiteral("Zähler"));
        ASSERT_NE(macro->InnerBoard(), nullptr);
        // For a macro, Board points to its inner board, not to the board it lies on. For the text
        // checked further down, Board is the board that holds it.
        EXPECT_EQ(macro->Board, macro->InnerBoard());
        EXPECT_EQ(macro->InnerBoard()->ParentBoard(), &copy);
        EXPECT_EQ(macro->InnerBoard()->OwnerMacro(), macro);
        EXPECT_EQ(macro->InnerBoard()->BoardName(), QStringLiteral("MAIN_MCR1"));
        // Three inner macro pins give four block pins; pin 4 has no inner pin.
        EXPECT_EQ(macro->PinTotal, 4);
        // Half of the four pins are inputs, so the inner pins are dealt out in order: EN and CLK
        // to the inputs, Q to the first output, and the last output keeps an empty name.
        EXPECT_EQ(macro->Inputs[0]->Name(), QStringLiteral("EN"));
        EXPECT_EQ(macro->Inputs[1]->Name(), QStringLiteral("CLK"));
        EXPECT_EQ(macro->Outputs[0]->Name(), QStringLiteral("Q"));
        EXPECT_EQ(macro->Outputs[1]->Name(), QString());

        const auto nested = ItemsOf<TMakro>(*macro->InnerBoard());
        ASSERT_EQ(nested.size(), 1u);
        ASSERT_NE(nested[0]->InnerBoard(), nullptr);
        EXPECT_EQ(nested[0]->InnerBoard()->BoardName(), QStringLiteral("MAIN_MCR1_MCR1"));
        EXPECT_EQ(ItemsOf<TTestLed>(*nested[0]->InnerBoard()).size(), 1u);

        const auto texts = ItemsOf<TText>(copy);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Caption(), QStringLiteral("Größe °C"));
        EXPECT_EQ(texts[0]->Board, &copy);
        // The text was made from the stream, so reading itself has to attach the redraw callback.
        EXPECT_TRUE(texts[0]->OnNeuZeichnen);
        EXPECT_EQ(texts[0]->Y, -40);
    }
}

TEST_F(CircuitStreamTest, ReadingGivesExactlyOneZeroLengthPinSegmentPerPin)
{
    TPlatine source;
    BuildRichBoard(source);
    const QByteArray bytes = WriteBoard(source);

    TPlatine board;
    ReadBoard(board, bytes);
    // Checks the top board and the inner board one level down, because an inner board is read by
    // its own pass and must get its pin segments too.
    for (TPlatine* b : {&board, ItemsOf<TMakro>(board)[0]->InnerBoard()}) {
        size_t pins = 0;
        for (TIOBauteil* component : ItemsOf<TIOBauteil>(*b)) {
            // ASSERT_NE leaves only this lambda, not the test. A missing segment therefore ends
            // the check of that list before its pins are counted, and the comparison of totals at
            // the end of the loop still runs.
            auto check = [&](std::vector<std::unique_ptr<TBauteilPin>>& list, bool input) {
                for (size_t i = 0; i < list.size(); ++i) {
                    auto* segment = dynamic_cast<TSegment*>(list[i]->Segment);
                    ASSERT_NE(segment, nullptr);
                    EXPECT_EQ(segment->Owner, component);
                    EXPECT_EQ(segment->InputSide, input);
                    // The index counts within its own side, so the first output has index 0 again.
                    EXPECT_EQ(segment->PinIndex, int32_t(i));
                    // Both ends lie on the pin, which makes the length zero until something moves
                    // one end.
                    EXPECT_EQ(QPoint(segment->X1, segment->Y1), QPoint(list[i]->X, list[i]->Y));
                    EXPECT_EQ(QPoint(segment->X2, segment->Y2), QPoint(list[i]->X, list[i]->Y));
                }
                pins += list.size();
            };
            check(component->Inputs, true);
            check(component->Outputs, false);
        }
        // The loops above find one segment for each pin; the equal totals show that no surplus
        // segment is left on the board.
        EXPECT_EQ(PinSegments(*b).size(), pins);
    }
}

TEST_F(CircuitStreamTest, ReadAppendsAndNumbersByClass)
{
    TPlatine source;
    Add<TTestLed>(source);
    Add<TTestLed>(source);
    const QByteArray bytes = WriteBoard(source);

    // Pasting the same stream twice gives new numbers after the existing ones.
    TPlatine board;
    Add<TTestLed>(board)->SetSelected(false);
    ReadBoard(board, bytes);
    ReadBoard(board, bytes);
    std::vector<int32_t> numbers;
    for (TTestLed* led : ItemsOf<TTestLed>(board))
        numbers.push_back(led->Number);
    // One LED was there, and two reads add two each: the first gives 2 and 3, the second 4 and 5.
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(CircuitStreamTest, PastedComponentsAreNumberedAndNamedAsAddedOneByOne)
{
    // The stream: LEDs, gates and macros mixed, each macro with an inner board.
    TPlatine source;
    // For k from 0 to 6 this gives LEDs at 0, 4 and 6, gates at 1 and 3, and macros at 2 and 5, so
    // one read adds 3 LEDs, 2 gates and 2 macros.
    for (int k = 0; k < 7; ++k) {
        if (k % 3 == 2)
            source.CreateInnerBoard(*Add<TMakro>(source));
        else if (k % 2)
            Add<TTestAnd>(source);
        else
            Add<TTestLed>(source);
    }
    const QByteArray bytes = WriteBoard(source);

    // A board whose numbers no longer follow the item order: the last LED, gate and macro
    // went to the back.
    TPlatine board;
    for (int k = 0; k < 3; ++k) {
        Add<TTestLed>(board);
        Add<TTestAnd>(board);
        board.CreateInnerBoard(*Add<TMakro>(board));
    }
    // SendSelectionToBack works on whatever is selected, so the selection is cleared before the
    // items to move are picked, and again after the move.
    board.SelectAll(false);
    for (size_t k = board.CircuitItems().size() - 7; k < board.CircuitItems().size(); ++k)
        board.CircuitItems()[k]->SetSelected(true);  // the last three components and their pins
    board.SendSelectionToBack();
    board.SelectAll(false);

    ReadBoard(board, bytes);
    ReadBoard(board, bytes);

    // Every class runs 1, 2, 3 ... in item order, as numbering one addition after another
    // gives; every macro's inner board is named after its designator.
    std::map<QString, int> next;
    for (TIOBauteil* c : ItemsOf<TIOBauteil>(board)) {
        // A missing map entry starts at 0, so the first component of a class is expected to have
        // number 1. Walking in item order makes this check the order as well as the set of
        // numbers.
        EXPECT_EQ(c->Number, ++next[QString::fromLatin1(c->ClassName())]) << c->ClassName();
        if (auto* macro = dynamic_cast<TMakro*>(c)) {
            ASSERT_NE(macro->InnerBoard(), nullptr);
            EXPECT_EQ(macro->InnerBoard()->BoardName(), QStringLiteral("MAIN_") + macro->Designator());
        }
    }
    // Three LEDs from the board itself and three from each of two reads make 9; for the macros it
    // is 3 + 2 * 2 = 7.
    EXPECT_EQ(next[QStringLiteral("TTestLed")], 3 + 2 * 3);
    EXPECT_EQ(next[QStringLiteral("TMakro")], 3 + 2 * 2);
}

TEST_F(CircuitStreamTest, UnknownClassStopsWithItemsReadSoFar)
{
    const QByteArray led = ShortString("TTestLed") + ComponentRecord(1, 0, "LED") + B({0x08});
    // The count promises three items, but the second has an unknown class. The LED after it is
    // valid and must still not be read.
    const QByteArray bytes = B({0x02, 0x03}) + led + ShortString("TNichtDa") + led;
    TPlatine board;
    try {
        ReadBoard(board, bytes);
        FAIL() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Klasse TNichtDa nicht gefunden"));
    }
    // What was read before the error stays on the board; the read does not roll back.
    EXPECT_EQ(ItemsOf<TTestLed>(board).size(), 1u);
    // The LED already has its pin segment, so segments are made while the items are read and not
    // in a step after the last one.
    EXPECT_EQ(PinSegments(board).size(), 1u);
}

// A class name longer than any registered one is refused after its head: the rest is never
// read (the stream claims far more than it holds) and the message quotes a short head only.
TEST_F(CircuitStreamTest, OverlongClassNameIsRefusedAfterItsHead)
{
    // The limit comes from the registry, so it grows with the longest registered name. The test
    // needs it to stay below 1000, the number of letters prepared in the next line.
    const int longest = ClassRegistry().LongestName();
    const QByteArray name(1000, 'X');
    // The first length is one above the limit, and the name is there in full. The second claims
    // 67108864 bytes while at most 1000 follow, so reading the whole name would end in a stream
    // error instead of the expected class error.
    for (const qint32 stored : {longest + 1, 64 * 1024 * 1024}) {
        QByteArray bytes = B({0x02, 0x01, 0x0C});
        // The length is copied from memory as it is, which matches the stream's low-byte-first
        // order on a little-endian machine.
        bytes += QByteArray(reinterpret_cast<const char*>(&stored), 4);
        bytes += name.left(std::min<qsizetype>(stored, name.size()));
        TPlatine board;
        try {
            ReadBoard(board, bytes);
            FAIL() << "no error for " << stored;
        } catch (const EClassNotFound& e) {
            // The message quotes as many letters as the longest registered name has, and the
            // ellipsis marks the cut.
            const QString expected = QStringLiteral("Klasse ") + QString(longest, u'X')
                                     + QStringLiteral("… nicht gefunden");
            EXPECT_EQ(QString::fromUtf8(e.what()), expected) << stored;
        }
    }
}

TEST_F(CircuitStreamTest, EveryTruncationGivesStreamReadError)
{
    TPlatine source;
    BuildRichBoard(source);
    const QByteArray bytes = WriteBoard(source, true);
    // Six items fit the short count form, so at size 2 the stream holds the count and nothing
    // else. The loop stops one byte short of the full length, because the complete stream reads
    // without an error.
    for (qsizetype size = 2; size < bytes.size(); ++size) {
        // A fresh board for each size, since a failed read leaves the items read so far on the
        // board.
        TPlatine board;
        try {
            ReadBoard(board, bytes.left(size), 44, true);
            // Unlike FAIL, this does not leave the test, so the remaining sizes are still tried.
            ADD_FAILURE() << "no error at size " << size;
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.kind(), EFilerError::ReadError) << "size " << size << ": " << e.what();
            EXPECT_EQ(e.message(), QStringLiteral("Stream-Lesefehler"));
        }
    }
}

TEST_F(CircuitStreamTest, StoredCountsAreCheckedBeforeUse)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool file;
        EFilerError::Kind kind;
    };
    const QByteArray emptyBoard = B({0x02, 0x00});
    QByteArray manyComments = emptyBoard + DefaultPrintSettings();
    // Removes the stored count of comment lines, 0x02, 0x00, which ends the default settings.
    manyComments.chop(2);
    manyComments += B({0x04, 0x00, 0x00, 0x00, 0x10}); // 268 million lines
    // Two kinds of failure are kept apart. A count of -1, 2147483647 or 268435456 is refused as
    // invalid data before anything is read for it. A count of 1000 is accepted, and the error
    // comes when the bytes run out.
    const Case cases[] = {
        {"negative item count", B({0x02, 0xFF, 0x06, 0x00}), false, EFilerError::InvalidData},
        {"absurd item count", B({0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}), false, EFilerError::InvalidData},
        {"more items than bytes", B({0x03, 0xE8, 0x03}) + ShortString("TSegment"), false,
         EFilerError::ReadError},
        {"absurd comment line count", manyComments, true, EFilerError::InvalidData},
        {"more comment lines than bytes", emptyBoard + DefaultPrintSettings().chopped(2) + B({0x03, 0xE8, 0x03}),
         true, EFilerError::ReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine board;
        try {
            ReadBoard(board, c.bytes, 44, c.file);
            ADD_FAILURE() << "no error";
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
}

TEST_F(CircuitStreamTest, MacroNestingDepthIsLimited)
{
    // Tests both sides of the limit: the deepest nesting that must be read, and one level more.
    for (int depth : {TPlatine::kMaxMacroDepth, TPlatine::kMaxMacroDepth + 1}) {
        SCOPED_TRACE(depth);
        TPlatine source;
        TPlatine* board = &source;
        for (int level = 0; level < depth; ++level) {
            TMakro* macro = Add<TMakro>(*board);
            // Moves one level down, so the next macro goes onto the board just made. Building and
            // writing have no such limit, which is why the stream with one level too many can be
            // produced here.
            board = board->CreateInnerBoard(*macro);
        }
        // Marks the bottom board, so the check after reading shows that the innermost content
        // arrived and not just the chain of macros.
        Add<TTestLed>(*board);
        const QByteArray bytes = WriteBoard(source);

        TPlatine copy;
        if (depth <= TPlatine::kMaxMacroDepth) {
            EXPECT_EQ(ReadBoard(copy, bytes), 0);
            const TPlatine* deepest = &copy;
            int levels = 0;
            // Follows the first macro of each board down until a board has none, counting the
            // steps.
            while (!ItemsOf<TMakro>(*deepest).empty()) {
                deepest = ItemsOf<TMakro>(*deepest)[0]->InnerBoard();
                ++levels;
            }
            EXPECT_EQ(levels, depth);
            EXPECT_EQ(ItemsOf<TTestLed>(*deepest).size(), 1u);
        } else {
            try {
                ReadBoard(copy, bytes);
                ADD_FAILURE() << "no error";
            } catch (const EFilerError& e) {
                EXPECT_EQ(e.kind(), EFilerError::InvalidData);
                EXPECT_TRUE(e.message().contains(QStringLiteral("verschachtelt"))) << e.what();
            }
            // The next read starts at depth zero again.
            TPlatine again;
            EXPECT_EQ(ReadBoard(again, B({0x02, 0x00})), 0);
        }
    }
}

// A front panel whose macro groups are fakes with recorded geometry.
class TFakeFrontPanel : public TFrontPanelHooks {
public:
    // State of one macro group. Renumbered and Refreshed count calls; InHolder set to false plays
    // a group that its design no longer contains.
    struct TGroup {
        bool InHolder = true;
        bool Selected = false;
        int32_t ElementIndex = 0;
        bool Transparent = false;
        TElementBounds Bounds;
        int32_t Page = 0;
        QString Caption;
        int Renumbered = 0;
        int Refreshed = 0;
    };
    // The addresses of these entries serve as design pointers, so the array must not move.
    // Assigning a new TGroup resets an entry in place and keeps earlier pointers valid.
    TGroup groups[4];
    QStringList calls;

    // Design and G are a pair: one turns a group's address into a TDesign pointer, the other turns
    // it back. A design that does not come from Design must not reach these hooks, as G would read
    // foreign memory as a TGroup.
    TDesign* Design(int k) { return reinterpret_cast<TDesign*>(&groups[k]); }
    TGroup& G(TDesign& d) { return *reinterpret_cast<TGroup*>(&d); }

    // A macro read on a board with a front panel gets group 1 in design 3.
    TMacroGroup MakeGroup(TDesign*) override { return TMacroGroup{Design(1), Design(3)}; }
    void SetGroupCaption(TDesign& g, const QString& caption) override { G(g).Caption = caption; }
    // Only found or not found matters to the tests, so the position is 0 or -1.
    int32_t IndexOfElement(TDesign&, TDesign& e) override { return G(e).InHolder ? 0 : -1; }
    bool IsSelected(TDesign&, TDesign& e) override { return G(e).Selected; }
    void DeselectElement(TDesign&, TDesign& e) override
    {
        calls << QStringLiteral("deselect");
        G(e).Selected = false;
    }
    void RenumberElements(TDesign& g) override { ++G(g).Renumbered; }
    void RestoreZOrder(TDesign&) override { calls << QStringLiteral("zorder"); }
    int32_t GetElementIndex(TDesign& g) override { return G(g).ElementIndex; }
    void SetElementIndex(TDesign& g, int32_t i) override { G(g).ElementIndex = i; }
    bool GetTransparent(TDesign& g) override { return G(g).Transparent; }
    void SetTransparent(TDesign& g, bool t) override { G(g).Transparent = t; }
    TElementBounds GetBounds(TDesign& g) override { return G(g).Bounds; }
    void SetBounds(TDesign& g, const TElementBounds& b) override { G(g).Bounds = b; }
    int32_t GetPage(TDesign& g) override { return G(g).Page; }
    void SetPage(TDesign& g, int32_t p) override { G(g).Page = p; }
    void RefreshTransparency(TDesign& g) override { ++G(g).Refreshed; }
};

TEST_F(CircuitStreamTest, MacroRecordCarriesTheGroupGeometry)
{
    TFakeFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    auto& g = panel.groups[0];
    g.Selected = true;
    g.ElementIndex = 3;
    g.Transparent = true;
    g.Bounds = TElementBounds{10, 20, 300, 200};
    g.Page = 2;

    TPlatine source;
    TMakro* macro = Add<TMakro>(source);
    source.CreateInnerBoard(*macro);
    // Group 0 is the macro's own design and group 3 the one that holds it. They are attached by
    // hand because no front panel makes them on this board.
    macro->Design = panel.Design(0);
    macro->ParentDesign = panel.Design(3);
    QByteArray bytes = WriteBoard(source);
    EXPECT_FALSE(g.Selected);  // deselected before its geometry is taken
    EXPECT_EQ(g.Renumbered, 1);
    // In order: tag -2, element index 3, transparent, left 10, top 20, width 300, height 200, page
    // 2. Width and height exceed 127 and use the two-byte form.
    const QByteArray record = B({0x02, 0xFE, 0x02, 0x03, 0x09, 0x02, 0x0A, 0x02, 0x14, 0x03, 0x2C,
                                 0x01, 0x03, 0xC8, 0x00, 0x02, 0x02});
    EXPECT_TRUE(bytes.contains(record)) << bytes.toHex(' ').toStdString();

    // A group that is no longer in its design still gives a complete, readable record.
    g.InHolder = false;
    const QByteArray orphan = WriteBoard(source);
    // Index -1, not transparent, and zeros for the four bounds and the page. The sixth zero is
    // already the item count of the empty inner board, which shows that the stream goes on
    // directly after the record.
    EXPECT_TRUE(orphan.contains(B({0x02, 0xFE, 0x02, 0xFF, 0x08, 0x02, 0x00, 0x02, 0x00, 0x02,
                                   0x00, 0x02, 0x00, 0x02, 0x00, 0x02, 0x00})));
    TPlatine fromOrphan;
    EXPECT_EQ(ReadBoard(fromOrphan, orphan), 0);
    EXPECT_EQ(ItemsOf<TMakro>(fromOrphan).size(), 1u);
    // The file case below writes the source again and needs the real geometry in the record.
    g.InHolder = true;

    // Reading: the front panel makes the macro's group; the board applies the geometry.
    struct Case {
        bool file;
        int32_t page;
    };
    for (const Case c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.file ? "file" : "clipboard");
        // A clean group makes the checks depend on this read alone: the page starts at 0 and the
        // refresh count at 0.
        panel.groups[1] = TFakeFrontPanel::TGroup{};
        TPlatine board;
        board.SetWithFrontPanel(true);
        QByteArray data = bytes;
        if (c.file) // a file stream also carries print settings on both boards
            data = WriteBoard(source, true);
        EXPECT_EQ(ReadBoard(board, data, 44, c.file), 0);
        const auto& read = panel.groups[1];
        EXPECT_EQ(read.ElementIndex, 3);
        EXPECT_TRUE(read.Transparent);
        EXPECT_EQ(read.Bounds.Left, 10);
        EXPECT_EQ(read.Bounds.Height, 200);
        EXPECT_EQ(read.Page, c.page);  // a pasted macro keeps the page the paste gave it
        EXPECT_EQ(read.Refreshed, 1);
        // The macro has no name, so nothing follows the colon; the number is the one the board
        // gave on reading.
        EXPECT_EQ(read.Caption, QStringLiteral("Makro 1: "));
    }
}

TEST_F(CircuitStreamTest, OlderMacroRecordsAreAccepted)
{
    TFakeFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    const QByteArray head = ShortString("TMakro") + ComponentRecord(1, 1, "Makro") + ShortString("Alt");
    // The rest is the same for both older forms: an empty inner board, the element list and a
    // false element flag. The read must leave 0 bytes, so it has to find the right end of each
    // record.
    const QByteArray tail = B({0x02, 0x00}) + EmptyElementList() + B({0x08});
    struct Case {
        const char* name;
        QByteArray record;
        int32_t index;
        bool zorder;
    };
    // The first number tells the forms apart: -1 is a tag followed by index and transparency,
    // while 10 is already the left edge. Neither form holds a page, so the page stays 0.
    const Case cases[] = {
        {"tag -1", B({0x02, 0xFF, 0x02, 0x05, 0x08, 0x02, 0x0A, 0x02, 0x14, 0x02, 0x1E, 0x02, 0x28}), 5,
         true},
        {"untagged", B({0x02, 0x0A, 0x02, 0x14, 0x02, 0x1E, 0x02, 0x28}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.groups[1] = TFakeFrontPanel::TGroup{};
        panel.calls.clear();
        TPlatine board;
        board.SetWithFrontPanel(true);
        EXPECT_EQ(ReadBoard(board, B({0x02, 0x01}) + head + c.record + tail), 0);
        const auto& g = panel.groups[1];
        // The untagged form stores no index, so the group keeps the 0 it was reset to.
        EXPECT_EQ(g.ElementIndex, c.index);
        EXPECT_EQ(g.Bounds.Left, 10);
        EXPECT_EQ(g.Bounds.Top, 20);
        EXPECT_EQ(g.Bounds.Width, 30);
        EXPECT_EQ(g.Bounds.Height, 40);
        EXPECT_EQ(g.Page, 0);
        // The stacking order is restored only for the record that carries an index.
        EXPECT_EQ(panel.calls.contains(QStringLiteral("zorder")), c.zorder);
        EXPECT_EQ(g.Caption, QStringLiteral("Makro 1: Alt"));
    }
}

// A front panel whose element record is one integer, 77.
class TMarkerFrontPanel : public TFrontPanelHooks {
public:
    // Must be set before a board with a front panel is read: ReadElement calls it without a check,
    // and an empty std::function throws.
    std::function<void(TIOBauteil& component, TDesign* design, TReader& reader, uint8_t version)>
        onRead;
    bool ReadElement(TIOBauteil& component, TDesign* design, TReader& reader,
                     uint8_t version) override
    {
        onRead(component, design, reader, version);
        return false;
    }
    void WriteElement(TIOBauteil& component, TWriter& writer) override
    {
        // The hook writes the flag as well as the data, so its counterpart for reading has to take
        // both from the stream.
        writer.WriteBoolean(component.Link != nullptr);
        if (component.Link)
            writer.WriteInteger(77);
    }
};

TEST_F(CircuitStreamTest, ElementFlagGoesThroughTheFrontPanelHooks)
{
    TMarkerFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    // Writing: the flag is true only for components with an element, and the element's data
    // follow at once; a board without a front panel writes no element.
    TPlatine source;
    source.SetWithFrontPanel(true);
    TTestLed* withElement = Add<TTestLed>(source);
    Add<TTestLed>(source);
    int marker = 0;
    // The address only makes Link non-null; this front panel does not look at what it points to.
    withElement->SetLink(reinterpret_cast<TFP_Element*>(&marker));
    const QByteArray bytes = WriteBoard(source);
    const QByteArray led = ShortString("TTestLed") + ComponentRecord(1, 0, "LED");
    // The first LED is followed by true and the integer 77 (0x09, 0x02, 77), the second by false
    // alone.
    EXPECT_EQ(bytes.toHex(' '), (B({0x02, 0x02}) + led + B({0x09, 0x02, 77}) + led + B({0x08})).toHex(' '));
    // The link stays set, so the false flags that follow come from the board's setting and not
    // from the component.
    source.SetWithFrontPanel(false);
    EXPECT_EQ(WriteBoard(source).toHex(' '), (B({0x02, 0x02}) + led + B({0x08}) + led + B({0x08})).toHex(' '));

    // Reading: the hook sees each component added, numbered and named, and reads the flag; the
    // elements of the top board go to its design (nullptr: the root design).
    TPlatine board;
    board.SetWithFrontPanel(true);
    QStringList seen;
    panel.onRead = [&](TIOBauteil& c, TDesign* design, TReader& r, uint8_t v) {
        EXPECT_GE(board.IndexOfItem(&c), 0);
        // The pin segments already exist when the hook runs, so an element may rely on a complete
        // component.
        EXPECT_NE(c.Inputs[0]->Segment, nullptr);
        EXPECT_EQ(design, nullptr);
        seen << c.Prefix() + QString::number(c.Number) + QLatin1Char('/') + QString::number(v);
        // The hook must consume exactly what WriteElement wrote. If the 77 stayed in the stream,
        // the next class name would be read from the wrong place.
        if (r.ReadBoolean()) {
            EXPECT_EQ(r.ReadInteger(), 77);
        }
    };
    // Version 43 differs from the 44 used elsewhere, so the "/43" in the texts shows that the
    // caller's version reaches the hook.
    EXPECT_EQ(ReadBoard(board, bytes, 43), 0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("LED1/43"), QStringLiteral("LED2/43")}));

    // Without a front panel, element data cannot be read.
    TPlatine plain;
    try {
        // The first LED in these bytes carries a true flag, which this board cannot follow up.
        ReadBoard(plain, bytes);
        ADD_FAILURE() << "no error";
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.kind(), EFilerError::InvalidData);
    }
}

class TRecordingProgress : public IProgressSink {
public:
    QStringList log;
    void Begin(const QString& caption, bool show) override
    {
        // The suffix records whether the window is shown, so one text covers both arguments.
        log << QStringLiteral("begin ") + caption + (show ? QStringLiteral("|shown") : QString());
    }
    void SetCaption(const QString& caption) override { log << QStringLiteral("caption ") + caption; }
    void SetPosition(int percent) override { log << QString::number(percent); }
    void End() override { log << QStringLiteral("end"); }
};

TEST_F(CircuitStreamTest, ReadingShowsProgress)
{
    TPlatine source;
    Add<TTestLed>(source);
    TMakro* macro = Add<TMakro>(source);
    macro->SetMacroName(QStringLiteral("M"));
    source.CreateInnerBoard(*macro);
    Add<TTestLed>(source);
    const QByteArray file = WriteBoard(source, true);
    const QByteArray memory = WriteBoard(source, false);

    TRecordingProgress progress;
    // The sink is a local object, so the previous one has to be put back before the test returns.
    IProgressSink* previous = SetProgressSink(&progress);
    struct Case {
        uint8_t language;
        bool file;
        QStringList expected;
    };
    // Three items give 33, 67 and 100, rounded from 33.3 and 66.7. The position for the macro
    // comes before the caption with its name, and the empty inner board adds no begin, position or
    // end of its own. Only the file stream shows the window.
    const Case cases[] = {
        {0, true,
         {QStringLiteral("begin Öffnen... |shown"), QStringLiteral("33"),
          QStringLiteral("67"), QStringLiteral("caption Öffnen... M"), QStringLiteral("100"),
          QStringLiteral("end")}},
        {1, false,
         {QStringLiteral("begin Reading... "), QStringLiteral("33"), QStringLiteral("67"),
          QStringLiteral("caption Reading... M"), QStringLiteral("100"), QStringLiteral("end")}},
        {2, false,
         {QStringLiteral("begin Lecture... "), QStringLiteral("33"), QStringLiteral("67"),
          QStringLiteral("caption Lecture... M"), QStringLiteral("100"), QStringLiteral("end")}},
    };
    for (const Case& c : cases) {
        Ctx().CurrentLanguage = c.language;
        progress.log.clear();
        TPlatine board;
        ReadBoard(board, c.file ? file : memory, 44, c.file);
        EXPECT_EQ(progress.log, c.expected);
    }
    // A failed read closes the window as well.
    progress.log.clear();
    TPlatine board;
    // The last bytes are the label "LED" and the element flag, so cutting three ends the stream
    // after the "L", in the middle of the last item.
    EXPECT_THROW(ReadBoard(board, memory.left(memory.size() - 3)), EFilerError);
    EXPECT_EQ(progress.log.last(), QStringLiteral("end"));
    SetProgressSink(previous);
}

TEST_F(CircuitStreamTest, HardwareNamesAreTriedBeforeTheRegistry)
{
    // A hardware component of an older per-device class name.
    class TOldCard : public TTestLed {
    public:
        // The role decides the class name used for writing; the rest of the record is that of an
        // ordinary test LED.
        TItemRole Role() const override { return TItemRole::Hardware; }
    };
    int created = 0;
    BoardServiceHooks().HardwareClassByName = [&](const QString& name) -> THardwareFactory {
        // An empty factory means that the name is not a hardware class, and the registry is then
        // asked. The comparison ignores case, so "TOldCard" from the stream matches.
        if (name.compare(QStringLiteral("TOLDCARD"), Qt::CaseInsensitive) != 0)
            return {};
        return [&]() -> std::unique_ptr<TBauteil> {
            ++created;
            return NewObject<TOldCard>();
        };
    };
    const QByteArray record = ComponentRecord(1, 0, "LED") + B({0x08});
    TPlatine board;
    EXPECT_EQ(ReadBoard(board, B({0x02, 0x01}) + ShortString("TOldCard") + record), 0);
    // The factory ran once for the one item, so the object came from the hook.
    EXPECT_EQ(created, 1);
    ASSERT_EQ(ItemsOf<TTestLed>(board).size(), 1u);
    // Hardware components are written under the common hardware class name.
    EXPECT_EQ(WriteBoard(board), B({0x02, 0x01}) + ShortString("TBTHardware") + record);
}

} // namespace
