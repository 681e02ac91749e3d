#include "components/file/UserLibraryDlg.h"

#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/Help.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "widgets/PlainText.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLLDlg::TDLLDlg(TBTDLL& component, QWidget* parent)
    : QDialog(parent), FileName(component.LibraryFile), m_component(component)
{
    setObjectName(QStringLiteral("DLLDlg"));
    setWindowTitle(Lang3Q("DLL-Import", "DLL import", "Import DLL"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    auto* fileGroup = new QGroupBox(Lang3Q("DLL-Datei", "DLL file", "Fichier DLL"), this);
    FileLabel = new TPlainLabel(fileGroup);
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (new QVBoxLayout(fileGroup))->addWidget(FileLabel);

    ImportBtn = new QPushButton(Lang3Q("&DLL importieren...", "&Import DLL...", "&Importer DLL..."), this);
    ConfigureBtn = new QPushButton(Lang3Q("&Einstellungen...", "&Configure...", "&Configurer..."), this);
    ConfigureBtn->setEnabled(false);

    auto* functionGroup = new QGroupBox(
        Lang3Q("Importierte Funktionen", "Imported functions", "Fonctions importées"), this);
    Functions = new QPlainTextEdit(functionGroup);
    Functions->setReadOnly(true);
    (new QVBoxLayout(functionGroup))->addWidget(Functions);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ImportBtn);
    buttons->addWidget(ConfigureBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* groups = new QVBoxLayout;
    groups->addWidget(fileGroup);
    groups->addWidget(functionGroup, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(ConfigureBtn, &QPushButton::clicked, this, [this] { ConfigureClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
    // 369 x 246 at the least, more where a language's texts need it.
    setFixedSize(QSize(369, 246).expandedTo(minimumSizeHint()));
}

TDLLDlg::~TDLLDlg() = default;

void TDLLDlg::Refresh()
{
    using E = TUserLibrary;
    Functions->clear();
    m_library.Load(FileName);
    // A long path keeps its beginning and its file name; the whole path is the tool tip.
    FileLabel->setText(FileName.isEmpty()
                           ? Lang3Q("Keine DLL-Datei geladen.", "No DLL file loaded.",
                                    "Aucun fichier DLL chargé.")
                           : FileLabel->fontMetrics().elidedText(FileName, Qt::ElideMiddle, 190));
    SetToolTipText(FileLabel, FileName);
    QStringList lines;
    if (m_library.Has(E::NumInputs))
        lines << QStringLiteral("NumInputs = %1").arg(m_library.Get<TvCount>(E::NumInputs)());
    if (m_library.Has(E::NumOutputs))
        lines << QStringLiteral("NumOutputs = %1").arg(m_library.Get<TvCount>(E::NumOutputs)());
    for (E::TEntry e : {E::NumInputsEx, E::NumOutputsEx, E::CNumInputsEx, E::CNumOutputsEx,
                        E::InputName, E::GetInputName, E::OutputName, E::GetOutputName,
                        E::SimStart, E::SimStop, E::CSimStart, E::CSimStop, E::Calculate,
                        E::CCalculate, E::CalculateEx, E::CCalculateEx, E::Configure,
                        E::CConfigure})
        if (m_library.Has(e))
            lines << QString::fromLatin1(E::Names[e]);
    ConfigureBtn->setEnabled(m_library.Has(E::Configure) || m_library.Has(E::CConfigure));
    if (lines.isEmpty()) {
        if (!m_library.Error().isEmpty() && !FileName.isEmpty())
            lines << m_library.Error();
        else
            lines << Lang3Q("Keine Funktionen importiert.", "No functions imported.",
                            "Aucune fonction importée.");
    }
    Functions->setPlainText(lines.join(QLatin1Char('\n')));
}

void TDLLDlg::ImportClick()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(Lang3Q("Gemeinsame Bibliotheken (*.so)", "Shared libraries (*.so)",
                             "Bibliothèques partagées (*.so)"));
    dlg.setDefaultSuffix(QStringLiteral("so"));
    if (!FileName.isEmpty())
        dlg.setDirectory(QFileInfo(FileName).absolutePath());
    if (ShowModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty()) {
        // The user's own choice: agreed to for the file as it is now, also for the runs to
        // come. A file that may not be loaded at all is not agreed to; the list says why.
        FileName = dlg.selectedFiles().constFirst();
        m_chosen = true;
        const TJudgedFile chosen = OpenLibraryFile(FileName);
        if (chosen.IsOpen())
            AgreeToUserLibrary(chosen);
        Refresh();
    }
}

void TDLLDlg::ConfigureClick()
{
    if (m_library.Has(TUserLibrary::Configure))
        m_library.Get<TvConfigure>(TUserLibrary::Configure)(m_component.ExtUser.data());
    if (m_library.Has(TUserLibrary::CConfigure)) {
        // The copy of the user values OK takes. In a run a step copies the user values over it
        // before it calls the library: there what the routine sets is taken at once, as
        // Configure's values are.
        const bool running = Ctx().SimRunning;
        if (running)
            m_component.DblUserFromExt();
        m_library.Get<TvCConfigure>(TUserLibrary::CConfigure)(m_component.DblUser.data());
        if (running)
            m_component.ExtUserFromDbl();
    }
    Refresh();
}

bool TDLLDlg::event(QEvent* e)
{
    if (IsHelpRequest(e)) {
        ShowHelp(18515);
        return true;
    }
    return QDialog::event(e);
}
