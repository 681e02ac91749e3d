// The projector's picture list as its element stores it (size, then the file names), read from
// the input in the layout of a version the first byte chooses; then each picture of the list is
// shown in turn. A name may lead anywhere, the input file itself included (as a picture).

#include "FuzzSupport.h"

#include "frontpanel/elements/media/Projektor.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/PictureStore.h"

#include <QBuffer>
#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

TFuzzReader pictures("picture lists");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    if (size < 1)
        return 0;
    static const uint8_t kVersions[] = {2, 39, 44};
    const uint8_t version = kVersions[data[0] % 3];
    // The input is also a file the list may name ("input.bmp" in the program folder).
    WriteFuzzInput(data + 1, size - 1, ".bmp");
    std::unique_ptr<TProjektor> element(NewElement<TProjektor>(nullptr));
    TProjektor& projector = *element;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    try {
        projector.ReadElementData(reader, version);
    } catch (const std::exception&) {
        boxes.Clear();
        return 0;  // refused as damaged: what the input should get
    }
    if (!projector.Pictures.isEmpty())
        pictures.Reached();
    const int shown = int(std::min<qsizetype>(projector.Pictures.size(), 8));
    // Each picture is read when the events are handled after its step.
    for (int k = 1; k <= shown + 1; ++k) {
        projector.SetPictureIndex(k);
        QCoreApplication::processEvents();
    }
    // Decoded away from the window: what came is shown, and the next input starts anew.
    PictureStore().WaitForDecodes();
    QCoreApplication::processEvents();
    projector.SetPictureIndex(0);
    QCoreApplication::processEvents();
    PictureStore().ForgetAll();
    boxes.Clear();
    return 0;
}
