// Opening a project (or macro) file: header, circuit with every component class, the root
// page's elements and the front-panel window record, then the restore after a failure. The
// corpus holds the components whose readers only some projects reach (readers.prj, written by
// tools/make_fuzz_project).

#include "FuzzSupport.h"

#include "components/file/Sampler.h"
#include "components/file/UserLibrary.h"
#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "shell/Composition.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/mainwindow/RegisterElements.h"

#include <memory>

namespace {

// A file opened whole has been read to its end, the front-panel window record last: its
// web-server fields, near its end, replace what the panel held before.
TFuzzReader circuit("the circuit");
TFuzzReader elements("the front-panel elements");
TFuzzReader wholeFile("the whole file with the window record");
TFuzzReader userLibrary("a user-library component (TBTDLL::ReadData)");
TFuzzReader sampler("a sampler (TBTSampler::ReadData)");
TFuzzReader browser("a browser element (TFP_Browser::ReadElementData)");
const QString kNotRead = QStringLiteral("(not read)");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static TPlatine* board = nullptr;
    static TFrontplatte* panel = nullptr;
    static TProjectFiles* files = nullptr;
    if (!files) {
        RegisterComponentClasses(ClassRegistry());
        // The program's wiring: the components' elements are read through the front-panel
        // hooks, which refuse element data until installed.
        InstallHooks();
        RegisterFrontPanelElements(ElementRegistry());  // as the program's start does
        panel = new TFrontplatte();
        board = new TPlatine();
        files = new TProjectFiles();
        files->MainBoard = board;
        files->FrontPanel = panel;
        files->HistoryIniFile = Ctx().ProgramFolder + QStringLiteral("history.ini");
        files->BindBoard(*board);
    }
    panel->SetWebServerPath(kNotRead);
    const bool opened = files->OpenProject(WriteFuzzInput(data, size, ".prj"));
    if (opened && panel->WebServerPath() != kNotRead)
        wholeFile.Reached();
    if (!board->CircuitItems().empty())
        circuit.Reached();
    if (!panel->RootDesign()->Elements.empty())
        elements.Reached();
    // A file opened whole has read the record of each of its components and elements.
    if (opened) {
        for (const auto& item : board->CircuitItems()) {
            if (dynamic_cast<const TBTDLL*>(item.get()))
                userLibrary.Reached();
            if (dynamic_cast<const TBTSampler*>(item.get()))
                sampler.Reached();
        }
        for (const TFP_Element* element : panel->RootDesign()->Elements)
            if (dynamic_cast<const TFP_Browser*>(element))
                browser.Reached();
    }
    files->NewProject();
    boxes.Clear();
    return 0;
}
