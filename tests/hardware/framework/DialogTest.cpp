// The settings round trip of a device, the pin and port editor, the hardware settings file and
// the hardware dialog.
#include "hardware/HardwareTestSupport.h"

#include "core/EngineTestSupport.h"
#include "core/circuit/Makro.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/HardwareDlg.h"
#include "widgets/ColumnListBox.h"
#include "hardware/framework/device/HardwareSettings.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/transport/LptInterface.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/SettingsDialog.h"
#include "widgets/Application.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Serialises a component through its own WriteData into memory, so that two records can be
// compared byte for byte. Equal records mean that no stored setting has changed.
QByteArray RecordOf(TBauteil& item)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    item.WriteData(writer);
    return data;
}

// Finds a field by the text it shows at the moment, so it has to be called before that text is
// changed. The first match wins, and without a match the result is null, which the callers check
// before they write.
QLineEdit* EditWithText(QDialog& dialog, const QString& text)
{
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        if (edit->text() == text)
            return edit;
    return nullptr;
}

using DialogTest = HardwareFixture;

} // namespace

// The first call of EditProperties ends with Cancel after an address and a pin name were changed,
// the second with OK after a new address only. The stored record tells whether the device kept a
// change.
TEST_F(DialogTest, CancelRestoresTheDeviceAndOkAppliesIt)
{
    auto lpt = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    const QByteArray before = RecordOf(*lpt);
    TScopedDialogResponder dialogs;
    QStringList pinCaptions;
    dialogs.Answer([&](QDialog& d) {
        // Change the address, rename a pin in the pin editor, then cancel.
        QLineEdit* address = EditWithText(d, QStringLiteral("0000"));
        // ASSERT_NE would not compile here, because it returns without a value and this lambda
        // returns an int. Hence the EXPECT with a separate null check.
        EXPECT_NE(address, nullptr);
        if (address)
            address->setText(QStringLiteral("278"));
        // The click opens the pin editor while this answer is still running, so the answer queued
        // next is used up before this one returns Cancel.
        if (auto* dialog = dynamic_cast<TDefault_Dlg*>(&d))
            dialog->PinBtn->click();
        return int(mrCancel);
    });
    dialogs.Answer([&](QDialog& d) {
        pinCaptions << d.windowTitle();
        auto* pins = dynamic_cast<TPinPortDlg*>(&d);
        EXPECT_NE(pins, nullptr);
        if (pins) {
            // Row 0 is the first pin and column 1 its editable description. The editor is left
            // with OK, so the name is accepted there and only the Cancel of the outer dialog can
            // take it back.
            pins->PinEdit->PinGrid->item(0, 1)->setText(QStringLiteral("Motor"));
            SetModalResult(*pins, mrOk);
        }
        return int(mrOk);
    });
    EXPECT_EQ(lpt->EditProperties(), mrCancel);
    // One entry means that the pin editor opened exactly once, with the device's name as its
    // title.
    EXPECT_EQ(pinCaptions, QStringList{QStringLiteral("LPT-Port")});
    // Cancel undoes both edits, the address typed in the dialog itself and the pin name already
    // accepted in the nested editor.
    EXPECT_EQ(RecordOf(*lpt), before);
    // The copy kept for undoing must not outlive the dialog.
    EXPECT_FALSE(lpt->Interface->HasSnapshot());
    EXPECT_EQ(lpt->Inputs[0]->Name(), QStringLiteral("D0"));

    dialogs.Answer([](QDialog& d) {
        // Finding 0000 again shows that the cancelled 278 is not left in the new dialog either.
        QLineEdit* address = EditWithText(d, QStringLiteral("0000"));
        EXPECT_NE(address, nullptr);
        if (address)
            address->setText(QStringLiteral("378"));
        return int(mrOk);
    });
    EXPECT_EQ(lpt->EditProperties(), mrOk);
    // The field is read as hexadecimal: the text 378 becomes 0x0378, which is 888 in decimal.
    EXPECT_EQ(lpt->Interface->BaseAddress, 0x0378);
    // The ports keep an address of their own, so OK must hand the new one on to them as well.
    EXPECT_EQ(lpt->Interface->Ports[1]->BaseAddress, 0x0378);
    EXPECT_NE(RecordOf(*lpt), before);
}

// Drives the editor without a device, on a port list owned by the test: a digital port with eight
// pins and an analogue one with two. Edits must land in the pins of that list, and the editor must
// follow when a port in it is replaced.
TEST_F(DialogTest, PinEditorKeepsDescriptionsAndConfiguresPins)
{
    // Set before the editor is built, because the texts expected below are the English ones.
    Ctx().CurrentLanguage = 1;
    TPortList ports;
    ports.push_back(std::make_unique<TDOutPort>());
    auto analog = std::make_unique<TAOutPort>();
    // The arguments are description, label, lowest and highest value. They come back below as the
    // title Channel 0 [AO0] and the range -10.000 ... 10.000.
    analog->AddPin(QStringLiteral("Channel 0"), QStringLiteral("AO0"), -10.0L, 10.0L, true);
    analog->AddPin(QStringLiteral("Channel 1"), QStringLiteral("AO1"), 0.0L, 5.0L, true);
    analog->SetInput(false);
    // This option turns the second pin into one whose direction can be chosen, so the same button
    // later opens a list for it instead of two number fields.
    analog->Pins[1]->Option3 = 1;
    ports.push_back(std::move(analog));

    TPinEdit editor;
    editor.SetPortliste(&ports);
    ASSERT_EQ(editor.PortListBox->count(), 2);
    EXPECT_EQ(editor.PortListBox->item(1)->text(), QStringLiteral("Analogue outputs"));
    EXPECT_EQ(editor.PinGrid->rowCount(), 8);
    // The digital port is shown first, and its pins have nothing to configure.
    EXPECT_FALSE(editor.ConfigButton->isEnabled());

    editor.PinGrid->item(2, 1)->setText(QStringLiteral("Pump"));
    editor.PortListBox->setCurrentRow(1);
    // Checked after the switch to the other port, since the typed text must not get lost when the
    // grid is filled with that port's pins.
    EXPECT_EQ(ports[0]->Pins[2]->Description, QStringLiteral("Pump"));
    EXPECT_EQ(editor.PinGrid->rowCount(), 2);
    EXPECT_EQ(editor.RangeLabel->text(), QStringLiteral("-10.000 ... 10.000 (output)"));
    EXPECT_EQ(editor.PinBox->title(), QStringLiteral("Channel 0 [AO0]"));
    EXPECT_TRUE(editor.ConfigButton->isEnabled());

    TScopedDialogResponder dialogs;
    // Text that is no number resets the range to 0 ... 5.
    dialogs.Answer([](QDialog& d) {
        // The fields come in the order lower limit, upper limit. The size is checked before
        // indexing, so a changed dialog fails the test instead of reading past the list.
        const auto edits = d.findChildren<QLineEdit*>();
        EXPECT_EQ(edits.size(), 2);
        if (edits.size() == 2) {
            EXPECT_EQ(edits[1]->text(), QStringLiteral("10"));
            edits[0]->setText(QStringLiteral("abc"));
        }
        return int(mrOk);
    });
    editor.ConfigureClick();
    EXPECT_EQ(ports[1]->Pins[0]->Min, 0.0L);
    // The upper field still held a valid 10, yet one bad field resets both limits, so the result
    // is 5 and not 10.
    EXPECT_EQ(ports[1]->Pins[0]->Max, 5.0L);
    EXPECT_EQ(editor.RangeLabel->text(), QStringLiteral("0.000 ... 5.000 (output)"));

    // A pin whose direction the user chooses shows the direction instead of the range.
    editor.PinGrid->setCurrentCell(1, 1);
    dialogs.Answer([](QDialog& d) {
        EXPECT_TRUE(d.findChildren<QLineEdit*>().isEmpty());
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 1);
        if (combos.size() == 1) {
            EXPECT_EQ(combos[0]->itemText(0), QStringLiteral("Input"));
            // Entry 0 is Input, so accepting it must clear the pin's output flag.
            combos[0]->setCurrentIndex(0);
        }
        return int(mrOk);
    });
    editor.ConfigureClick();
    EXPECT_EQ(ports[1]->Pins[1]->IsOutput, 0);
    EXPECT_TRUE(editor.RangeLabel->text().endsWith(QStringLiteral("(input)")));

    // The device rebuilds its ports while the editor shows them: the editor shows the new ones.
    ports.pop_back();
    // The port on display has just been destroyed with pop_back. Refresh has to come before
    // anything else makes the editor use its pins.
    ports.push_back(std::make_unique<TAInPort>());
    ports.back()->AddPin(QStringLiteral("New"), QStringLiteral("AI0"), 0, 1, false);
    editor.Refresh();
    // The selection is kept by position: row 1 stays chosen although another port now stands
    // there.
    EXPECT_EQ(editor.CurrentPort, 1);
    EXPECT_EQ(editor.PinGrid->item(0, 0)->text(), QStringLiteral("AI0"));
    // Compares addresses, so a pointer left over from the destroyed port would fail here.
    EXPECT_EQ(editor.SelectedPin(), ports[1]->Pins[0].get());
    editor.SetPortliste(nullptr);
}

TEST_F(DialogTest, ALanguageOutsideTheThreeShowsTheGermanTexts)
{
    Ctx().CurrentLanguage = 3;
    TPinEdit editor;
    EXPECT_EQ(editor.PinGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Anschluss"));
    THardware_Dlg dialog;
    EXPECT_EQ(dialog.CancelBtn->text(), QStringLiteral("&Abbrechen"));
}

// Every board takes a number, with or without hardware on it. The top board is 1, the first macro
// 2, the macro inside it 3 and the second macro 4. Devices sit on boards 1, 3 and 4, which gives
// the sections 1.LPT1, 3.WPort8-1 and 4.RPort8-1.
TEST_F(DialogTest, SettingsFileNumbersBoardsDepthFirst)
{
    TPlatine top;
    // Creates a device, sets its address and hands ownership to the board; the returned pointer
    // stays the board's. Renumbering follows the placing, as the section names end in the
    // component's number.
    auto add = [](TPlatine& board, const char* deviceClass, uint16_t address) {
        auto hardware = CreateHardwareComponent(QString::fromLatin1(deviceClass));
        hardware->Interface->BaseAddress = address;
        auto* placed = static_cast<TBTHardware*>(board.AddComponent(std::move(hardware)));
        board.RenumberClass(placed->ClassName());
        return placed;
    };
    add(top, "TLPTInterface", 0x378);
    TMakro* first = PlaceMacro(top, 1, 0, 0);
    TMakro* inner = PlaceMacro(*first->InnerBoard(), 1, 0, 0);
    add(*inner->InnerBoard(), "TwPort", 0x300);
    TMakro* second = PlaceMacro(top, 2, 0, 0);
    add(*second->InnerBoard(), "TrPort", 0x301);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("HARDWARE.INI"));
    {
        TIniFile ini(fileName);
        int32_t number = 1;
        SaveHardwareSettings(top, ini, number);
        // The counter is passed on through the recursion and ends at the last number given, not at
        // the next free one.
        EXPECT_EQ(number, 4);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    }
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the whole file, which fixes the order of sections and keys, the CRLF line ends and
    // the four hexadecimal digits. Board 2 has no device and leaves no section.
    EXPECT_EQ(QString::fromLatin1(file.readAll()),
              QStringLiteral("[1.LPT1]\r\nName=LPT-Port\r\nBasisadresse=0378\r\n"
                             "[3.WPort8-1]\r\nName=8-Bit-Register (write)\r\nBasisadresse=0300\r\n"
                             "[4.RPort8-1]\r\nName=8-Bit-Register (read)\r\nBasisadresse=0301\r\n"));

    // Edited addresses come back into the devices; a missing section reads the defaults.
    {
        TIniFile ini(fileName);
        // Changes only this object in memory, and loading reads from the same object, so the file
        // needs no second write.
        ini.WriteString(QStringLiteral("1.LPT1"), QStringLiteral("Basisadresse"),
                        QStringLiteral("0278"));
        ini.EraseSection(QStringLiteral("4.RPort8-1"));
        // Loading must start from the same number as saving, or the boards would look for sections
        // of other boards.
        int32_t number = 1;
        LoadHardwareSettings(top, ini, number);
    }
    EXPECT_EQ(ItemsOf<TBTHardware>(top)[0]->Interface->BaseAddress, 0x0278);
    // Its section was erased, so the former 0x0301 must not survive: the default 0 replaces it.
    EXPECT_EQ(ItemsOf<TBTHardware>(*second->InnerBoard())[0]->Interface->BaseAddress, 0);
}

// Three rows of two kinds, one base address and two COM ports, go through the dialog and back into
// the settings. Rows can be changed together only when they are of the same kind.
TEST_F(DialogTest, HardwareDialogChangesValuesOfOneKind)
{
    TIniFile ini = TIniFile::InMemory();
    ini.WriteString(QStringLiteral("1.HW1"), QStringLiteral("Name"), QStringLiteral("Card"));
    ini.WriteString(QStringLiteral("1.HW1"), QStringLiteral("Basisadresse"), QStringLiteral("0300"));
    ini.WriteString(QStringLiteral("2.COM1"), QStringLiteral("Name"), QStringLiteral("Relay"));
    ini.WriteString(QStringLiteral("2.COM1"), QStringLiteral("COM"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("2.COM2"), QStringLiteral("Name"), QStringLiteral("Meter"));
    ini.WriteString(QStringLiteral("2.COM2"), QStringLiteral("COM"), QStringLiteral("x"));
    THardware_Dlg& dialog = Hardware_Dlg();
    dialog.LoadHardwareIni(ini);
    // Splits a row's text at the list's own delimiter. A column that does not exist gives an empty
    // string instead of failing.
    const auto field = [&](int row, int column) {
        return TWLXListBox::SplitFields(dialog.NewGrid->List().Item(row), dialog.NewGrid->Delimiter()).value(column);
    };
    ASSERT_EQ(dialog.NewGrid->List().Count(), 3);
    EXPECT_EQ(dialog.NewGrid->Header().SectionText(2), QStringLiteral("Verbindung"));
    EXPECT_EQ(field(1, 2), QStringLiteral("COM"));

    // Clears the old selection first, so that exactly the given rows are selected.
    auto select = [&](std::initializer_list<int> rows) {
        dialog.NewGrid->List().clearSelection();
        for (int row : rows)
            dialog.NewGrid->List().SetSelected(row, true);
    };
    // A base address and a COM port have no common value to edit, so the button is off.
    select({0, 1});
    EXPECT_FALSE(dialog.ChangeBtn->isEnabled());

    select({1, 2});
    ASSERT_TRUE(dialog.ChangeBtn->isEnabled());
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        // With several rows the title is the kind they share; with one row, as further down, it is
        // the device's name.
        EXPECT_EQ(d.windowTitle(), QStringLiteral("COM"));
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 1);
        if (combos.size() == 1) {
            EXPECT_EQ(combos[0]->count(), 100);
            // The list starts at the value of the first selected row, 1, although the other row
            // holds x. Index and port number agree, so choosing index 3 stores 3 in both rows.
            EXPECT_EQ(combos[0]->currentIndex(), 1);
            combos[0]->setCurrentIndex(3);
        }
        return int(mrOk);
    });
    dialog.ChangeSelected();
    EXPECT_EQ(dialog.Grid[1].Value, QStringLiteral("3"));
    EXPECT_EQ(dialog.Grid[2].Value, QStringLiteral("3"));

    select({0});
    dialogs.Answer([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Card"));
        QLineEdit* edit = EditWithText(d, QStringLiteral("0300"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(QStringLiteral("378"));
        return int(mrOk);
    });
    dialog.ChangeSelected();
    // The typed 378 is filled up to four digits, the form the settings file uses.
    EXPECT_EQ(dialog.Grid[0].Value, QStringLiteral("0378"));

    dialog.SaveHardwareIni(ini);
    EXPECT_EQ(ini.ReadString(QStringLiteral("1.HW1"), QStringLiteral("Basisadresse"), {}),
              QStringLiteral("0378"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("2.COM2"), QStringLiteral("COM"), {}),
              QStringLiteral("3"));
    // Each row writes back only the key of its own kind.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("1.HW1"), QStringLiteral("COM")));

    // A project without hardware shows one row and no list to choose from.
    dialog.LoadHardwareIni(TIniFile::InMemory());
    ASSERT_EQ(dialog.NewGrid->List().Count(), 1);
    EXPECT_EQ(field(0, 1), QStringLiteral("Projekt verwendet keine Hardware"));
    EXPECT_FALSE(dialog.NewGrid->isEnabled());
}

// Runs the whole command on a board: its settings reach the dialog's grid, and after OK the grid's
// values reach the device.
TEST_F(DialogTest, HardwareCommandWritesTheEditedAddressesBack)
{
    TPlatine top;
    auto hardware = CreateHardwareComponent(QStringLiteral("TLPTInterface"));
    auto* lpt = static_cast<TBTHardware*>(top.AddComponent(std::move(hardware)));
    top.RenumberClass(lpt->ClassName());
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        // A cast to a reference throws when another dialog opens, so the test cannot pass on the
        // wrong one.
        auto& hw = dynamic_cast<THardware_Dlg&>(d);
        EXPECT_EQ(hw.Grid.size(), 1u);
        if (!hw.Grid.empty()) {
            EXPECT_EQ(hw.Grid[0].Section, QStringLiteral("1.LPT1"));
            hw.Grid[0].Value = QStringLiteral("0278");
        }
        return int(mrOk);
    });
    EXPECT_EQ(EditHardwareConnections(top), mrOk);
    EXPECT_EQ(lpt->Interface->BaseAddress, 0x0278);

    dialogs.Answer([](QDialog& d) {
        dynamic_cast<THardware_Dlg&>(d).Grid[0].Value = QStringLiteral("0378");
        return int(mrCancel);
    });
    EXPECT_EQ(EditHardwareConnections(top), mrCancel);
    // The cancelled 0378 is dropped, and the address accepted in the first run stays.
    EXPECT_EQ(lpt->Interface->BaseAddress, 0x0278);
}

// Another user's link or squatted entry under the old working-file name in the shared
// temporary folder is never written through and does not keep the dialog from opening.
TEST_F(DialogTest, HardwareCommandLeavesTheTemporaryFolderAlone)
{
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    const QByteArray victimBytes("the user's own data\n");
    // Remembers a variable when built and restores it at the end of the test, even after a failed
    // ASSERT. A null array means it was not set, so it is unset again rather than left empty. The
    // member name must stay before old, whose initialiser reads it.
    struct TEnvScope {
        const char* name;
        QByteArray old = qgetenv(name);
        ~TEnvScope() { old.isNull() ? qunsetenv(name) : qputenv(name, old); }
    } tmpDirScope{"TMPDIR"}, runtimeScope{"XDG_RUNTIME_DIR"};
    // The sound system's client keeps its runtime files in the temporary folder where no
    // runtime folder is set (and starts a sound server where one is installed): they are not
    // the program's, so they go elsewhere here.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The program makes its application object (and its instance lock) at start, long before
    // a dialog: so here too, before the temporary folder is this test's.
    Application();
    // Qt takes its temporary path from TMPDIR on Unix, so from here on the program's temporary
    // files would appear in this folder.
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    TPlatine top;
    auto* lpt = static_cast<TBTHardware*>(
        top.AddComponent(CreateHardwareComponent(QStringLiteral("TLPTInterface"))));
    top.RenumberClass(lpt->ClassName());
    const QString planted = temp.filePath(QStringLiteral("TEMP.INI"));
    for (const char* kind : {"link", "folder"}) {
        SCOPED_TRACE(kind);
        // Clears what the previous pass planted. QFile::remove takes away the link itself and not
        // the file it points to; the recursive removal is for the folder. In the first pass there
        // is nothing to remove, so the results are ignored.
        QFile::remove(planted);
        QDir(planted).removeRecursively();
        QFile file(victim);
        // Opening for writing truncates, so each pass starts with the same known bytes.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(victimBytes);
        file.close();
        if (QByteArray(kind) == "link")
            ASSERT_TRUE(QFile::link(victim, planted));
        else
            ASSERT_TRUE(QDir().mkpath(planted + QStringLiteral("/x")));
        int shown = 0;
        TScopedDialogResponder dialogs;
        dialogs.Answer([&shown](QDialog& d) {
            auto& hw = dynamic_cast<THardware_Dlg&>(d);
            ++shown;
            if (!hw.Grid.empty())
                hw.Grid[0].Value = QStringLiteral("0278");
            return int(mrOk);
        });
        EXPECT_EQ(EditHardwareConnections(top), mrOk);
        // The dialog must have opened in spite of the entry in its way, and only once.
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(lpt->Interface->BaseAddress, 0x0278);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), victimBytes);
        file.close();
        // The entry itself must survive unchanged in kind: still a link in the first pass, still a
        // folder in the second.
        EXPECT_EQ(QFileInfo(planted).isSymLink(), QByteArray(kind) == "link");
        // Nothing may be left beside the planted entry. The System filter makes the listing
        // include broken links, pipes and sockets too.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                  QStringList{QStringLiteral("TEMP.INI")});
        // Puts another address back, because otherwise the second pass would find 0x0278 already
        // there and pass without any write-back.
        lpt->Interface->BaseAddress = 0x0378;
    }
}
