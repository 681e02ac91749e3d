// Core small components: LED, slow clock, page switch, hotkey receiver and named jump.
#include "components/ComponentTestSupport.h"
#include "core/board/Platine.h"
#include "components/core/CoreComponents.h"
#include "components/core/RegisterCore.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "frontpanel/Led.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <memory>
#include <vector>

namespace {

// The page hook is a global that a test may fill with a lambda over its own locals, so it is
// emptied before and after each test; left set, it could call into a finished test.
class CoreComponentsTest : public TComponentTest<RegisterCoreComponents, true> {
protected:
    void SetUp() override
    {
        TComponentTest::SetUp();
        OnActivateFrontPanelPage = nullptr;
    }
    void TearDown() override
    {
        OnActivateFrontPanelPage = nullptr;
        TComponentTest::TearDown();
    }
};

// A driver output standing for the net at a component's input.
struct TDriver {
    // The connected input reads from this pin, so the driver has to live as long as the component
    // calculates with it.
    TBauteilPin pin;
    void Attach(TIOBauteil& c, int input = 0) { c.Inputs[size_t(input)]->SetSource(&pin); }
    void Set(bool high) { pin.Value.SetDigital(high); }
};

TEST_F(CoreComponentsTest, ClassesPinsAndSettings)
{
    // Pin names are listed in pin order and the length of a list is the expected pin count: {""}
    // is one pin with an empty name, {} is no pin.
    struct Case {
        const char* className;
        const char* prefix;
        int helpContext;
        std::vector<const char*> inputs;
        std::vector<const char*> outputs;
        bool clocked;
    };
    const Case cases[] = {
        {"TBTLed", "LED", 18005, {""}, {}, false},
        {"TBTTaktgeber", "G", 18270, {}, {""}, true},
        {"TBTFPActivate", "FPA", 18580, {"|CLK"}, {}, false},
        {"TBTHotkey_Empfangen", "HKR", 18865, {}, {""}, false},
        {"TBTJump", "JMP", 18532, {""}, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.className);
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(k.className));
        auto* c = dynamic_cast<TIOBauteil*>(item.get());
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->ClassName(), k.className);
        EXPECT_EQ(c->Prefix(), QString::fromLatin1(k.prefix));
        EXPECT_EQ(c->HelpContext, k.helpContext);
        EXPECT_TRUE(c->Editable);
        EXPECT_EQ(c->Clocked, k.clocked);
        // The sizes are asserted first, because the loops index the component's pins by the
        // table's length.
        ASSERT_EQ(c->Inputs.size(), k.inputs.size());
        for (size_t i = 0; i < k.inputs.size(); ++i)
            EXPECT_EQ(c->Inputs[i]->Name(), QString::fromLatin1(k.inputs[i]));
        ASSERT_EQ(c->Outputs.size(), k.outputs.size());
        for (size_t i = 0; i < k.outputs.size(); ++i)
            EXPECT_EQ(c->Outputs[i]->Name(), QString::fromLatin1(k.outputs[i]));
    }
    auto led = Create<TBTLed>();
    EXPECT_EQ(led->ElementClass(), QStringLiteral("TPLed"));
}

TEST_F(CoreComponentsTest, TypeNamesInThreeLanguages)
{
    struct Case {
        const char* className;
        const char* de;
        const char* en;
        const char* fr;
    };
    // Texts are picked by language number: 0 German, 1 English, 2 French. A null entry skips that
    // language; the French page switch is checked after the loop by the start and end of its name.
    const Case cases[] = {
        {"TBTLed", "LED", "LED", "Led"},
        {"TBTTaktgeber", "Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s",
         "Impulsion\r0,1s...1000s"},
        {"TBTFPActivate", "Frontplatte\raktivieren/drucken", "Front Panel\rActivate/Print", nullptr},
        {"TBTHotkey_Empfangen", "Hotkey empfangen", "Receive Hotkey", "Réception\rtouche raccourci"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.className);
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(k.className));
        auto* c = dynamic_cast<TIOBauteil*>(item.get());
        const char* texts[] = {k.de, k.en, k.fr};
        for (uint8_t lang = 0; lang < 3; ++lang) {
            Ctx().CurrentLanguage = lang;
            if (texts[lang]) {
                EXPECT_EQ(c->GetTypeName(), QString::fromUtf8(texts[lang])) << int(lang);
            }
        }
        Ctx().CurrentLanguage = 0;
    }
    Ctx().CurrentLanguage = 2;
    auto fpa = Create<TBTFPActivate>();
    EXPECT_TRUE(fpa->GetTypeName().startsWith(QStringLiteral("Activation/")));
    EXPECT_TRUE(fpa->GetTypeName().endsWith(QStringLiteral("\rPanneau de contr.")));
    // A new jump is labelled with its translated type name.
    Ctx().CurrentLanguage = 0;
    // Language 0 has to be set before this call, since the label is filled at creation and is
    // expected in German.
    auto jump = Create<TBTJump>();
    EXPECT_EQ(jump->GetTypeName(), QStringLiteral("Sprung"));
    EXPECT_EQ(jump->GetLabel(), QStringLiteral("Sprung"));
}

TEST_F(CoreComponentsTest, LedDrivesItsElementAndReportsTheMouse)
{
    TPLED element;
    auto led = Create<TBTLed>();
    led->SetLink(&element);
    TDriver in;
    in.Attach(*led);
    led->SimReset();

    // Input level per step -> element state after the step.
    const struct { bool input; bool lit; } steps[] = {
        {true, true}, {true, true}, {false, false}, {true, true}, {false, false},
    };
    // The level reaches the element in the same Calculate call, and LastInput keeps it. A repeated
    // high, as in the second step, leaves the element lit.
    for (const auto& s : steps) {
        in.Set(s.input);
        led->Calculate();
        EXPECT_EQ(element.Eingeschaltet, s.lit);
        EXPECT_EQ(led->LastInput, s.input);
    }
    // A reset switches the element off; an unconnected input then lights it in the first step.
    in.Set(true);
    led->Calculate();
    led->SimReset();
    EXPECT_FALSE(element.Eingeschaltet);
    EXPECT_FALSE(led->LastInput);
    // An open input reads high. The reset left LastInput false, so this is a new level and the
    // element lights.
    led->Inputs[0]->SetSource(nullptr);
    led->Calculate();
    EXPECT_TRUE(element.Eingeschaltet);

    // Sensor outputs S, R, L follow pointer-over, right and left button.
    led->SetOutputCount(3);
    ASSERT_EQ(led->Outputs.size(), 3u);
    EXPECT_EQ(led->Outputs[0]->Name(), QStringLiteral("S"));
    EXPECT_EQ(led->Outputs[1]->Name(), QStringLiteral("R"));
    EXPECT_EQ(led->Outputs[2]->Name(), QStringLiteral("L"));
    const struct { bool over, right, left; } mouse[] = {
        {true, false, false}, {true, true, false}, {false, false, true}, {false, false, false},
    };
    // The mouse flags are set straight on the element, and Calculate carries them to the outputs
    // in the order S, R, L. In the second row, pointer-over and right button make S and R high and
    // leave L low.
    for (const auto& m : mouse) {
        element.MausUeber = m.over;
        element.MausRechts = m.right;
        element.MausLinks = m.left;
        led->Calculate();
        EXPECT_EQ(led->Outputs[0]->Value.High(), m.over);
        EXPECT_EQ(led->Outputs[1]->Value.High(), m.right);
        EXPECT_EQ(led->Outputs[2]->Value.High(), m.left);
    }
    led->SetLink(nullptr);
}

// The steps run on one LED, so each starts from the count the one before left. Cancel must keep
// it, a second OK with the box ticked must stay at 3 and not add three more, and OK with the box
// cleared goes back to 0.
TEST_F(CoreComponentsTest, LedDialogAddsAndRemovesSensorOutputs)
{
    auto led = Create<TBTLed>();
    const struct { bool check; int answer; int outputs; } steps[] = {
        {true, mrCancel, 0}, {true, mrOk, 3}, {true, mrOk, 3}, {false, mrCancel, 3}, {false, mrOk, 0},
    };
    for (const auto& s : steps) {
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            auto* check = d.findChild<QCheckBox*>(QStringLiteral("Check"));
            EXPECT_NE(check, nullptr);
            // EXPECT does not leave the lambda, and ASSERT cannot be used in one that returns a
            // value, hence the plain test before the pointer is used.
            if (check)
                check->setChecked(s.check);
            return s.answer;
        });
        EXPECT_EQ(led->EditProperties(), s.answer);
        EXPECT_EQ(led->OutputCount, s.outputs);
        EXPECT_EQ(responder.Titles().value(0), QStringLiteral("LED"));
    }
}

// Interval counts 50-ms ticks per half period. In 2000 ms there are 40 ticks, so interval 1
// toggles 40 times, 2 gives 20, 10 gives 4 and 40 gives a single edge at the very end.
TEST_F(CoreComponentsTest, SlowClockPeriodFollowsTheInterval)
{
    // Edges of the output over two seconds of 50-ms ticks on a fake clock.
    const struct { int32_t interval; int toggles; } cases[] = {{1, 40}, {2, 20}, {10, 4}, {40, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.interval);
        TScopedFakeClock fake;
        auto clock = Create<TBTTaktgeber>();
        clock->Interval = k.interval;
        clock->SimReset();
        int toggles = 0;
        bool last = false;
        uint32_t nextTick = 50;
        while (fake.clock.TickCount() < 2000) {
            fake.clock.AdvanceMs(10);
            // A tick comes at each 50-ms mark, while Calculate runs on every 10-ms pass. The level
            // changes at most once per pass, so comparing it with the previous pass misses no
            // edge.
            if (fake.clock.TickCount() >= nextTick) {
                nextTick += 50;
                clock->ClockTick();
            }
            clock->Calculate();
            const bool level = clock->Outputs[0]->Value.High();
            toggles += level != last ? 1 : 0;
            last = level;
        }
        EXPECT_EQ(toggles, k.toggles);
    }
}

TEST_F(CoreComponentsTest, SlowClockResetKeepsTheLevelAndCatchesUpALoweredInterval)
{
    auto clock = Create<TBTTaktgeber>();
    clock->Interval = 5;
    // Of seven ticks, the fifth toggles State to true and sets Count back to 0; the last two bring
    // it to 2.
    for (int i = 0; i < 7; ++i)
        clock->ClockTick();
    EXPECT_TRUE(clock->State);
    EXPECT_EQ(clock->Count, 2);
    clock->SimReset();
    EXPECT_TRUE(clock->State);
    EXPECT_EQ(clock->Count, 0);
    for (int i = 0; i < 4; ++i)
        clock->ClockTick();
    clock->Interval = 2;  // lowered below the count
    // Count is 4 here, already beyond the new interval of 2. The toggle must come when the count
    // reaches or passes the interval; a test for equality would miss it and count on.
    clock->ClockTick();
    EXPECT_FALSE(clock->State);
    EXPECT_EQ(clock->Count, 0);
    clock->Interval = 10;
    // The hint shows the full period, two half periods: 2 * 10 * 50 ms = 1000 ms.
    EXPECT_TRUE(clock->GetHint().endsWith(QStringLiteral("\rT = 1000 ms")));
}

TEST_F(CoreComponentsTest, SlowClockDialogSetsTheInterval)
{
    auto clock = Create<TBTTaktgeber>();
    // Cancel comes first, while the interval is still its initial 1, so a value taken over in
    // spite of it would show as 25.
    for (int answer : {mrCancel, mrOk}) {
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            auto* spin = d.findChild<TWLXSpinEdit*>(QStringLiteral("Spin"));
            EXPECT_NE(spin, nullptr);
            if (spin) {
                EXPECT_EQ(spin->MinValue(), 1);
                EXPECT_EQ(spin->MaxValue(), 9999);
                spin->SetValue(25);
            }
            return answer;
        });
        clock->EditProperties();
        EXPECT_EQ(clock->Interval, answer == mrOk ? 25 : 1);
    }
}

TEST_F(CoreComponentsTest, PageSwitchActsOnFallingEdgesOnly)
{
    std::vector<uint32_t> requests;
    OnActivateFrontPanelPage = [&](uint32_t r) { requests.push_back(r); };
    auto fpa = Create<TBTFPActivate>();
    // 3 + 4096 = 4099: the print flag is a bit above the page number and goes along with it in the
    // request, while the hint shows the page alone.
    fpa->Page = 3 + TBTFPActivate::kPrintFlag;
    TDriver in;
    in.Attach(*fpa);
    fpa->SimReset();
    // Input per step -> requests so far.
    const struct { bool level; size_t requests; } steps[] = {
        {false, 0}, {true, 0}, {true, 0}, {false, 1}, {false, 1}, {true, 1}, {false, 2},
    };
    // A request needs a high level in one step and a low one in the next. The low first step gives
    // none, as no high came before it, and a low that is held after the edge gives no second one.
    for (const auto& s : steps) {
        in.Set(s.level);
        fpa->Calculate();
        EXPECT_EQ(requests.size(), s.requests);
    }
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], 4099u);
    EXPECT_TRUE(fpa->GetHint().endsWith(QStringLiteral("\r# 3")));

    // A reset forgets the level: an input low at the start is no edge.
    in.Set(true);
    fpa->Calculate();
    // The high level was seen before the reset, so if it were remembered, the low step below would
    // count as an edge and make a third request.
    fpa->SimReset();
    in.Set(false);
    fpa->Calculate();
    EXPECT_EQ(requests.size(), 2u);
}

// The page takes the low 12 bits and the print flag is 4096, so 4103 shows as page 7 with the box
// ticked. The dialog splits the value on opening and joins it again on OK: page 50 with print
// becomes 4146.
TEST_F(CoreComponentsTest, PageSwitchDialogKeepsThePrintFlagApart)
{
    auto fpa = Create<TBTFPActivate>();
    fpa->Page = 7 + TBTFPActivate::kPrintFlag;
    const struct { int page; bool print; int answer; int32_t stored; } steps[] = {
        {3, false, mrCancel, 7 + 4096}, {3, false, mrOk, 3}, {50, true, mrOk, 50 + 4096},
    };
    for (const auto& s : steps) {
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            auto* spin = d.findChild<TWLXSpinEdit*>(QStringLiteral("Spin"));
            auto* check = d.findChild<QCheckBox*>(QStringLiteral("Check"));
            EXPECT_TRUE(spin && check);
            if (spin && check) {
                EXPECT_EQ(spin->Value(), fpa->Page & 4095);
                EXPECT_EQ(check->isChecked(), (fpa->Page & 4096) != 0);
                spin->SetValue(s.page);
                check->setChecked(s.print);
            }
            return s.answer;
        });
        fpa->EditProperties();
        EXPECT_EQ(fpa->Page, s.stored);
    }
}

// A press has to match both key and shift state. A release is matched by the key alone, so the
// output falls when A goes up even if Ctrl is no longer held.
TEST_F(CoreComponentsTest, HotkeyReceiverFollowsItsKey)
{
    auto receiver = Create<TBTHotkey_Empfangen>();
    receiver->Hotkey->Key = 'A';
    receiver->Hotkey->ShiftState = hsCtrl;
    // Key events -> output level.
    const struct { bool down; uint16_t key; uint8_t shift; bool level; } events[] = {
        {true, 'A', 0, false}, {true, 'B', hsCtrl, false}, {true, 'A', hsCtrl, true},
        {false, 'B', 0, true}, {false, 'A', 0, false},
    };
    for (const auto& e : events) {
        if (e.down)
            HotkeyReceiversKeyDown(e.key, e.shift);
        else
            HotkeyReceiversKeyUp(e.key);
        EXPECT_EQ(receiver->Outputs[0]->Value.High(), e.level);
    }
    // Kept for comparing addresses after the receiver is gone; it is not dereferenced. The list
    // holds plain pointers, so a receiver must take itself out on destruction, or the next key
    // event would reach a deleted object.
    TBTHotkey_Empfangen* raw = receiver.get();
    auto& list = HotkeyReceivers();
    EXPECT_NE(std::find(list.begin(), list.end(), raw), list.end());
    receiver.reset();
    EXPECT_EQ(std::find(list.begin(), list.end(), raw), list.end());
    HotkeyReceiversKeyDown('A', hsCtrl);  // nothing left to reach
}

// The round trips read into a newly created component. A clock starts with interval 1, for
// example, so 123 can only have come from the stream.
TEST_F(CoreComponentsTest, StreamRecordsRoundTrip)
{
    auto clock = Create<TBTTaktgeber>();
    clock->Interval = 123;
    auto clock2 = Create<TBTTaktgeber>();
    EXPECT_TRUE(Read(*clock2, Write(*clock)));
    EXPECT_EQ(clock2->Interval, 123);

    auto fpa = Create<TBTFPActivate>();
    fpa->Page = 3 + TBTFPActivate::kPrintFlag;
    auto fpa2 = Create<TBTFPActivate>();
    EXPECT_TRUE(Read(*fpa2, Write(*fpa)));
    EXPECT_EQ(fpa2->Page, 4099);

    auto hk = Create<TBTHotkey_Empfangen>();
    hk->Hotkey->Key = '7';
    hk->Hotkey->ShiftState = hsShift | hsAlt;
    hk->SetLabel(QStringLiteral("Start"));
    auto hk2 = Create<TBTHotkey_Empfangen>();
    EXPECT_TRUE(Read(*hk2, Write(*hk)));
    EXPECT_EQ(hk2->Hotkey->Key, '7');
    EXPECT_EQ(hk2->Hotkey->ShiftState, hsShift | hsAlt);
    EXPECT_EQ(hk2->GetLabel(), QStringLiteral("Start"));

    auto led = Create<TBTLed>();
    led->SetOutputCount(3);
    auto led2 = Create<TBTLed>();
    EXPECT_TRUE(Read(*led2, Write(*led)));
    EXPECT_EQ(led2->OutputCount, 3);

    auto jump = Create<TBTJump>();
    jump->SetLabel(QStringLiteral("J1"));
    auto jump2 = Create<TBTJump>();
    EXPECT_TRUE(Read(*jump2, Write(*jump)));
    EXPECT_EQ(jump2->GetLabel(), QStringLiteral("J1"));

    // A record with pins the class cannot have is refused.
    auto gen = Create<TBTTaktgeber>();
    // SetInputCount takes the count without complaint, though a clock has no inputs; the refusal
    // comes on reading, as EFilerError.
    gen->SetInputCount(2);
    auto gen2 = Create<TBTTaktgeber>();
    EXPECT_THROW(Read(*gen2, Write(*gen)), EFilerError);
    auto led3 = Create<TBTLed>();
    // The sensor outputs come as a set of three or not at all, so a count of two is refused.
    led3->SetOutputCount(2);
    EXPECT_THROW(Read(*led2, Write(*led3)), EFilerError);
}

TEST_F(CoreComponentsTest, JumpCarriesItsInputAsText)
{
    auto jump = Create<TBTJump>();
    jump->Calculate();
    EXPECT_EQ(jump->JumpText, QString());  // unconnected
    TBauteilPin source;
    jump->Inputs[0]->SetSource(&source);
    source.Value = 1.5L;
    jump->Calculate();
    EXPECT_EQ(jump->JumpText, ValueToText(1.5L));
    // The leading $ in the name makes the pin carry text. Its pin text is then taken as it stands,
    // and the 1.5 still in the pin is not formatted.
    source.SetName(QStringLiteral("$T"));
    source.SetPinText(QStringLiteral("True"));
    jump->Calculate();
    EXPECT_EQ(jump->JumpText, QStringLiteral("True"));

    // The qualified call skips the override and gives the full bounds. The jump's own box loses 20
    // units at the top and 20 at the bottom, 40 in height, and keeps its left edge.
    const TRect full = jump->TGrundBT::GetBounds();
    const TRect r = jump->GetBounds();
    EXPECT_EQ(r.Top, full.Top + 20);
    EXPECT_EQ(r.Bottom, full.Bottom - 20);
    EXPECT_EQ(r.Left, full.Left);

    TScopedDialogResponder responder;
    responder.Answer([](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_NE(edit, nullptr);
        if (edit) {
            edit->setText(QStringLiteral("PUMP"));
        }
        return mrOk;
    });
    jump->EditProperties();
    EXPECT_EQ(jump->GetLabel(), QStringLiteral("PUMP"));
    // source was declared after jump and is destroyed first, so the input has to let go of it
    // here.
    jump->Inputs[0]->SetSource(nullptr);
}

// Paints nine components in four passes. The pictures are not compared: the test shows that
// painting runs through in these states and that the LED noted its element's state.
TEST_F(CoreComponentsTest, SymbolsPaint)
{
    TPLED element;
    std::vector<std::unique_ptr<TIOBauteil>> items;
    for (const char* name : {"TBTLed", "TBTTaktgeber", "TBTFPActivate", "TBTHotkey_Empfangen",
                             "TBTJump", "TBTStop", "TBTTestpunkt", "TBTRangeCheck", "TBTJumpTarget"}) {
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(name));
        items.emplace_back(dynamic_cast<TIOBauteil*>(item.release()));
    }
    // Index 0 is the LED because its name comes first in the list above; the cast at the end
    // depends on the same order.
    items[0]->SetLink(&element);
    element.SetEingeschaltet(true);
    for (bool states : {false, true}) {
        Ctx().SimRunning = states;
        for (bool mirrored : {false, true}) {
            QImage image(400, 400, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            TCanvas canvas(&painter);
            canvas.SetMapping(1.0, QPoint(0, 0));
            for (auto& c : items) {
                // Selection goes along with mirroring, which covers both without a further loop.
                c->SetMirrored(mirrored);
                c->ShowStates = states;
                c->Selected = mirrored;
                c->Paint(canvas);
            }
        }
    }
    // The LED symbol noted the lit element.
    EXPECT_TRUE(static_cast<TBTLed*>(items[0].get())->LastLit);
    items[0]->SetLink(nullptr);
}

} // namespace
