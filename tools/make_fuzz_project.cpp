// Builds the project of the fuzz corpus (tests/fuzz/corpus/project/readers.prj) that holds the
// components whose readers the example project does not reach: a user-library component with
// its stored values, a browser with its element and a sampler.
//
// Usage: make_fuzz_project <output file>

#include "ProjectBuilder.h"

#include "components/file/Sampler.h"
#include "components/file/UserLibrary.h"
#include "components/media/Browser.h"
#include "frontpanel/elements/media/WebBrowser.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_project <output file>\n");
        return 2;
    }
    TProjectBuilder project(argc, argv, 500, 300);

    auto* library = project.Place<TBTDLL>(0, 0);
    library->LibraryFile = QStringLiteral("Data/UserLibrary.so");
    library->SetInputCount(2);
    library->SetOutputCount(2);
    library->LayoutPins();
    for (size_t i = 0; i < 4; ++i)
        library->ExtUser.Set(i, 1.5 * double(i + 1));

    auto* sampler = project.Place<TBTSampler>(1, 0);
    sampler->PeriodMs = 20;
    sampler->RecordToFile = true;
    sampler->SampleFile = QStringLiteral("Data/TWO.SMP");

    auto* browser = project.Place<TBTBrowser>(2, 0);
    project.AddElement<TFP_Browser>(browser, [](TFP_Browser& element) {
        element.HomeURL = QStringLiteral("http://127.0.0.1/home.html");
        element.CurrentURL = QStringLiteral("http://127.0.0.1/page.html");
        element.setGeometry(20, 20, 200, 120);
    });

    project.Wire(*library->Outputs[0], *sampler->Inputs[size_t(TBTSampler::InFirstChannel)], 1);
    project.Board.NormaliseAllWires();
    project.Board.SelectAll(false);
    return project.Save(QString::fromLocal8Bit(argv[1]), "make_fuzz_project") ? 0 : 1;
}
