// What the updater reads from the network: the server's listing, searched for the update file's
// line (its date and size), and the text of a checksum file.

#include "FuzzSupport.h"

#include "platform/MessageBox.h"
#include "shell/tools/Updater.h"

#include <QDate>

namespace {

TFuzzReader listing("update listings");
TFuzzReader checksum("checksum files");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static TIUpdater* updater = [] {
        auto* u = new TIUpdater();
        u->UpdateFileName = QStringLiteral("Tavrinol-Ombrel40(Update).exe");
        return u;
    }();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    updater->UpdateDate = QDate();
    updater->UpdateSize = 0;
    if (updater->ParseListing(QString::fromUtf8(input))) {
        if (!updater->UpdateDate.isValid() || updater->UpdateSize < 0)
            __builtin_trap();  // a listing line is taken only with a date and a size
        listing.Reached();
    }
    if (!ChecksumFromText(input).isEmpty())
        checksum.Reached();
    boxes.Clear();
    return 0;
}
