// The OPC DA client devices, their dialog and the server list against fake servers: reads at
// most once per update period, writes on the enable edge and then on change, item types that
// name the pins, and a server that cannot be reached, refuses or does not know items.
#include "comm/CommTestSupport.h"

#include "fakes/FakeOpcServer.h"

#include "comm/opc/OpcClientDlg.h"
#include "comm/opc/OpcDevices.h"
#include "comm/opc/OpcServerList.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <map>

namespace {

// A connection to one of the test's servers, which outlive the devices' connections.
class TOpcConnection : public IOpcServer {
public:
    // The reference stays valid while a test adds further servers, because a std::map never moves
    // its entries.
    explicit TOpcConnection(TFakeOpcServer& server) : m_server(server) {}
    bool AddGroup(const QString& name, bool active, int32_t rate) override
    {
        return m_server.AddGroup(name, active, rate);
    }
    void RemoveGroup() override { m_server.RemoveGroup(); }
    std::optional<TOpcItem> AddItem(const QString& id) override { return m_server.AddItem(id); }
    std::optional<TOpcReading> ReadItem(uint32_t h) override { return m_server.ReadItem(h); }
    bool WriteItem(uint32_t h, const QVariant& v) override { return m_server.WriteItem(h, v); }
    QStringList BrowseItemIds() override { return m_server.BrowseItemIds(); }

private:
    TFakeOpcServer& m_server;
};

class OpcTest : public HardwareFixture {
protected:
    // Installs a backend of two functions, one that connects and one that lists a host's servers.
    // Both capture the fixture and look at its members on each call, so a test may fill servers
    // and registry after this has run.
    void SetUp() override
    {
        HardwareFixture::SetUp();
        SetOpcBackend({[this](const QString& host, const QString& progId,
                              QString* error) -> std::unique_ptr<IOpcServer> {
                           // Noted before the lookup, so attempts on an unknown server are
                           // recorded too.
                           connects.push_back(host + QLatin1Char('/') + progId);
                           const auto it = servers.find(progId);
                           // An unknown ProgID fails with an error text and a null connection. The
                           // text is written through the pointer unchecked, so the caller has to
                           // pass a valid one.
                           if (it == servers.end()) {
                               *error = QStringLiteral("no such server");
                               return nullptr;
                           }
                           // Each connect gets a connection object of its own, but connections to
                           // one ProgID share the same fake. Its counters and group therefore
                           // carry over from one connection to the next.
                           return std::make_unique<TOpcConnection>(it->second);
                       },
                       [this](const QString& host) {
                           hostsListed << host;
                           // The host "unreachable" yields an empty list whatever the registry
                           // holds; any other host, the empty name included, gets the whole
                           // registry.
                           return host == QLatin1String("unreachable") ? std::vector<TOpcServerInfo>()
                                                                       : registry;
                       }});
    }
    void TearDown() override
    {
        // The installed functions hold a pointer to this fixture, so they are replaced before it
        // goes away.
        SetOpcBackend({});
        HardwareFixture::TearDown();
    }
    // The dialog's values applied to a device as OK applies them.
    static void Apply(TOPC_DA2_Client& device, const QString& progId, const QStringList& ids,
                      int rate)
    {
        TOPCclientDlg& dialog = OPCclientDlg();
        device.SettingsDialog = device.CreateDialog();
        // Called before the setters below, so that nothing it puts into the dialog can overwrite
        // the values under test.
        device.getKonfigData();
        dialog.SetHost(QString());
        dialog.SetServer(progId);
        dialog.SetUpdateRate(rate);
        dialog.SetSelectedItems(ids);
        device.ApplySettings();
        // Cleared again so the device keeps no pointer to the dialog between two calls; a test may
        // apply settings several times to one device.
        device.SettingsDialog = nullptr;
    }
    // Gives a device set up through the dialog path, with an empty host. Depending on the type and
    // backend this may already connect, so tests that count calls reset their counters afterwards.
    template <class T>
    std::unique_ptr<T> Configured(const QString& progId, const QStringList& ids, int rate = 500)
    {
        auto device = std::make_unique<T>();
        Apply(*device, progId, ids, rate);
        return device;
    }
    // Here ms is the time since Start, not a distance from the last step. With the clock 499 ms
    // after the start, StepAt(device, 500) advances it by 1 ms and then runs the device once.
    // Times must not decrease within a run, or the advance would be negative.
    void StepAt(TIOInterface& device, int64_t ms)
    {
        fake.clock.AdvanceMs(ms - (int64_t(fake.clock.TickCount()) - m_start));
        device.MachEsJetzt();
    }
    void Start(TIOInterface& device)
    {
        // Taken before SimStart, so the test's times count from the tick at which the device is
        // started.
        m_start = fake.clock.TickCount();
        device.SimStart();
    }

    // Keyed by ProgID. Naming a server with the index operator creates it, and from then on the
    // backend can connect to it.
    std::map<QString, TFakeOpcServer> servers;
    // What a host reports as registered, independent of the servers above: a server can be
    // connected without being listed here, and listed without being connectable.
    std::vector<TOpcServerInfo> registry;
    QStringList connects;
    QStringList hostsListed;
    TScopedMessageResponder messages;

private:
    int64_t m_start = 0;
};

// Names in pin order, so one comparison checks the number of pins, their names and their sequence.
QStringList PinNames(const TIOPort& port)
{
    QStringList names;
    for (const auto& pin : port.Pins)
        names << pin->PinName;
    return names;
}

} // namespace

TEST_F(OpcTest, ReadClientReadsEveryUpdatePeriodAndTakesTrueAsFive)
{
    TFakeOpcServer& server = servers[QStringLiteral("Plant.Server")];
    // Each text covers one conversion: a decimal comma gives 12.5, TRUE gives 5, and the
    // hexadecimal $1F gives 1 * 16 + 15 = 31.
    server.Items = {{"Tank.Level", "12,5"}, {"Pump.On", "TRUE"}, {"Hex", "$1F"}};
    auto device = Configured<TOPC_DA2_ReadClient>(QStringLiteral("Plant.Server"),
                                                  {"Tank.Level", "Pump.On", "Hex"});
    EXPECT_EQ(device->Name, QStringLiteral("Plant.Server"));
    EXPECT_EQ(PinNames(device->Port()), QStringList({"$R0", "$R1", "$R2"}));
    EXPECT_EQ(device->Port().Pins[1]->Description, QStringLiteral("Pump.On"));
    EXPECT_TRUE(device->Port().IsInput);
    // Reset so that the counts below cover the run alone, whatever applying the settings has read.
    server.Reads = 0;

    Start(*device);
    EXPECT_EQ(server.Group, QString::fromLatin1(TOPC_DA2_Client::kGroupName));
    EXPECT_EQ(server.UpdateRate, 500);
    // Three items are read in each period, so the count rises by 3 at 500 and again at 1000. The
    // start itself reads nothing, and the steps at 499, 999 and 1200 fall inside a period.
    struct Step {
        int64_t at;   // ms after the start
        int reads;    // reads so far
    } steps[] = {{0, 0}, {499, 0}, {500, 3}, {999, 3}, {1000, 6}, {1200, 6}};
    for (const Step& s : steps) {
        StepAt(*device, s.at);
        EXPECT_EQ(server.Reads, s.reads) << s.at;
    }
    const auto& pins = device->Port().Pins;
    EXPECT_EQ(pins[0]->Value, 12.5L);
    EXPECT_EQ(pins[1]->Value, 5.0L);
    EXPECT_EQ(pins[1]->Text, QStringLiteral("TRUE"));
    EXPECT_EQ(pins[2]->Value, 31.0L);

    // Between two periods the pins keep their values.
    server.Items["Tank.Level"] = QStringLiteral("7");
    // The last read was at 1000, and the step at 1200 must not have shifted the period, so the new
    // text is due at 1500 and not a millisecond earlier.
    StepAt(*device, 1499);
    EXPECT_EQ(pins[0]->Value, 12.5L);
    StepAt(*device, 1500);
    EXPECT_EQ(pins[0]->Value, 7.0L);

    // Settings applied during the run take effect at once; the device keeps running.
    Apply(*device, QStringLiteral("Plant.Server"), {"Hex"}, 500);
    EXPECT_TRUE(device->Running);
    ASSERT_EQ(device->Port().Pins.size(), 1u);
    // The settings were applied with the clock at 1500, so 2000 is a full period later whether or
    // not applying them restarted the period.
    StepAt(*device, 2000);
    EXPECT_EQ(device->Port().Pins[0]->Value, 31.0L);
    device->SimStop();
    // Stopping has to remove the group from the server, which the fake shows by an empty group
    // name.
    EXPECT_TRUE(server.Group.isEmpty());
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(OpcTest, WriteClientWritesOnTheEnableEdgeThenOnlyChanges)
{
    TFakeOpcServer& server = servers[QStringLiteral("Plant.Server")];
    server.Items = {{"Set.Point", "0"}, {"Label", ""}};
    // Only Label is declared a string, which gives it the text pin $W1, while Set.Point gets the
    // numeric pin W0. The enable pin follows after the items.
    server.Types = {{"Label", kOpcTypeString}};
    auto device = Configured<TOPC_DA2_WriteClient>(QStringLiteral("Plant.Server"),
                                                   {"Set.Point", "Label"}, 100);
    // Applying the dialog connected once to learn the types.
    EXPECT_EQ(PinNames(device->Port()), QStringList({"W0", "$W1", "EN"}));
    EXPECT_FALSE(device->Port().IsInput);
    EXPECT_EQ(device->Port().Pins[0]->Description, QStringLiteral("Set.Point"));
    TPin& value = *device->Port().Pins[0];
    TPin& text = *device->Port().Pins[1];
    TPin& enable = *device->Port().Pins[2];

    Start(*device);
    SetPinValue(value, 2.5L);
    text.Text = QStringLiteral("A");
    struct Step {
        double en;
        Extended value;
        const char* text;
        std::vector<QVariant> writes; // written in this period, in item order
    } steps[] = {
        {0.0, 2.5L, "A", {}},                          // EN low: nothing
        {5.0, 2.5L, "A", {2.5, QStringLiteral("A")}},  // rising EN: every item once
        {5.0, 2.5L, "A", {}},                          // unchanged: nothing
        {5.0, 3.0L, "A", {3.0}},                       // a changed value alone
        {5.0, 3.0L, "B", {QStringLiteral("B")}},       // a changed text alone
        {0.0, 4.0L, "C", {}},                          // EN low again: nothing
        {5.0, 4.0L, "C", {4.0, QStringLiteral("C")}},  // rising again: every item
    };
    int64_t at = 0;
    for (const Step& s : steps) {
        SetPinValue(enable, s.en);
        SetPinValue(value, s.value);
        text.Text = QString::fromLatin1(s.text);
        // Emptied before each period, so the comparison at the end of the loop sees the writes of
        // this row alone.
        server.Writes.clear();
        // Row n ends at 100 * n ms. The second row, for example, is stepped at 199, where the
        // raised enable must not write yet, and at 200, where both items go out.
        at += 100;
        StepAt(*device, at - 1); // not yet a period
        EXPECT_TRUE(server.Writes.empty()) << at;
        StepAt(*device, at);
        std::vector<QVariant> written;
        for (const auto& [id, v] : server.Writes)
            written.push_back(v);
        // The item ids are dropped and only the values compared; their order still shows that the
        // items are written in sequence.
        EXPECT_EQ(written, s.writes) << at;
    }
    device->SimStop();
}

TEST_F(OpcTest, ServersThatCannotServeAreToldOnceAndTheDeviceStaysIdle)
{
    TFakeOpcServer& refusing = servers[QStringLiteral("Refusing")];
    refusing.Items = {{"A", "1"}};
    TFakeOpcServer& partial = servers[QStringLiteral("Partial")];
    partial.Items = {{"A", "1"}};
    struct Case {
        const char* progId;
        bool refuseGroup;
        bool running;
        const char* told;
    } cases[] = {
        {"Missing", false, false, "no such server"},
        {"Refusing", true, false, "Refusing"},
        {"Partial", false, true, "Unknown.Item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        // Items and pins are set directly instead of through the dialog, so the first connection
        // attempt is the one made by the start.
        auto device = std::make_unique<TOPC_DA2_ReadClient>();
        device->ProgId = QString::fromLatin1(c.progId);
        device->Items = {TItemData{QStringLiteral("A")}, TItemData{QStringLiteral("Unknown.Item")}};
        device->Port().Configure(2, true);
        device->BuildPinList();
        // Has an effect only in the "Refusing" case, as the other two cases use different servers;
        // they merely set the flag to false.
        refusing.RefuseGroup = c.refuseGroup;
        messages.Clear();
        Start(*device);
        // A second start straight after the first. The single message expected below shows that it
        // does not report the failure again.
        device->SimStart();
        EXPECT_EQ(device->Running, c.running);
        // Five steps, but the one at 0 completes no period, so a running device reads four times.
        // In the "Partial" case the unknown item adds no reads, which gives the total of 4 checked
        // after the loop.
        for (int64_t at = 0; at <= 2000; at += 500)
            StepAt(*device, at); // never throws, never reads without a group
        device->SimStop();
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QLatin1String(c.told)))
            << qPrintable(messages.Requests()[0].text);
    }
    EXPECT_EQ(partial.Reads, 4); // the known item, every period
}

TEST_F(OpcTest, WithoutABackendTheRealSystemSaysSoAndTheSettingsStay)
{
    // Takes away the backend installed by SetUp, so no connection can be made and the servers map
    // plays no part in this test.
    SetOpcBackend({});
    Ctx().CurrentLanguage = 1;
    // The dialog shows why no server can be reached; applying it says nothing more.
    auto device = Configured<TOPC_DA2_WriteClient>(QStringLiteral("Plant.Server"), {"Set.Point"});
    EXPECT_TRUE(messages.Requests().empty());
    // With no server to ask for the item's type, the pin gets the plain name W0 without the text
    // mark.
    EXPECT_EQ(PinNames(device->Port()), QStringList({"W0", "EN"}));
    // Applying the dialog left the host empty. A name is set here so that the comparison after
    // loading would notice a host missing from the record.
    device->Host = QStringLiteral("plant-pc");
    // The second run shows that stopping ends the silence: the reason is given again after the
    // next start, not once in the device's lifetime.
    for (int run = 0; run < 2; ++run) {
        messages.Clear();
        device->SimStart();
        device->MachEsJetzt();
        EXPECT_FALSE(device->Running);
        device->SimStop();
        ASSERT_EQ(messages.Requests().size(), 1u); // once in every run
        EXPECT_EQ(messages.Requests()[0].text, OpcUnavailableText());
    }

    // The record comes back as it was written.
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        device->writeToStream(writer);
    }
    TOPC_DA2_WriteClient loaded;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    loaded.readFromStream(reader);
    EXPECT_EQ(loaded.Host, device->Host);
    EXPECT_EQ(loaded.ProgId, device->ProgId);
    EXPECT_EQ(loaded.UpdateRate, 500);
    ASSERT_EQ(loaded.Items.size(), 1u);
    EXPECT_EQ(loaded.Items[0].ItemId, QStringLiteral("Set.Point"));
    EXPECT_EQ(PinNames(loaded.Port()), QStringList({"W0", "EN"}));
}

TEST_F(OpcTest, ServerListHasEachClassOnceSortedByProgId)
{
    // The two Vendor entries share class {B}, and the one listed first stays. The entry without a
    // class is left out, and the remaining two come back sorted, not in registry order.
    registry = {{"Vendor.Server.2", "{B}", "Second", "Vendor"},
                {"Vendor.Server", "{B}", "Same class", "Vendor"},
                {"Another.Server", "{A}", "", ""},
                {"No.Class", "", "Not registered", ""}};
    TOPCServerList local(QString(), true);
    local.Update();
    EXPECT_EQ(local.Items(), QStringList({"Another.Server", "Vendor.Server.2"}));
    EXPECT_EQ(local.GetCLSID(1), QStringLiteral("{B}"));
    // Index 2 is one past the last of the two entries and gives an empty string.
    EXPECT_EQ(local.GetCLSID(2), QString());

    TOPCServerList remote(QStringLiteral("unreachable"), true);
    remote.Update();
    EXPECT_EQ(remote.Count(), 0);
    TOPCServerList unscanned(QString(), false);
    unscanned.Update();
    EXPECT_EQ(unscanned.Count(), 0);
    // The list made with false is missing here: its Update asked no host at all, whereas the
    // unreachable host was asked and returned nothing.
    EXPECT_EQ(hostsListed, QStringList({"", "unreachable"}));
}

TEST_F(OpcTest, DialogListsServersBrowsesItemsAndOrdersTheSelection)
{
    registry = {{"Plant.Server", "{P}", "", ""}, {"Other.Server", "{O}", "", ""}};
    servers[QStringLiteral("Plant.Server")].Items = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
    servers[QStringLiteral("Other.Server")].Items = {{"X", "1"}};
    TOPCclientDlg dialog;
    dialog.SetHost(QStringLiteral("plant-pc"));
    dialog.SetServer(QStringLiteral("Plant.Server"));
    // Deliberately not in the server's order, so a selection that got sorted or rebuilt while
    // browsing would show.
    dialog.SetSelectedItems({"C", "A"});

    // Opening lists the host's servers, browses the chosen one and keeps the selection.
    dialog.FormShow();
    EXPECT_EQ(hostsListed, QStringList({"plant-pc"}));
    EXPECT_EQ(connects.last(), QStringLiteral("plant-pc/Plant.Server"));
    EXPECT_EQ(dialog.cbServers->count(), 2);
    EXPECT_EQ(dialog.Server(), QStringLiteral("Plant.Server"));
    EXPECT_EQ(dialog.AvailableItems(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(dialog.SelectedItems(), QStringList({"C", "A"}));

    // The buttons follow the selection.
    struct Case {
        // Row -1 means no current row. Clear needs only a filled selection, so it stays enabled
        // then, while Add and Delete need a row in their own list. With two selected items, row 0
        // cannot move up and row 1 cannot move down.
        int available, selected;
        bool add, del, clear, up, down;
    } cases[] = {
        {-1, -1, false, false, true, false, false},
        {1, 0, true, true, true, false, true},
        {1, 1, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // No refresh is called after the rows change, so the buttons have to follow from the list
        // widgets' own signals.
        dialog.lbItems->setCurrentRow(c.available);
        dialog.lbUsedItems->setCurrentRow(c.selected);
        EXPECT_EQ(dialog.AddBtn->isEnabled(), c.add) << c.selected;
        EXPECT_EQ(dialog.DelBtn->isEnabled(), c.del) << c.selected;
        EXPECT_EQ(dialog.ClearBtn->isEnabled(), c.clear) << c.selected;
        EXPECT_EQ(dialog.UpBtn->isEnabled(), c.up) << c.selected;
        EXPECT_EQ(dialog.DownBtn->isEnabled(), c.down) << c.selected;
    }
    // Row 1 of the available items is B, which is appended behind C and A.
    dialog.lbItems->setCurrentRow(1);
    dialog.AddBtnClick();
    EXPECT_EQ(dialog.SelectedItems(), QStringList({"C", "A", "B"}));
    dialog.lbUsedItems->setCurrentRow(2);
    dialog.UpBtnClick();
    EXPECT_EQ(dialog.SelectedItems(), QStringList({"C", "B", "A"}));
    dialog.lbUsedItems->setCurrentRow(0);
    dialog.DownBtnClick();
    EXPECT_EQ(dialog.SelectedItems(), QStringList({"B", "C", "A"}));
    dialog.DelBtnClick(); // the moved item stays selected
    EXPECT_EQ(dialog.SelectedItems(), QStringList({"B", "A"}));

    // Another server from the box empties the selection and browses it.
    dialog.cbServers->setCurrentIndex(dialog.cbServers->findText(QStringLiteral("Other.Server")));
    EXPECT_TRUE(dialog.SelectedItems().isEmpty());
    EXPECT_EQ(dialog.AvailableItems(), QStringList({"X"}));
    EXPECT_FALSE(dialog.ClearBtn->isEnabled());

    // A server that cannot be browsed leaves the list empty and says why.
    dialog.SetServer(QStringLiteral("Gone.Server"));
    dialog.ListItems();
    EXPECT_TRUE(dialog.AvailableItems().isEmpty());
    EXPECT_EQ(dialog.BrowseError(), QStringLiteral("no such server"));
}

TEST_F(OpcTest, SettingsAreEditedInTheDialogAndCancelKeepsThem)
{
    registry = {{"Plant.Server", "{P}", "", ""}};
    servers[QStringLiteral("Plant.Server")].Items = {{"A", "1"}, {"B", "2"}};
    TPlatine board;
    auto component = CreateHardwareComponent(QStringLiteral("TOPC_DA2_ReadClient"));
    // Fetched before the component is moved to the board, which owns it from then on; the local
    // unique_ptr is empty afterwards.
    TBTHardware* hardware = component.get();
    board.AddComponent(std::move(component));
    TScopedDialogResponder dialogs;
    // Plays the user while EditProperties runs the modal dialog; the returned value is the
    // dialog's result. The cast to a reference throws if a different dialog is opened.
    dialogs.Answer([](QDialog& d) {
        auto& dialog = dynamic_cast<TOPCclientDlg&>(d);
        // Chosen before FormShow, because showing the dialog browses the server that is set at
        // that moment.
        dialog.SetServer(QStringLiteral("Plant.Server"));
        dialog.FormShow();
        dialog.SetSelectedItems({"B", "A"});
        dialog.SetUpdateRate(250);
        return int(mrOk);
    });
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    auto& device = dynamic_cast<TOPC_DA2_ReadClient&>(*hardware->Interface);
    EXPECT_EQ(device.UpdateRate, 250);
    // The component's outputs follow the number of selected items, since a read client feeds its
    // values into the circuit.
    EXPECT_EQ(hardware->OutputCount, 2);
    // B comes first because pins follow the order of the selection, not the order in which the
    // server lists its items.
    EXPECT_EQ(device.Port().Pins[0]->Description, QStringLiteral("B"));

    // The dialog is left holding one item, so the two items and outputs found afterwards show that
    // a cancel transfers nothing.
    dialogs.Answer([](QDialog& d) {
        auto& dialog = dynamic_cast<TOPCclientDlg&>(d);
        dialog.SetSelectedItems({"A"});
        return int(mrCancel);
    });
    EXPECT_EQ(hardware->EditProperties(), mrCancel);
    EXPECT_EQ(device.Items.size(), 2u);
    EXPECT_EQ(hardware->OutputCount, 2);
}

TEST_F(OpcTest, AnEmptyServerListSaysWhy)
{
    // A server listed: nothing to explain.
    registry = {{"Plant.Server", "{P}", "", ""}};
    {
        TOPCclientDlg dialog;
        dialog.ListServers();
        // The dialog is never shown, so isVisible would be false for the label either way;
        // isHidden tells whether the label itself was hidden.
        EXPECT_TRUE(dialog.lbNoServers->isHidden());
    }
    struct Case {
        bool backend;
        const char* host;
        int language;
        const char* says;
    } cases[] = {
        {true, "", 1, "No OPC server is registered on this computer"},
        {true, "plant-pc", 1, "No OPC server is registered on plant-pc"},
        {false, "", 1, "No OPC servers on this system"},
        {false, "", 0, "Keine OPC-Server auf diesem System"},
    };
    registry.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The backend is not put back within the loop, so the cases without one have to come last.
        if (!c.backend)
            SetOpcBackend({});
        // Set before the dialog is made and the servers are listed, so that the text is produced
        // in the language of the case.
        Ctx().CurrentLanguage = uint8_t(c.language);
        TOPCclientDlg dialog;
        dialog.SetHost(QString::fromLatin1(c.host));
        dialog.ListServers();
        EXPECT_FALSE(dialog.lbNoServers->isHidden());
        EXPECT_TRUE(dialog.lbNoServers->text().startsWith(QString::fromUtf8(c.says)))
            << dialog.lbNoServers->text().toStdString();
    }
}
