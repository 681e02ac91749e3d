// A settings change that gives a component other pins leaves no wire on a pin it did not join
// before, for the edited component and for the selected ones that take its settings over: a
// wire at a point that now holds another pin is taken off (and the user told once); a wire
// whose pin went stays, free, and meets the pin again when it comes back; a wire of another
// net over a new pin's point joins that pin. The user is told of each.
#include "core/BoardTestSupport.h"

#include "platform/MessageBox.h"

#include <algorithm>
#include <map>

namespace {

// A meter whose output pins follow its model, top-down in the model's order. Its settings
// dialog takes the model in Next.
class TModelMeter : public TGrundBT {
public:
    TV_CLASS_NAME(TModelMeter)
    TModelMeter()
    {
        Editable = true;
        SetPrefix(QStringLiteral("DMM"));
    }
    QStringList Model;
    QStringList Next;

    void SetModel(const QStringList& model)
    {
        Model = model;
        SetOutputCount(int32_t(Model.size()));
        NameOutputs();
    }
    void NameOutputs() override
    {
        for (qsizetype k = 0; k < Model.size() && k < qsizetype(Outputs.size()); ++k)
            Outputs[Outputs.size() - 1 - size_t(k)]->SetName(Model[k]);
    }
    int EditProperties() override
    {
        SetModel(Next);
        return mrOk;
    }
    void WriteData(TWriter& writer) override
    {
        TGrundBT::WriteData(writer);
        writer.WriteString(Model.join(QLatin1Char(',')));
    }
    void ReadData(TReader& reader, uint8_t version) override
    {
        TGrundBT::ReadData(reader, version);
        SetModel(reader.ReadString().split(QLatin1Char(',')));
    }
};

class SettingsChangeTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        ClassRegistry().RegisterClass<TModelMeter>();
    }

    TModelMeter* AddMeter(TPlatine& board, int y, const QStringList& model)
    {
        auto meter = NewObject<TModelMeter>();
        meter->X = 200;
        meter->Y = y;
        meter->SetModel(model);
        return static_cast<TModelMeter*>(board.AddComponent(std::move(meter)));
    }

    // One wire from every output 100 units to the right; each wire is known by its far end.
    static std::map<QString, QPoint> WireOutputs(TPlatine& board, const TIOBauteil& c)
    {
        std::map<QString, QPoint> farEnds;
        for (const auto& pin : c.Outputs) {
            const QPoint far(pin->X + 100, pin->Y);
            board.AddWire(QPoint(pin->X, pin->Y), far);
            farEnds[pin->Name()] = far;
        }
        return farEnds;
    }

    // The output the wire with that far end reaches: empty when the wire is gone, "-" when it
    // reaches no pin.
    static QString PinOfWire(const TPlatine& board, const TIOBauteil& c, QPoint far)
    {
        for (const TSegment* s : ItemsOf<TSegment>(board)) {
            if (s->IsPinSegment())
                continue;
            const QPoint a(s->X1, s->Y1), b(s->X2, s->Y2);
            if (a != far && b != far)
                continue;
            const QPoint near = a == far ? b : a;
            for (const auto& pin : c.Outputs) {
                if (QPoint(pin->X, pin->Y) == near)
                    return pin->Name();
            }
            return QStringLiteral("-");
        }
        return QString();
    }

    static size_t CutNotices(const TScopedMessageResponder& messages)
    {
        return size_t(std::count_if(messages.Requests().begin(), messages.Requests().end(),
                                    [](const TMessageRequest& r) {
                                        return r.text.contains(QStringLiteral("Leitungen"));
                                    }));
    }

    // The first meter opens its dialog, the other selected ones take its settings over.
    static void EditAll(TPlatine& board, TModelMeter& first, const QStringList& model,
                        TScopedMessageResponder& messages)
    {
        board.SelectAll(true);
        first.Next = model;
        messages.Answer(mrYes);
        board.EditSelectedProperties();
        board.SelectAll(false);
    }
};

TEST_F(SettingsChangeTest, OnlyWiresThatWouldJoinAnotherPinAreTakenOff)
{
    struct Case {
        const char* name;
        QStringList from;
        QStringList to;
        QStringList kept; // the pins that keep their wires
        QStringList free; // the pins whose wires stay, on no pin; the others' wires go
    };
    const Case cases[] = {
        {"another pin comes between: ERR moves, OL takes its place",
         {"K1", "ERR"}, {"K1", "OL", "ERR"}, {"K1"}, {}},
        {"a pin goes: ERR moves onto OL's place", {"K1", "OL", "ERR"}, {"K1", "ERR"}, {"K1"},
         {"ERR"}},
        {"a pin only goes", {"K1", "ERR"}, {"K1"}, {"K1"}, {"ERR"}},
        {"as many pins, one of them another", {"K1", "K2", "ERR"}, {"K1", "OL", "ERR"},
         {"K1", "ERR"}, {}},
        {"the same pins", {"K1", "ERR"}, {"K1", "ERR"}, {"K1", "ERR"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine board;
        TModelMeter* meters[] = {AddMeter(board, 200, c.from), AddMeter(board, 600, c.from),
                                 AddMeter(board, 1000, c.from)};
        std::map<QString, QPoint> wires[3];
        for (int m = 0; m < 3; ++m)
            wires[m] = WireOutputs(board, *meters[m]);
        TScopedMessageResponder messages;
        EditAll(board, *meters[0], c.to, messages);
        // One notice, of the wires taken off and of those left free.
        const bool cut = c.kept.size() + c.free.size() < c.from.size();
        EXPECT_EQ(CutNotices(messages), cut || !c.free.isEmpty() ? 1u : 0u);

        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(m == 0 ? "edited" : m == 1 ? "taken over" : "taken over, second");
            ASSERT_EQ(meters[m]->Model, c.to);
            for (const auto& [name, far] : wires[m]) {
                const std::string expected = c.kept.contains(name) ? name.toStdString()
                                             : c.free.contains(name) ? "-"
                                                                     : "";
                EXPECT_EQ(PinOfWire(board, *meters[m], far).toStdString(), expected)
                    << name.toStdString();
            }
            for (const auto& pin : meters[m]->Outputs)
                EXPECT_EQ(pin->Connected, c.kept.contains(pin->Name())) << pin->Name().toStdString();
        }

        // Back to the former settings, a free wire meets its pin again.
        EditAll(board, *meters[0], c.from, messages);
        for (int m = 0; m < 3; ++m) {
            for (const auto& [name, far] : wires[m]) {
                const bool stays = c.kept.contains(name) || c.free.contains(name);
                EXPECT_EQ(PinOfWire(board, *meters[m], far).toStdString(),
                          stays ? name.toStdString() : "")
                    << "back: " << name.toStdString();
            }
        }
    }
}

// A wire of another net that runs over the point where a new pin comes joins the pin, as it
// does when the board is read again: the board that runs is the one saved and read back. The
// notice says so, as it says when a wired pin leaves its wire.
TEST_F(SettingsChangeTest, APassingWireJoinsTheNewPinAsInTheSavedBoardAndTheUserIsTold)
{
    TPlatine board;
    TModelMeter* meter = AddMeter(board, 200, {"K1", "ERR"});
    TScopedMessageResponder messages;
    meter->Next = {"K1", "OL", "ERR"};
    board.EditItemProperties(*meter);
    const TBauteilPin& err = *meter->Outputs.front();
    ASSERT_EQ(err.Name(), QStringLiteral("ERR"));
    const QPoint at(err.X, err.Y);
    // Back to two pins, a wire drawn down over the point ERR is to take, and ERR there again.
    meter->Next = {"K1", "ERR"};
    board.EditItemProperties(*meter);
    ASSERT_NE(QPoint(meter->Outputs.front()->X, meter->Outputs.front()->Y), at);
    board.AddWire(at - QPoint(0, 20), at + QPoint(0, 100));
    messages.Clear();
    meter->Next = {"K1", "OL", "ERR"};
    board.EditItemProperties(*meter);

    size_t wires = 0;
    for (const TSegment* s : ItemsOf<TSegment>(board))
        wires += s->IsPinSegment() ? 0 : 1;
    EXPECT_EQ(wires, 2u);
    EXPECT_TRUE(meter->Outputs.front()->Connected);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("vorbeiführten")))
        << messages.Requests()[0].text.toStdString();
    const QByteArray saved = WriteBoard(board);
    TPlatine reread;
    ASSERT_EQ(ReadBoard(reread, saved), 0);
    EXPECT_EQ(WriteBoard(reread).toHex(' '), saved.toHex(' '));

    // ERR moves on, off its wire: said in the same notice.
    messages.Clear();
    meter->Next = {"K1", "ERR"};
    board.EditItemProperties(*meter);
    EXPECT_FALSE(meter->Outputs.front()->Connected);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("nicht mehr verbunden")))
        << messages.Requests()[0].text.toStdString();
}

} // namespace
