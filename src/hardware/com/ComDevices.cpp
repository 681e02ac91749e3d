/*
 * Turns pin values into bytes on a COM port and received bytes into pin values, inside the
 * simulation step. SetKind gives a TComInterface the port object for its kind, and the device's
 * MachEsJetzt drives it. Senders write prefix, datum and suffix when the trigger pin falls;
 * receivers are armed by a falling clock in SetValue, polled in later steps and disarm themselves
 * after one datum. Sequence texts are parsed ahead into byte buffers, so a changed text takes
 * effect only after ParseFrame, ParseSequences or SetSyncString. Streams carry the kind first,
 * because it decides which port the remaining data belongs to.
 */
#include "hardware/com/ComDevices.h"

#include "core/model/Translator.h"
#include "hardware/com/ByteDlg.h"
#include "hardware/transport/PortOpen.h"
#include "hardware/transport/WriteBytes.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"
#include "ui/ByteSequence.h"
#include "ui/PropertySheet.h"

#include <QTableWidget>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Receivers keep this many bytes while no end-of-data sequence came.
constexpr qsizetype kMaxPendingBytes = 250;
// A receiver takes at most this many bytes in one step; the rest waits for the next steps, so
// a peer that sends without end never holds the step.
constexpr int kMostBytesPerStep = 4096;
// The number sender writes at most this many characters of the formatted number.
constexpr qsizetype kMaxNumberText = 30;

// The strict comparison makes exactly 2.5 low; outputs here are driven to 0 or 5, well away from
// that limit.
bool High(const TPin& pin)
{
    return GetPinValue(pin) > 2.5L;
}

// The data pins 0..7 of a port as one byte.
uint8_t DataByte(const TIOPort& port)
{
    // Pin 0 is the lowest bit: with pins 0 and 2 high the result is 1 + 4 = 5. Missing pins count
    // as low.
    uint8_t b = 0;
    for (size_t i = 0; i < 8 && i < port.Pins.size(); ++i)
        if (High(*port.Pins[i]))
            b = uint8_t(b | (1u << i));
    return b;
}

} // namespace

std::vector<uint8_t> ParseComSequence(const QString& text)
{
    std::vector<uint8_t> bytes = ParseByteSequence(text);
    // Resized only when too long, since resizing a shorter sequence would pad it with zero bytes
    // that would then be sent.
    if (bytes.size() > size_t(kMaxSequenceBytes))
        bytes.resize(size_t(kMaxSequenceBytes));
    return bytes;
}

// --- Sending ports -------------------------------------------------------------------------------

void TComByteOutPort::MachEsJetzt()
{
    // The device calls this between prefix and suffix, on the falling trigger edge, so the data
    // pins are sampled at that moment. Without a Comm object nothing is written.
    const uint8_t b = DataByte(*this);
    if (Comm)
        Comm->Write(&b, 1);
}

void TComByteOutPort::writeToStream(TWriter& writer)
{
    TSerialDOutPort::writeToStream(writer);
    // A fixed zero holds a place in the record. readFromStream reads it and drops it; both sides
    // must keep it or the fields that follow shift.
    writer.WriteInteger(0);
}

void TComByteOutPort::readFromStream(TReader& reader)
{
    TSerialDOutPort::readFromStream(reader);
    reader.ReadInteger();
}

TComBytefolgeOutPort::TComBytefolgeOutPort()
{
    // Names the first eight pins only. SetKind adds the trigger pin behind them, at index 8.
    for (size_t i = 0; i < 8 && i < Pins.size(); ++i)
        Pins[i]->PinName = QStringLiteral("DS") + QString::number(i);
    // The list must have its 257 entries from the start, because readFromStream assigns to
    // Sequences[1] to Sequences[256] by index and does not append.
    Sequences << QStringLiteral(" Definition");
    for (int i = 0; i < 256; ++i)
        Sequences << QString();
}

void TComBytefolgeOutPort::ParseSequences()
{
    // Byte n belongs to text n + 1, as the header takes entry 0: data byte 0 sends entry 1 and 255
    // sends entry 256. value() yields an empty text for a missing entry, so a short list gives
    // empty sequences and no bad index.
    for (size_t i = 0; i < m_bytes.size(); ++i)
        m_bytes[i] = ParseComSequence(Sequences.value(qsizetype(i) + 1));
}

void TComBytefolgeOutPort::SimStart()
{
    TSerialDOutPort::SimStart();
    // Loading from a stream fills only the texts, so the bytes are rebuilt here before the first
    // step can send them.
    ParseSequences();
}

void TComBytefolgeOutPort::MachEsJetzt()
{
    // A uint8_t index cannot leave the 256 element array, so no range check is needed.
    WriteBytes(Comm.get(), m_bytes[DataByte(*this)]);
}

void TComBytefolgeOutPort::writeToStream(TWriter& writer)
{
    TSerialDOutPort::writeToStream(writer);
    writer.WriteInteger(0);
    // The header entry is not stored; a loaded port keeps the one from its constructor.
    for (int i = 1; i <= 256; ++i)
        writer.WriteString(Sequences.value(i));
}

void TComBytefolgeOutPort::readFromStream(TReader& reader)
{
    TSerialDOutPort::readFromStream(reader);
    reader.ReadInteger();
    for (int i = 1; i <= 256; ++i)
        Sequences[i] = reader.ReadString();
}

TComZahlOutPort::TComZahlOutPort() = default;

void TComZahlOutPort::MachEsJetzt()
{
    if (Pins.empty())
        return;
    // The pin value is formatted first and then converted, so the limit counts the bytes that go
    // out. A longer text loses its end: of 35 characters the last 5 are not sent.
    const QString text = NumberFormat.FormatValue(double(GetPinValue(*Pins[0])));
    WriteBytes(Comm.get(), ToCp1252(text).left(kMaxNumberText));
}

void TComZahlOutPort::writeToStream(TWriter& writer)
{
    TSerialDOutPort::writeToStream(writer);
    writer.WriteInteger(0);
    writer.WriteRawByte(LegacyOptions);
    writer.WriteInteger(LegacyFloatDigits);
    writer.WriteInteger(LegacyDigits);
    // 255 takes the place where an old record holds its number of decimals, and tells
    // readFromStream that a complete NumberFormat follows. The legacy fields before it are still
    // written to keep the layout.
    writer.WriteInteger(255);
    NumberFormat.WriteData(writer);
}

void TComZahlOutPort::readFromStream(TReader& reader)
{
    TSerialDOutPort::readFromStream(reader);
    reader.ReadInteger();
    LegacyOptions = reader.ReadRawByte();
    LegacyFloatDigits = uint8_t(reader.ReadInteger());
    LegacyDigits = uint8_t(reader.ReadInteger());
    // Decides between the two layouts: 255 means NumberFormat comes next, while any other value,
    // such as 3, is itself the number of decimals and ends the record. Reading on in that case
    // would consume data of the next object.
    const int32_t marker = reader.ReadInteger();
    if (marker == 255) {
        NumberFormat.ReadData(reader);
        return;
    }
    // An old record: the format comes from the legacy fields.
    LegacyDecimals = uint8_t(marker);
    NumberFormat.Options = TFormatOptions::FromByte(LegacyOptions);
    // The old record held two digit counts, one for the Float option and one for the other
    // formats, whereas NumberFormat has a single one. Saving again writes the 255 layout, so this
    // conversion is needed once per old record.
    NumberFormat.Digits = NumberFormat.Options.Contains(TFormatOption::Float) ? LegacyFloatDigits
                                                                              : LegacyDigits;
    NumberFormat.Decimals = marker;
}

void TComStringOutPort::MachEsJetzt()
{
    // The text comes from the pin's Text, not its numeric value, and is cut after conversion so
    // that the limit applies to bytes. Pin 1, the trigger, is handled by the device.
    if (!Pins.empty())
        WriteBytes(Comm.get(), ToCp1252(Pins[0]->Text).left(kMaxSentText));
}

void TComControlPort::MachEsJetzt()
{
    if (!Comm || Pins.size() < 2)
        return;
    // Both lines follow their pins at every call, without an edge or a frame; the device therefore
    // calls this port in each step, unlike the senders.
    Comm->SetRTS(High(*Pins[0]));
    Comm->SetDTR(High(*Pins[1]));
}

// --- Receiving ports -----------------------------------------------------------------------------

void TComByteInPort::SimStart()
{
    TComInPort::SimStart();
    // A run starts unarmed with BSY low, so nothing is read until the first falling clock edge.
    Armed = false;
    for (auto& pin : Pins)
        SetPinValue(*pin, 0.0L);
}

void TComByteInPort::ResetReceive()
{
    // Arming twice has no effect, so a wait in progress goes on undisturbed. BSY goes high here
    // and stays so until MachEsJetzt has a byte.
    if (Armed)
        return;
    Armed = true;
    if (Pins.size() > 8)
        SetPinValue(*Pins[8], 5.0L);
}

void TComByteInPort::MachEsJetzt()
{
    // An unarmed port leaves waiting bytes unread, to be fetched one per arming. Nine pins are
    // required: eight data bits and BSY at index 8.
    if (!Armed || !Comm || Pins.size() < 9)
        return;
    uint8_t b = 0;
    if (Comm->Read(&b, 1) != 1) // nothing waits, or the port is closed
        return;
    // The reverse of DataByte: a received 5 sets pins 0 and 2 and clears the others.
    for (size_t i = 0; i < 8; ++i)
        SetPinDigital(*Pins[i], (b >> i & 1u) != 0);
    // BSY falls after the data pins are set, so a circuit that reacts to BSY finds the new byte
    // there. Reversing the order could let it see the previous one.
    SetPinValue(*Pins[8], 0.0L);
    Armed = false;
}

void TComByteInPort::writeToStream(TWriter& writer)
{
    TComInPort::writeToStream(writer);
    writer.WriteInteger(0);
}

void TComByteInPort::readFromStream(TReader& reader)
{
    TComInPort::readFromStream(reader);
    reader.ReadInteger();
}

TComSyncInPort::TComSyncInPort()
{
    // Goes through the setter so that the text and the parsed m_sync agree from the start.
    SetSyncString(QStringLiteral("13"));
}

void TComSyncInPort::SetSyncString(const QString& text)
{
    // The text is kept as typed for the dialog and the stream, while m_sync holds what Take
    // searches for. If the text is empty or its first byte is zero, m_sync stays empty and no
    // datum is ever delivered.
    m_syncString = text;
    const std::vector<uint8_t> bytes = ParseComSequence(text);
    // The sequence counts up to its first zero byte, as a text would.
    m_sync.clear();
    for (uint8_t b : bytes) {
        if (b == 0)
            break;
        m_sync.append(char(b));
    }
}

void TComSyncInPort::SimStart()
{
    TComInPort::SimStart();
    Armed = false;
    // Bytes left over from the previous run are dropped, so they cannot appear as the first datum
    // of this one.
    m_inbox.clear();
    m_inbox.reserve(kMostBytesPerStep); // the steps then read into it without allocating
    m_inboxAt = 0;
    if (Pins.size() > 1)
        SetPinValue(*Pins[1], 0.0L);
    Clear();
}

void TComSyncInPort::ResetReceive()
{
    if (Armed)
        return;
    if (Pins.size() > 1)
        SetPinValue(*Pins[1], 5.0L);
    Armed = true;
    // Only the partial text is cleared. m_inbox is left alone, because it may hold the bytes that
    // followed the last match and belong to the next datum.
    RxText.clear();
}

void TComSyncInPort::KeepLast(const char* bytes, qsizetype count, qsizetype limit)
{
    // New bytes have priority, and kept ones fill what room remains. With 240 kept, 20 new and a
    // limit of 250, fromBytes is 20 and fromKept 230, so the oldest 10 go. If count exceeds the
    // limit, only the tail of bytes survives. The limit must not be negative.
    const qsizetype fromBytes = std::min(count, limit);
    const qsizetype fromKept = std::min(RxText.size(), limit - fromBytes);
    RxText.remove(0, RxText.size() - fromKept);
    RxText.append(bytes + count - fromBytes, fromBytes);
}

// Returns how many bytes were used up: all of them without a match, or those up to and including
// the end of the sequence. The caller must keep the rest for the next arming. A match also
// delivers the datum and clears Armed, which is how MachEsJetzt learns of it.
qsizetype TComSyncInPort::Take(const char* bytes, qsizetype count)
{
    // As if taken byte by byte: the sequence is looked for at the end of the kept text after
    // each byte, which then drops its oldest byte beyond 250. A match thus ends with a new byte
    // and lies within the last 251 bytes, and the first such match counts.
    const qsizetype length = m_sync.size();
    qsizetype end = -1; // the index in bytes of the last byte of the first match
    // An empty sequence would be found everywhere and so is excluded. One longer than 251 bytes
    // could never fit in the kept text plus one new byte, so it counts as never found.
    if (length > 0 && length <= kMaxPendingBytes + 1 && count > 0) {
        const std::string_view sync(m_sync.constData(), size_t(length));
        // A match that begins in the kept text: its tail and the first bytes side by side.
        const qsizetype fromKept = std::min(RxText.size(), length - 1);
        const qsizetype fromBytes = std::min(count, length - 1);
        if (fromKept > 0) {
            std::array<char, 2 * kMaxSequenceBytes> seam;
            std::copy_n(RxText.constData() + RxText.size() - fromKept, fromKept, seam.data());
            std::copy_n(bytes, fromBytes, seam.data() + fromKept);
            const std::string_view joined(seam.data(), size_t(fromKept + fromBytes));
            const size_t at = joined.find(sync);
            // Converts the position in seam to an index in bytes. For the sequence CR LF with CR
            // kept and LF A new, fromKept is 1 and at is 0, so end = 0 + 2 - 1 - 1 = 0: the match
            // ends with the first new byte.
            if (at != std::string_view::npos)
                end = qsizetype(at) + length - fromKept - 1;
        }
        // Searched second because a match across the border ends before index length - 1, the
        // earliest end of one lying wholly in the new bytes. This order therefore finds the first
        // match.
        if (end < 0) {
            const size_t at = std::string_view(bytes, size_t(count)).find(sync);
            if (at != std::string_view::npos)
                end = qsizetype(at) + length - 1;
        }
    }
    if (end < 0) {
        // No match yet: the tail stays in RxText, so a sequence split between two reads is still
        // recognised by the next call.
        KeepLast(bytes, count, kMaxPendingBytes);
        return count;
    }
    // One byte more than usual is allowed, since the old byte is dropped only after the
    // comparison. With a one byte sequence, up to 250 bytes of data thus remain after the chop.
    KeepLast(bytes, end + 1, kMaxPendingBytes + 1);
    RxText.chop(length); // the datum in place, without a copy in the step
    Deliver(RxText);
    // Disarming ends the wait; a further datum needs another falling clock edge, even if its bytes
    // have already arrived.
    Armed = false;
    RxText.clear();
    return end + 1;
}

void TComSyncInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    // Bytes read in an earlier step after a match come first; then one read for the rest of
    // the step's share. What follows a match waits in the inbox for the next arming.
    qsizetype share = kMostBytesPerStep;
    if (Armed && m_inboxAt < m_inbox.size()) {
        // Take either uses up the whole inbox or finds a match and disarms. When Armed is still
        // set below, no unread byte remains and the inbox can be overwritten.
        const qsizetype taken = Take(m_inbox.data() + m_inboxAt, m_inbox.size() - m_inboxAt);
        m_inboxAt += taken;
        share -= taken;
    }
    if (Armed && share > 0) {
        // The buffer is sized for the read and then cut to what arrived. share never exceeds the
        // capacity reserved in SimStart. A negative result counts as no data and leaves the inbox
        // empty.
        m_inbox.resize(share);
        const int32_t got = Comm->Read(m_inbox.data(), int32_t(share));
        m_inbox.resize(std::max<int32_t>(got, 0));
        // The position after a match is remembered: if 10 bytes came and the sequence ended at
        // index 3, m_inboxAt is 4 and 6 bytes wait.
        m_inboxAt = Take(m_inbox.data(), m_inbox.size());
    }
    // BSY drops after Take has delivered, so the datum is on its pin first. It is also held low
    // while the port is unarmed.
    if (!Armed && Pins.size() > 1)
        SetPinValue(*Pins[1], 0.0L);
}

void TComSyncInPort::writeToStream(TWriter& writer)
{
    TComInPort::writeToStream(writer);
    writer.WriteInteger(0);
    writer.WriteString(m_syncString);
}

void TComSyncInPort::readFromStream(TReader& reader)
{
    TComInPort::readFromStream(reader);
    reader.ReadInteger();
    // The setter is needed here, as assigning the text alone would leave the search on the
    // previous m_sync.
    SetSyncString(reader.ReadString());
}

void TComZahlInPort::Deliver(const QByteArray& data)
{
    // The datum arrives without its end sequence and is converted from text to a number before it
    // reaches the pin.
    if (!Pins.empty())
        SetPinValue(*Pins[0], ParseValue(FromCp1252(data)));
}

void TComZahlInPort::Clear()
{
    if (!Pins.empty())
        SetPinValue(*Pins[0], 0.0L);
}

void TComStringInPort::Deliver(const QByteArray& data)
{
    if (!Pins.empty()) {
        // Text is set before SetPinValue, so the new text is in place when the change is recorded.
        // The numeric value itself is passed through unchanged.
        Pins[0]->Text = FromCp1252(data);
        SetPinValue(*Pins[0], Pins[0]->Value); // the time stamp of the change
    }
}

void TComStringInPort::Clear()
{
    if (!Pins.empty())
        Pins[0]->Text.clear();
}

// --- The device ----------------------------------------------------------------------------------

TComInterface::TComInterface()
{
    // Derived constructors run after this one and call Describe and SetKind again, so the port of
    // kind 3 built here is a starting state that they replace.
    Describe(Description);
    NameAsNew("serielle Schnittstelle", "Serial interface", "Interface série");
    SetKind(3);
    SetComPort(0);
    BuildPinList();
    PropagateAddress();
    PrefixText.clear();
    SuffixText.clear();
}

// Throws away the current port and builds the one for kind, so pointers to the old port become
// invalid and its settings are lost. Pin order is a contract with the MachEsJetzt methods: kinds
// 0, 1 and 3 keep the base's pins and put the trigger or BSY at index 8, while the others clear
// them and have the datum at 0 and the trigger or BSY at 1.
void TComInterface::SetKind(uint8_t kind)
{
    Kind = kind;
    ClearPorts();
    std::unique_ptr<TSerialPort> port;
    const QString send = Lang3Q("Senden bei neg. Flanke", "Send at neg. edge",
                                  "Envoyer sur front desc.");
    auto replacePins = [](TIOPort& p) { p.ClearPins(); };
    switch (kind) {
    case 0:
        port = std::make_unique<TComByteOutPort>();
        port->Name = Lang3Q("Byte senden", "Send byte", "Envoyer octet");
        port->AddPin(send, QStringLiteral("|SND"), 0.0L, 5.0L, false);
        break;
    case 1:
        port = std::make_unique<TComBytefolgeOutPort>();
        port->Name = Lang3Q("Bytefolge senden", "Send sequence", "Envoyer séquence");
        port->AddPin(send, QStringLiteral("|SND"), 0.0L, 5.0L, false);
        break;
    case 2:
        port = std::make_unique<TComZahlOutPort>();
        replacePins(*port);
        port->Name = Lang3Q("Zahlenwert senden", "Send value", "Envoyer valeur");
        port->AddPin(Lang3Q("Zahlenwert", "Value", "Valeur"), QStringLiteral("Z"), -1e99L,
                     1e99L, false);
        port->AddPin(send, QStringLiteral("|SND"), 0.0L, 5.0L, false);
        break;
    case 3:
        port = std::make_unique<TComByteInPort>();
        port->Name = Lang3Q("Byte empfangen", "Receive byte", "Recevoir octet");
        port->AddPin(Lang3Q("BSY - Warten auf Byte", "BSY - Wait for data",
                              "BSY - Attente données"),
                     QStringLiteral("BSY"), 0.0L, 5.0L, false);
        break;
    case 4:
    case 7: {
        if (kind == 4)
            port = std::make_unique<TComZahlInPort>();
        else
            port = std::make_unique<TComStringInPort>();
        replacePins(*port);
        if (kind == 4) {
            port->Name = Lang3Q("Zahlenwert empfangen", "Receive value", "Valeur reçue");
            port->AddPin(Lang3Q("Zahlenwert", "Value", "Value"), QStringLiteral("Z"), -1e99L,
                         1e99L, false);
        } else {
            port->Name = Lang3Q("String empfangen", "Receive String", "String reçue");
            port->AddPin(QStringLiteral("String"), QStringLiteral("$"), -1e99L, 1e99L, false);
        }
        port->AddPin(Lang3Q("BSY - Warten auf Zahl", "BSY - Wait for data",
                              "BSY - Attente données"),
                     QStringLiteral("BSY"), 0.0L, 5.0L, false);
        break;
    }
    case 5:
        port = std::make_unique<TComControlPort>();
        replacePins(*port);
        port->Name = QStringLiteral("RTS / DTR");
        port->AddPin(QStringLiteral("RTS"), QStringLiteral("RTS"), 0.0L, 5.0L, false);
        port->AddPin(QStringLiteral("DTR"), QStringLiteral("DTR"), 0.0L, 5.0L, false);
        break;
    // Any value not handled above becomes a text sender, and Kind is corrected to 6 so that later
    // tests of Kind match the port that was built.
    default:
        port = std::make_unique<TComStringOutPort>();
        replacePins(*port);
        port->Name = Lang3Q("String senden", "Send string", "Envoyer string");
        port->AddPin(QStringLiteral("String"), QStringLiteral("$"), -1e99L, 1e99L, false);
        port->AddPin(send, QStringLiteral("|SND"), 0.0L, 5.0L, false);
        Kind = 6;
        break;
    }
    // Has to follow the switch, since Receives() looks at Kind, which the default case may have
    // changed.
    port->SetInput(Receives());
    Ports.push_back(std::move(port));
    // The senders of sequences, numbers and texts start with a closing suffix, the byte sender
    // with none; receivers and kind 5 leave the text as it is. When loading, the stored suffix
    // replaces this default later.
    if (Kind == 1 || Kind == 2 || Kind == 6)
        SuffixText = QStringLiteral("13 10");
    else if (Kind == 0)
        SuffixText.clear();
    BuildPinList();
    if (Receives())
        OutputCount = 1;
}

TSerialPort* TComInterface::DevicePort() const
{
    // The cast is unchecked and relies on the first port being a TSerialPort, as the one SetKind
    // adds is. Callers must be ready for null when there is no port.
    return Ports.empty() ? nullptr : static_cast<TSerialPort*>(Ports.front().get());
}

QString TComInterface::GetOutputLabel(int32_t index)
{
    if (index == 0 && Receives())
        return QStringLiteral("|CK");
    return TSerialInterface::GetOutputLabel(index);
}

int32_t TComInterface::ClockInput() const
{
    // Index 0 is the same one that GetOutputLabel names "|CK" and SetValue watches; the three must
    // agree. Senders have no clock and return -1.
    return Receives() ? 0 : -1;
}

void TComInterface::SetValue(int32_t index, Extended value)
{
    if (index != 0 || !Receives()) {
        TSerialInterface::SetValue(index, value);
        return;
    }
    // Values 5, 0, 0 give one arming: the first stores a high level, the second is the falling
    // edge, and the third is no change. Receivers keep the clock level in TriggerLevel, which
    // senders use for their trigger pin.
    const bool level = value > 2.5L;
    if (level == TriggerLevel)
        return;
    TriggerLevel = level;
    if (level)
        return;
    auto* port = dynamic_cast<TComInPort*>(DevicePort());
    // A falling edge during a wait is ignored, so text collected so far is not discarded.
    if (!port || port->Armed)
        return;
    // Makes the next MachEsJetzt pass without polling, so reading starts one call after arming.
    SkipReceive = true;
    ResetReceive();
}

void TComInterface::SetPinUsed(int32_t index, bool used)
{
    // The clock input of a receiver reaches no pin.
    if (!Receives())
        TSerialInterface::SetPinUsed(index, used);
}

void TComInterface::SimStart()
{
    // With the stored level low, a trigger or clock that is low at the start causes no action; it
    // has to go high once before it can fall.
    TriggerLevel = false;
    SkipReceive = false;
    TSerialInterface::SimStart();
    // Input that arrived before the run is discarded, so a receiver does not take it as its first
    // datum.
    GetCate().PurgeIn();
}

void TComInterface::MachEsJetzt()
{
    TSerialPort* port = DevicePort();
    if (ComNumber < 1 || !port)
        return;
    switch (Kind) {
    case 0:
    case 1:
    case 2:
    case 6: {
        // Kinds 0 and 1 have eight data pins before the trigger, kinds 2 and 6 a single one.
        const size_t trigger = Kind <= 1 ? 8 : 1;
        if (trigger >= port->Pins.size())
            return;
        const bool level = High(*port->Pins[trigger]);
        // The three writes must stay in this order to form one frame. Storing the level afterwards
        // ensures that a trigger that stays low sends just once.
        if (!level && TriggerLevel) {
            WriteBytes(port->Comm.get(), PrefixBytes);
            port->MachEsJetzt();
            WriteBytes(port->Comm.get(), SuffixBytes);
        }
        TriggerLevel = level;
        break;
    }
    case 5:
        port->MachEsJetzt();
        break;
    default:
        if (SkipReceive)
            SkipReceive = false;
        else
            port->MachEsJetzt();
        break;
    }
}

void TComInterface::ParseFrame()
{
    // The step sends only these bytes, so this must run whenever PrefixText or SuffixText changes,
    // as ApplySettings and readFromStream do. An empty text adds nothing to the frame.
    PrefixBytes = ParseComSequence(PrefixText);
    SuffixBytes = ParseComSequence(SuffixText);
}

void TComInterface::getKonfigData()
{
    TSerialInterface::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    // Kind 5 only switches lines and gets no rows for transfer parameters or framing.
    if (!rows || Kind == 5)
        return;
    TSerialDialogValues& values = SerialDialogValues();
    rows->AddCaptionProp(Translate(QStringLiteral("Parameter")));
    rows->AddComboProp(QStringLiteral("Baud"), values.Baud, BaudList(), 90);
    rows->AddComboProp(QStringLiteral("Data"), values.Databits, DatabitsList(), 90);
    rows->AddComboProp(QStringLiteral("Parity"), values.Parity, ParityList(), 90);
    rows->AddComboProp(QStringLiteral("Stop"), values.Stopbits, StopbitsList(), 90);
    rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
    if (Kind == 1) {
        // The form is shared by the devices, so it is filled with this port's sequences each time
        // the settings open; otherwise it could show those of another device.
        if (auto* port = dynamic_cast<TComBytefolgeOutPort*>(DevicePort()))
            Byte_Dlg().SetSequences(port->Sequences);
        SequenceDlgResult = 1;
        rows->AddDialogProp(Translate(QStringLiteral("Abfolgen")), SequenceDlgResult, Byte_Dlg());
    }
    if (Kind == 2)
        if (auto* port = dynamic_cast<TComZahlOutPort*>(DevicePort()))
            rows->AddFormatProp(Translate(QStringLiteral("Format")), port->NumberFormat);
    if (Kind == 4 || Kind == 7)
        if (auto* port = dynamic_cast<TComSyncInPort*>(DevicePort())) {
            // A copy is edited because the port's text may change only through SetSyncString,
            // which also rebuilds the bytes to search for.
            m_syncEdit = port->SyncString();
            rows->AddSyncProp(Translate(QStringLiteral("Trennzeichen")), m_syncEdit);
        }
    if (Kind == 0 || Kind == 1 || Kind == 2 || Kind == 6)
        rows->AddFrameProp(Translate(QStringLiteral("Rahmen")), PrefixText, SuffixText);
}

void TComInterface::ApplySettings()
{
    TSerialInterface::ApplySettings();
    // The form's contents are taken only if getKonfigData loaded them: SequenceDlgResult starts at
    // 0, so an unfilled form cannot overwrite the sequences. Parsing at once lets a running
    // simulation send the new bytes.
    if (Kind == 1 && SequenceDlgResult == 1) {
        if (auto* port = dynamic_cast<TComBytefolgeOutPort*>(DevicePort())) {
            port->Sequences = Byte_Dlg().Sequences();
            port->ParseSequences();
        }
    }
    TCate& cate = GetCate();
    cate.BisteGDM = false;
    cate.Multimeter = true;
    if (Receives())
        OutputCount = 1;
    // m_syncEdit is filled by getKonfigData, which must therefore have run before; its initial
    // empty text would otherwise replace the separator.
    if (Kind == 4 || Kind == 7)
        if (auto* port = dynamic_cast<TComSyncInPort*>(DevicePort()))
            port->SetSyncString(m_syncEdit);
    ParseFrame();
    PropagateAddress();
}

void TComInterface::writeToStream(TWriter& writer)
{
    // Written ahead of the base data because the reader must build the matching port before the
    // base reads.
    writer.WriteInteger(Kind);
    TSerialInterface::writeToStream(writer);
    writer.WriteInteger(ComNumber);
    TCate& cate = GetCate();
    writer.WriteInteger(int32_t(cate.BaudRate()));
    writer.WriteInteger(int32_t(cate.Parity()));
    writer.WriteInteger(int32_t(cate.Databits()));
    writer.WriteInteger(int32_t(cate.Stopbits()));
    writer.WriteString(PrefixText);
    writer.WriteString(SuffixText);
}

void TComInterface::readFromStream(TReader& reader)
{
    // CheckCount is given the range 0 to 7 before the value is narrowed to a byte; narrowing first
    // would turn 256 into a valid looking 0.
    SetKind(uint8_t(TReader::CheckCount(reader.ReadInteger(), 0, 7, "Kind")));
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadInteger());
    // The four line settings are read before any is applied, so an exception below cannot leave
    // the stream in the middle of the record.
    const int32_t baud = reader.ReadInteger();
    const int32_t parity = reader.ReadInteger();
    const int32_t databits = reader.ReadInteger();
    const int32_t stopbits = reader.ReadInteger();
    TCate& cate = GetCate();
    try {
        // Stored numbers are enumerator values, not rates. Clamping turns an unknown one into the
        // nearest end of the range: -5 becomes 0. If one setter throws, those after it are
        // skipped, and loading goes on with the texts.
        cate.SetBaudRate(TBaudRate(std::clamp(baud, 0, int32_t(TBaudRate::Baud256000))));
        cate.SetParity(TParity(std::clamp(parity, 0, int32_t(TParity::Space))));
        cate.SetDatabits(TDataBits(std::clamp(databits, 0, int32_t(TDataBits::_8))));
        cate.SetStopbits(TStopBits(std::clamp(stopbits, 0, int32_t(TStopBits::_2))));
    } catch (const ECommError&) {
        // Refused by a port open for another device; reported when this device opens it.
    }
    PrefixText = reader.ReadString();
    SuffixText = reader.ReadString();
    ParseFrame();
    PropagateAddress();
    if (Receives())
        OutputCount = 1;
}

// --- Descriptions ------------------------------------------------------------------------------

namespace {

constexpr int32_t kComHelpContext = 41000;

// A stored kind may give any of the COM devices any of these ports.
std::vector<TClassEntry> ComPorts()
{
    return {ClassEntry<TComByteOutPort>(),   ClassEntry<TComBytefolgeOutPort>(),
            ClassEntry<TComZahlOutPort>(),   ClassEntry<TComStringOutPort>(),
            ClassEntry<TComControlPort>(),   ClassEntry<TComByteInPort>(),
            ClassEntry<TComZahlInPort>(),    ClassEntry<TComStringInPort>()};
}

} // namespace

const TDeviceDescription TComInterface::Description{
    .Name = "TComInterface", .Ports = ComPorts(),
    .Prefix = {"HW"}, .PaletteName = {"Hardware"}, .Caption = {"Interface"},
    .HelpContext = kComHelpContext};

// Where three texts are given they are in the order German, English, French, the same as in the
// Lang3Q calls of SetKind.
const TDeviceDescription TComByteSenden::Description{
    .Name = "TComByteSenden", .Ports = ComPorts(),
    .Prefix = {"CBS"},
    .PaletteName = {"COM\rByte senden", "COM\rSend byte", "COM\rEnvoyer octet"},
    .Caption = {"Byte senden", "Send byte", "Envoyer octet"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232,
    .LegacyNames = {"TBTCOM_SendByte"}};

const TDeviceDescription TComBytefolgeSenden::Description{
    .Name = "TComBytefolgeSenden", .Ports = ComPorts(),
    .Prefix = {"CTS"},
    .PaletteName = {"COM\rBytefolge senden", "COM\rSend sequence", "COM\rEnvoyer séquence"},
    .Caption = {"Bytefolge senden", "Send sequence", "Envoyer séquence"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232,
    .LegacyNames = {"TBTCOM_SendText"}};

const TDeviceDescription TComZahlSenden::Description{
    .Name = "TComZahlSenden", .Ports = ComPorts(),
    .Prefix = {"CVS"},
    .PaletteName = {"COM\rZahl senden", "COM\rSend value", "COM\rEnvoyer valeur"},
    .Caption = {"COM"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232,
    .LegacyNames = {"TBTCOM_SendValue"}};

const TDeviceDescription TComStringSenden::Description{
    .Name = "TComStringSenden", .Ports = ComPorts(),
    .Prefix = {"$CS"},
    .PaletteName = {"COM\rString senden", "COM\rSend string", "COM\rEnvoyer string"},
    .Caption = {"COM"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232};

const TDeviceDescription TComByteEmpfangen::Description{
    .Name = "TComByteEmpfangen", .Ports = ComPorts(),
    .Prefix = {"CRB"},
    .PaletteName = {"COM\rByte empfangen", "COM\rReceive byte", "COM\rRecevoir octet"},
    .Caption = {"Byte empfangen", "Receive byte", "Recevoir octet"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232,
    .LegacyNames = {"TBTCOM_ReceiveByte"}};

const TDeviceDescription TComZahlEmpfangen::Description{
    .Name = "TComZahlEmpfangen", .Ports = ComPorts(),
    .Prefix = {"CRV"},
    .PaletteName = {"COM\rZahl empfangen", "COM\rReceive value", "COM\rRecevoir valeur"},
    .Caption = {"COM"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232,
    .LegacyNames = {"TBTCOM_ReceiveValue"}};

const TDeviceDescription TComStringEmpfangen::Description{
    .Name = "TComStringEmpfangen", .Ports = ComPorts(),
    .Prefix = {"$CR"},
    .PaletteName = {"COM\rString empfangen", "COM\rReceive string", "COM\rRecevoir string"},
    .Caption = {"COM"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232};

// The kind 5 device; its names are the same in the three languages, so one text is enough.
const TDeviceDescription TComControl::Description{
    .Name = "TComControl", .Ports = ComPorts(),
    .Prefix = {"OCTR"}, .PaletteName = {"COM\rRTS / DTR"}, .Caption = {"OCTR"},
    .HelpContext = kComHelpContext, .Category = TPaletteCategory::RS232};
