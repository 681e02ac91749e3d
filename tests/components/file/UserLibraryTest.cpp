// The user-library component against the example library the project builds, and against
// libraries of the test's own: pins, calls and their order, texts, user values in the record,
// and libraries that fail to load or lack entry points.
#include "components/text/TextTestSupport.h"
#include "components/ComponentTestSupport.h"
#include "components/file/RegisterFile.h"
#include "components/file/UserLibrary.h"
#include "common/CutControls.h"
#include "components/file/UserLibraryDlg.h"
#include "platform/DynamicLibrary.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

class UserLibraryTest : public TComponentTest<RegisterFileComponents, true> {
protected:
    void TearDown() override
    {
        SetLibraryLoader({});
        TComponentTest::TearDown();
    }
};

// A library made of the test's functions, by entry-point name.
class TFakeLibrary : public TDynamicLibrary {
public:
    explicit TFakeLibrary(std::map<std::string, void*> symbols) : m_symbols(std::move(symbols)) {}
    void* Symbol(const char* name) const override
    {
        const auto it = m_symbols.find(name);
        return it == m_symbols.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, void*> m_symbols;
};

void UseFake(std::map<std::string, void*> symbols)
{
    SetLibraryLoader([symbols](const QString&, QString*) {
        return std::make_unique<TFakeLibrary>(symbols);
    });
}

template <class F>
void* Fn(F f)
{
    return reinterpret_cast<void*>(f);
}

TEST_F(UserLibraryTest, ExampleLibraryAddsAndWritesText)
{
    auto dll = Create<TBTDLL>();
    dll->SetNumber(3);
    ASSERT_TRUE(dll->Load(QStringLiteral(EXAMPLE_LIBRARY))) << qPrintable(dll->Library.Error());
    EXPECT_EQ(PinNames(dll->Inputs), QStringList({"A", "B"}));
    EXPECT_EQ(PinNames(dll->Outputs), QStringList({"$TXT", "SUM"}));  // "SUM" on top
    TTextInputs in(*dll);
    in.SetAll({"n:1.25", "-"});  // an open input arrives as 5.0
    dll->SimReset();
    dll->Calculate();
    dll->Calculate();
    EXPECT_EQ(OutputsFromTop(*dll), QStringList({"6.25", "step 2 of DLL3"}));
    EXPECT_EQ(dll->ExtUser[0], 2.0L);  // kept from the standard call
    // A second component of the same library sees its own number.
    auto other = Create<TBTDLL>();
    other->SetNumber(4);
    ASSERT_TRUE(other->Load(QStringLiteral(EXAMPLE_LIBRARY)));
    other->SimReset();
    other->Calculate();
    EXPECT_EQ(OutFromTop(*other, 1), QStringLiteral("step 1 of DLL4"));
}

TEST_F(UserLibraryTest, AFailedLoadLeavesNoPinsAndSaysWhy)
{
    auto dll = Create<TBTDLL>();
    EXPECT_FALSE(dll->Load(QStringLiteral("/nonexistent/libnothing.so")));
    EXPECT_EQ(dll->InputCount, 0);
    EXPECT_EQ(dll->OutputCount, 0);
    EXPECT_TRUE(dll->Library.Error().contains(QStringLiteral("libnothing.so")));
    dll->SimReset();
    dll->Calculate();  // nothing to call, no fault
    dll->SimEnd();

    // Chosen in the dialog: the dialog lists the reason, OK reports it in a message.
    TScopedDialogResponder dialogs;
    QString listed;
    dialogs.Answer([&](QDialog& d) {
        auto& dlg = static_cast<TDLLDlg&>(d);
        listed = dlg.Functions->toPlainText();
        return int(mrOk);
    });
    QStringList messages;
    SetMessageResponder([&](const TMessageRequest& r) {
        messages << r.text;
        return int(mrOk);
    });
    dll->LibraryFile = QStringLiteral("/nonexistent/libnothing.so");
    dll->EditProperties();
    SetMessageResponder({});
    EXPECT_TRUE(listed.startsWith(QStringLiteral("Die Bibliothek kann nicht geladen werden")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], dll->Library.Error());
}

// A library that a project names is not loaded on reading, since loading runs its code: the
// component keeps the stored pins and values, writes them back unchanged and says why it has
// no library; its dialog does not load it either. At a run's start the user is asked, once for
// each file, naming the library and the project: No leaves it unloaded (a component without a
// library, not asked again), Yes loads it with the stored values and is remembered for that
// file. A compiled program loads it as ever.
TEST_F(UserLibraryTest, ALibraryAProjectNamesLoadsOnlyOnceTheUserAgreed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ctx().ProgramFolder = dir.path() + QStringLiteral("/program/");
    const QString project = dir.path() + QStringLiteral("/received/");
    QDir().mkpath(project);
    const QString library = project + QStringLiteral("libwrites.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), library));
    const QString marker = dir.path() + QStringLiteral("/loaded");
    qputenv("TAVRINOL_LOADED_MARKER", marker.toUtf8());
    Ctx().ProjectFolder = project;
    auto stored = Create<TBTDLL>();
    stored->SetInputCount(3);
    stored->SetOutputCount(2);
    stored->Inputs[1]->SetInverted(true);
    stored->LibraryFile = QStringLiteral("libwrites.so");  // as chosen: found beside the project
    stored->ExtUser.Set(7, 1.5L);
    const QByteArray bytes = Write(*stored);
    auto read = [&] {
        auto c = Create<TBTDLL>();
        EXPECT_TRUE(Read(*c, bytes));
        return c;
    };
    QStringList asked;
    int answer = mrNo;
    SetMessageResponder([&](const TMessageRequest& r) {
        asked << r.text;
        return answer;
    });

    auto dll = read();
    EXPECT_FALSE(QFileInfo::exists(marker)) << "reading loaded the library";
    EXPECT_TRUE(dll->WaitsForAgreement());
    EXPECT_EQ(dll->InputCount, 3);
    EXPECT_EQ(dll->OutputCount, 2);
    EXPECT_EQ(dll->ExtUser[7], 1.5L);
    EXPECT_EQ(Write(*dll), bytes);
    EXPECT_TRUE(dll->GetHint().endsWith(dll->WaitingText()));
    {
        TDLLDlg dlg(*dll);
        EXPECT_EQ(dlg.Functions->toPlainText(), dll->WaitingText());
    }
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the dialog loaded the library";
    EXPECT_TRUE(asked.isEmpty());

    AskForWaitingLibraries({dll.get()}, project + QStringLiteral("Anlage.prj"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(library) && asked[0].contains(QStringLiteral("Anlage.prj"))) << asked[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(marker));
    dll->SimReset();
    dll->Calculate();
    dll->SimEnd();
    AskForWaitingLibraries({dll.get()}, project + QStringLiteral("Anlage.prj"));
    EXPECT_EQ(asked.size(), 1) << "a refusal holds until the project is read again";
    EXPECT_EQ(Write(*dll), bytes);

    answer = mrYes;
    auto agreed = read();
    auto twin = read();
    AskForWaitingLibraries({agreed.get(), twin.get()}, project + QStringLiteral("Anlage.prj"));
    EXPECT_EQ(asked.size(), 2) << "one question for one file";
    EXPECT_TRUE(QFileInfo::exists(marker));
    for (TBTDLL* c : {agreed.get(), twin.get()}) {
        EXPECT_FALSE(c->WaitsForAgreement());
        EXPECT_TRUE(c->Library.Has(TUserLibrary::NumInputs));
        EXPECT_EQ(c->InputCount, 3);
        EXPECT_EQ(c->ExtUser[7], 1.5L);
    }
    EXPECT_TRUE(UserLibraryAgreed(library));
    EXPECT_FALSE(read()->WaitsForAgreement()) << "agreed once for that file";

    // Another file is asked for anew; a compiled program loads it as ever.
    const QString other = project + QStringLiteral("sub/libother.so");
    QDir().mkpath(QFileInfo(other).absolutePath());
    ASSERT_TRUE(QFile::copy(library, other));
    stored->LibraryFile = other;
    const QByteArray elsewhere = Write(*stored);
    auto waiting = Create<TBTDLL>();
    ASSERT_TRUE(Read(*waiting, elsewhere));
    EXPECT_TRUE(waiting->WaitsForAgreement());
    Ctx().RuntimeMode = true;
    auto compiled = Create<TBTDLL>();
    ASSERT_TRUE(Read(*compiled, elsewhere));
    EXPECT_FALSE(compiled->WaitsForAgreement());
    EXPECT_TRUE(compiled->Library.Has(TUserLibrary::NumInputs));
    EXPECT_EQ(asked.size(), 2);
    SetMessageResponder({});
    qunsetenv("TAVRINOL_LOADED_MARKER");
}

uint8_t Three()
{
    return 3;
}
uint8_t FiveEx(TvExtended*)
{
    return 5;
}
uint8_t Many(void)
{
    return 200;
}
void LongName(int32_t channel, char* name)
{
    // A length-prefixed name of 12 characters.
    const char text[] = "\x0c" "ChannelNameX";
    memcpy(name, text, sizeof text);
    name[12] = char('0' + channel);
}
void BigText(TvExtended*, TvExtended* out, TvExtended*, char** texts)
{
    TvSetExtended(out, 0, 1.0L);
    memset(texts[0], 'x', 1000);  // a full buffer: the terminator stays the component's
    texts[0][1000] = 0;
}
std::vector<std::string> g_calls;
void ExtCalc(TvExtended*, TvExtended* out, TvExtended* user)
{
    g_calls.push_back("Calculate");
    TvSetExtended(out, 0, 1.0L);
    TvSetExtended(user, 5, 7.0L);
}
// A library that knows only the layout: element i of an 80-bit array at byte offset 10 * i.
long double RawGet(const void* array, int i)
{
    long double value = 0;
    memcpy(&value, static_cast<const uint8_t*>(array) + 10 * i, 10);
    return value;
}
void RawSet(void* array, int i, long double value)
{
    memcpy(static_cast<uint8_t*>(array) + 10 * i, &value, 10);
}
void PackedCalc(TvExtended* in, TvExtended* out, TvExtended* user)
{
    for (int j = 0; j < 3; ++j)
        RawSet(out, j, RawGet(in, j) * 2 + RawGet(user, 100));
    RawSet(user, 5, RawGet(user, 5) + 0.5L);
}
void DblCalc(double* in, double* out, double* user)
{
    g_calls.push_back("CCalculate");
    out[0] = in[0] + user[5];
}

TEST_F(UserLibraryTest, PinCountsAndNamesFromTheLibrary)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"_NumInputsEx", Fn(&FiveEx)}, {"NumOutputs", Fn(&Many)},
             {"InputName", Fn(&LongName)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    EXPECT_EQ(dll->InputCount, 5);     // the later count wins, found under "_" too
    EXPECT_EQ(dll->OutputCount, 101);  // no more than the arrays hold
    EXPECT_EQ(dll->Inputs[4]->Name(), QStringLiteral("ChannelNam"));
    EXPECT_EQ(dll->Outputs[0]->Name(), QStringLiteral("A0"));  // no name functions
}

TEST_F(UserLibraryTest, BothCalculationsRunInOrderAndTheStandardOneWins)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)}, {"Calculate", Fn(&ExtCalc)},
             {"CCalculate", Fn(&DblCalc)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    TTextInputs in(*dll);
    in.SetAll({"n:2", "n:0", "n:0"});
    g_calls.clear();
    dll->SimReset();
    dll->Calculate();
    EXPECT_EQ(g_calls, std::vector<std::string>({"Calculate", "CCalculate"}));
    EXPECT_EQ(OutFromTop(*dll, 0), QStringLiteral("9"));  // 2 + the user value set before
}

// The 80-bit arrays are packed 10 bytes apart both ways: inputs and the component's number in,
// outputs and user values back.
TEST_F(UserLibraryTest, ExtendedArraysArePackedTenBytesApart)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)}, {"Calculate", Fn(&PackedCalc)}});
    auto dll = Create<TBTDLL>();
    dll->SetNumber(7);
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    dll->ExtUser.Set(5, 1.0L);
    TTextInputs in(*dll);
    in.SetAll({"n:1", "n:2.5", "n:-3"});
    dll->SimReset();
    dll->Calculate();
    EXPECT_EQ(OutputsFromTop(*dll), QStringList({"9", "12", "1"}));
    EXPECT_EQ(dll->ExtUser[5], 1.5L);
}

TEST_F(UserLibraryTest, TextsAreCutToTheirBuffers)
{
    UseFake({{"NumInputs", Fn(&Three)}, {"NumOutputs", Fn(&Three)},
             {"CalculateEx", Fn(&BigText)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    TTextInputs in(*dll);
    in.SetAll({"t:short", "t:" + QString(3000, QLatin1Char('y')), "t:third"});
    dll->SimReset();
    dll->Calculate();
    auto text = [&](int k) { return dll->Outputs[size_t(2 - k)]->GetPinText(); };  // from the top
    EXPECT_EQ(text(0), QString(1000, QLatin1Char('x')));
    EXPECT_EQ(text(1), QString(1000, QLatin1Char('y')));  // the input's text, cut
    EXPECT_EQ(text(2), QStringLiteral("third"));
}

TEST_F(UserLibraryTest, MissingEntryPointsAreSkippedAndNoneAtAllIsRefused)
{
    UseFake({{"NumOutputs", Fn(&Three)}});
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral("fake")));
    EXPECT_EQ(dll->InputCount, 0);
    dll->SimReset();
    dll->Calculate();
    dll->SimEnd();
    UseFake({});
    EXPECT_FALSE(dll->Load(QStringLiteral("fake")));
    EXPECT_FALSE(dll->Library.Error().isEmpty());
    EXPECT_EQ(dll->OutputCount, 0);
}

TEST_F(UserLibraryTest, UserValuesSurviveTheRecord)
{
    auto dll = Create<TBTDLL>();
    ASSERT_TRUE(dll->Load(QStringLiteral(EXAMPLE_LIBRARY)));
    dll->ExtUser.Set(7, 1.5L);
    dll->ExtUser.Set(1, 4.0L);
    auto copy = Create<TBTDLL>();
    ASSERT_TRUE(Read(*copy, Write(*dll)));
    EXPECT_EQ(copy->LibraryFile, dll->LibraryFile);
    EXPECT_EQ(copy->ExtUser[7], 1.5L);
    EXPECT_EQ(copy->DblUser[7], 1.5);
    EXPECT_EQ(copy->InputCount, 2);
    // A record of data version 4 ends after the file name; the user values stay as the
    // library's initialisation set them.
    dll->DataVersion = 4;
    QByteArray old = Write(*dll);
    old.chop(101 * 11);  // the extended values, tag and 10 bytes each
    auto older = Create<TBTDLL>();
    older->ExtUser.Set(7, 3.0L);
    ASSERT_TRUE(Read(*older, old));
    EXPECT_EQ(older->ExtUser[7], 3.0L);
    EXPECT_EQ(older->DataVersion, 5);
}

TEST_F(UserLibraryTest, DialogListsTheExportsAndConfigures)
{
    Ctx().CurrentLanguage = 1;
    auto dll = Create<TBTDLL>();
    dll->LibraryFile = QStringLiteral(EXAMPLE_LIBRARY);
    TDLLDlg dlg(*dll);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DLL import"));
    EXPECT_EQ(dlg.Functions->toPlainText(),
              QStringLiteral("NumInputs = 2\nNumOutputs = 2\nGetInputName\nGetOutputName\n"
                             "SimStart\nCCalculateEx\nConfigure"));
    ASSERT_TRUE(dlg.ConfigureBtn->isEnabled());
    dlg.ConfigureBtn->click();
    EXPECT_EQ(dll->ExtUser[1], 1.0L);
    dlg.FileName.clear();
    dlg.Refresh();
    EXPECT_EQ(dlg.FileLabel->text(), QStringLiteral("No DLL file loaded."));
    EXPECT_EQ(dlg.Functions->toPlainText(), QStringLiteral("No functions imported."));
    EXPECT_FALSE(dlg.ConfigureBtn->isEnabled());
}

// The dialog is as large as its controls need, in each language's texts and also with a font
// twice the usual size (a fixed size of its own would cut them there), and without a library
// both places say so in each language.
TEST_F(UserLibraryTest, DialogHasRoomForItsControlsInEveryLanguage)
{
    auto dll = Create<TBTDLL>();
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(std::max(usual.pointSizeF(), 9.0) * 2);
    for (const QFont& font : {usual, large}) {
        QApplication::setFont(font);
        for (const int language : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", "
                                            << font.pointSizeF() << " pt");
            Ctx().CurrentLanguage = language;
            TDLLDlg dlg(*dll);
            dlg.show();
            EXPECT_EQ(CutControls(dlg).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_FALSE(dlg.FileLabel->text().isEmpty());
            EXPECT_FALSE(dlg.Functions->toPlainText().isEmpty());
        }
    }
    QApplication::setFont(usual);
}

} // namespace
