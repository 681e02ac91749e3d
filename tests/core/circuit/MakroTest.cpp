// Macro blocks and macro pins: pin mapping, names, type names, hints and records.
#include "core/BoardTestSupport.h"
#include "ui/ItemDialogs.h"
#include "ui/SettingsDialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include "platform/Canvas.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// The items open the program's settings dialogs.
class MakroTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        InstallItemDialogs();
    }
};

TEST_F(MakroTest, PinsFollowTheInnerMacroPins)
{
    // Three named inner pins give a block of four, two inputs and two outputs. The names fill the
    // inputs first and then the outputs, so C lands on the first output and the last pin stays
    // unnamed.
    TPlatine top;
    TMakro* macro = Add<TMakro>(top);
    TPlatine* inner = top.CreateInnerBoard(*macro);
    const char* names[] = {"A", "B", "C"};
    for (const char* name : names)
        Add<TBTPin>(*inner)->SetPinName(QString::fromLatin1(name));
    // Comes after the naming loop, because the block takes over the names the inner pins have at
    // this moment.
    macro->TakePinsFromBoard(*inner);
    EXPECT_EQ(macro->PinTotal, 4);
    ASSERT_EQ(macro->InputCount, 2);
    ASSERT_EQ(macro->OutputCount, 2);
    EXPECT_EQ(macro->Inputs[0]->Name(), QStringLiteral("A"));
    EXPECT_EQ(macro->Inputs[1]->Name(), QStringLiteral("B"));
    EXPECT_EQ(macro->Outputs[0]->Name(), QStringLiteral("C"));
    EXPECT_EQ(macro->Outputs[1]->Name(), QString());  // no inner pin numbered 4

    // Pin numbers start at 1 and run on from the inputs to the outputs, so with two inputs number
    // 4 is Outputs[1]. The eleven characters are cut to ten.
    macro->SetPinName(4, QStringLiteral("Langer Name"));
    EXPECT_EQ(macro->Outputs[1]->Name(), QStringLiteral("Langer Nam"));
    macro->SetPinName(9, QStringLiteral("X"));  // no such pin: ignored
    macro->SetPinName(0, QStringLiteral("X"));
    // The ignored numbers 9 and 0 added no pin to the outer board.
    EXPECT_EQ(PinSegments(top).size(), 4u);
}

TEST_F(MakroTest, NamesAndTypeNames)
{
    TMakro macro;
    EXPECT_EQ(macro.Prefix(), QStringLiteral("MCR"));
    EXPECT_EQ(macro.HelpContext, 13010);
    EXPECT_TRUE(macro.Editable);
    struct Case {
        uint8_t language;
        const char* name;
        const char* typeName;
    };
    // An empty name falls back to the word for the current language, while a set name replaces it
    // in any language.
    const Case cases[] = {{0, "", "Makro"}, {1, "", "Macro"}, {2, "", "Macro"}, {1, "Timer", "Timer"}};
    macro.SetNumber(3);
    for (const Case& c : cases) {
        // The macro exists before the language changes, so its texts must be looked up on each
        // call and not kept from construction.
        Ctx().CurrentLanguage = c.language;
        macro.SetMacroName(QString::fromLatin1(c.name));
        EXPECT_EQ(macro.GetTypeName(), QString::fromLatin1(c.typeName));
        // The name follows the carriage return even when it already served as the type name: the
        // last case gives "Timer 3\rTimer", an empty name leaves the return at the end.
        EXPECT_EQ(macro.GetHint(),
                  QString::fromLatin1(c.typeName) + QStringLiteral(" 3\r") + QString::fromLatin1(c.name));
    }
    macro.SetMacroName(QStringLiteral("Elf Zeichen"));
    EXPECT_EQ(macro.MacroName(), QStringLiteral("Elf Zeiche"));

    TBTPin pin;
    EXPECT_EQ(pin.InputCount, 1);
    EXPECT_EQ(pin.OutputCount, 0);
    EXPECT_EQ(pin.Inputs[0]->Name(), QString());
    EXPECT_EQ(pin.Prefix(), QStringLiteral("Pin"));
    const char* pinTypes[] = {"Pin (Makros)", "Macro pin", "Broche macro"};
    for (uint8_t language = 0; language < 3; ++language) {
        Ctx().CurrentLanguage = language;
        EXPECT_EQ(pin.GetTypeName(), QString::fromUtf8(pinTypes[language]));
    }
}

TEST_F(MakroTest, SettingsDialogsCutNamesAndFireEvents)
{
    TScopedDialogResponder responder;
    // The shared settings dialog with the item's help topic and the program's own buttons.
    int32_t help = 0;
    QString buttons;
    auto answer = [&](const QString& text) {
        // The handler runs only when a dialog opens, after this lambda has returned, so the text
        // is captured by value; the two results go to locals that outlive the call.
        responder.Answer([text, &help, &buttons](QDialog& d) {
            auto& dlg = static_cast<TDefault_Dlg&>(d);
            help = dlg.HelpContext;
            buttons = dlg.OKBtn->text() + u' ' + dlg.Button1->text();
            d.findChildren<QLineEdit*>(QStringLiteral("Edit")).value(0)->setText(text);
            return mrOk;
        });
    };

    TBTPin pin;
    int renamed = 0;
    pin.OnNameChanged = [&](TBTPin*) { ++renamed; };
    // The answer has to be queued before EditProperties opens the dialog. Six characters go in and
    // five are kept, with one change event.
    answer(QStringLiteral("Sechs6"));
    EXPECT_EQ(pin.EditProperties(), mrOk);
    EXPECT_EQ(pin.PinName(), QStringLiteral("Sechs"));
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(help, 18520);
    EXPECT_EQ(buttons, QStringLiteral("&OK &Abbrechen"));
    EXPECT_TRUE(pin.GetHint().endsWith(QStringLiteral("\rSechs")));

    TMakro macro;
    int edited = 0;
    macro.OnEdited = [&](TMakro*) { ++edited; };
    answer(QStringLiteral("Regelkreis1"));
    EXPECT_EQ(macro.EditProperties(), mrOk);
    EXPECT_EQ(macro.MacroName(), QStringLiteral("Regelkreis"));
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(help, 13010);
}

TEST_F(MakroTest, PinNameRecordIsCutToFiveCharacters)
{
    const QByteArray bytes = BytesOf([](TWriter& w) {
        TBTPin pin;
        pin.WriteData(w);
    });
    // The record of an unnamed pin ends in two bytes for the name; they give way to an entry with
    // six letters, one more than a pin name holds.
    QByteArray data = bytes.chopped(2) + B({0x06, 0x06}) + QByteArray("ABCDEF");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    TBTPin pin;
    pin.ReadData(reader, 44);
    // All six letters are consumed although five are kept, so whatever follows in a stream would
    // still be read from the right place.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(pin.PinName(), QStringLiteral("ABCDE"));
}

TEST_F(MakroTest, BlockBodyIsFilledBlackAndWhiteInMonochromePrint)
{
    for (bool mono : {false, true}) {
        QImage image(500, 500, QImage::Format_RGB32);
        // Yellow is neither of the body colours, so an unpainted pixel can be told from a filled
        // one.
        image.fill(Qt::yellow);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        // With the identity mapping the Body coordinates can be used directly as image pixels
        // below.
        canvas.SetIdentityMapping();
        TMakro macro;
        macro.MonochromePrint = mono;
        macro.Paint(canvas);
        painter.end();
        const QPoint inside(macro.Body.Left + 20, macro.Body.Top + 50);
        EXPECT_EQ(image.pixelColor(inside), mono ? QColor(Qt::white) : QColor(Qt::black));
        // The notch in the middle of the top edge is outside the body.
        const int cx = macro.Body.Left + macro.Body.Width() / 2;
        // Ten pixels below the top edge would be black or white if the notch were filled; it keeps
        // the background in both modes.
        EXPECT_EQ(image.pixelColor(cx, macro.Body.Top + 10), QColor(Qt::yellow));
    }
}

} // namespace
