// A circuit stream without a file header, as pasted from the clipboard or inserted from a
// macro: read onto a board holding one of every component class.

#include "FuzzSupport.h"

#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/FormatVersion.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "platform/MessageBox.h"
#include "shell/Composition.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/mainwindow/RegisterElements.h"

#include <QBuffer>

#include <exception>

namespace {

TFuzzReader pasted("pasted circuits");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterComponentClasses(ClassRegistry());
        // As in the program: the components' elements are read through the front-panel hooks
        // onto the front panel.
        InstallHooks();
        RegisterFrontPanelElements(ElementRegistry());  // as the program's start does
        new TFrontplatte();
    }
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        TPlatine board;
        board.SetWithFrontPanel(true);  // as the program's boards are
        try {
            board.PasteFromStream(buffer, FormatVersion::kCurrent);
            if (!board.CircuitItems().empty())
                pasted.Reached();
        } catch (const std::exception&) {
        }
    }
    boxes.Clear();
    return 0;
}
