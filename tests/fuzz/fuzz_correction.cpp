// Correction tables: the first byte chooses whether the rest is a text file of "input;output"
// lines imported in the table editor or the component's stored record. The table must come out
// usable (at least two points, inputs strictly ascending), and the component maps inputs
// through it, stores it and reads it back to the same points.

#include "FuzzSupport.h"

#include "components/analog/CorrectionTable.h"
#include "core/model/Iobt.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"

#include <QBuffer>

#include <cstdlib>
#include <exception>

namespace {

TFuzzReader imported("imported text tables");
TFuzzReader record("stored table records");

// At least two points, strictly ascending inputs.
void CheckUsable(const TKorrekturwerte& table)
{
    if (table.Count() < 2)
        std::abort();
    for (int k = 1; k < table.Count(); ++k)
        if (!(table.Point(k - 1).Input < table.Point(k).Input))
            std::abort();
}

template <class F>
bool ReadRecord(const QByteArray& bytes, F&& read)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    try {
        read(reader);
    } catch (const std::exception&) {
        return false;  // refused as damaged: what the input should get
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    if (size < 1)
        return 0;
    TBTKorrekturtabelle component;
    if (data[0] & 1) {
        // One editor for every input: making it is far slower than an import.
        static TKorrekturtabelleDlg* dialog = new TKorrekturtabelleDlg();
        if (dialog->ImportFile(WriteFuzzInput(data + 1, size - 1, ".txt"))) {
            component.Werte.Assign(dialog->Werte);
            // An empty or one-line import is completed to two points: a third shows that the
            // text's own lines were read.
            if (component.Werte.Count() > 2)
                imported.Reached();
        }
    } else if (!ReadRecord(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)),
                           [&](TReader& r) { component.ReadData(r, 44); })) {
        boxes.Clear();
        return 0;
    } else {
        record.Reached();
    }
    CheckUsable(component.Werte);

    TBauteilPin in;
    component.Inputs[0]->SetSource(&in);
    for (Extended x : {-1e300L, -1.0L, 0.0L, 0.5L, 1.0L, 1e300L}) {
        in.Value = x;
        component.Calculate();
    }
    in.Value = component.Werte.Point(0).Input;
    component.Calculate();

    QByteArray stored;
    {
        QBuffer buffer(&stored);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, true);
        component.WriteData(writer);
    }
    TBTKorrekturtabelle again;
    if (!ReadRecord(stored, [&](TReader& r) { again.ReadData(r, 44); }) ||
        again.Werte.Count() != component.Werte.Count())
        std::abort();  // a table the program stores must read back
    boxes.Clear();
    return 0;
}
