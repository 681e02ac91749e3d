// A settings change that gives a component other pins leaves no wire on a pin it did not join
// before: a wire stays only where its pin still lies, for the edited component and for the
// selected ones that take its settings over.
#include "core/BoardTestSupport.h"

#include "platform/MessageBox.h"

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
};

TEST_F(SettingsChangeTest, WiresStayOnlyOnThePinsTheyWereOn)
{
    struct Case {
        const char* name;
        QStringList from;
        QStringList to;
        QStringList kept; // the pins that keep their wires
    };
    const Case cases[] = {
        {"another pin comes between: ERR moves, OL takes its place",
         {"K1", "ERR"}, {"K1", "OL", "ERR"}, {"K1"}},
        {"a pin goes: ERR moves onto OL's place", {"K1", "OL", "ERR"}, {"K1", "ERR"}, {"K1"}},
        {"as many pins, one of them another", {"K1", "K2", "ERR"}, {"K1", "OL", "ERR"},
         {"K1", "ERR"}},
        {"the same pins", {"K1", "ERR"}, {"K1", "ERR"}, {"K1", "ERR"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine board;
        // The first meter is edited, the other two take its settings over.
        TModelMeter* meters[] = {AddMeter(board, 200, c.from), AddMeter(board, 600, c.from),
                                 AddMeter(board, 1000, c.from)};
        std::map<QString, QPoint> wires[3];
        for (int m = 0; m < 3; ++m)
            wires[m] = WireOutputs(board, *meters[m]);
        board.SelectAll(true);
        meters[0]->Next = c.to;
        TScopedMessageResponder messages;
        messages.Answer(mrYes);
        board.EditSelectedProperties();

        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(m == 0 ? "edited" : m == 1 ? "taken over" : "taken over, second");
            ASSERT_EQ(meters[m]->Model, c.to);
            for (const auto& [name, far] : wires[m])
                EXPECT_EQ(PinOfWire(board, *meters[m], far).toStdString(),
                          c.kept.contains(name) ? name.toStdString() : "")
                    << name.toStdString();
            for (const auto& pin : meters[m]->Outputs)
                EXPECT_EQ(pin->Connected, c.kept.contains(pin->Name())) << pin->Name().toStdString();
        }
    }
}

} // namespace
