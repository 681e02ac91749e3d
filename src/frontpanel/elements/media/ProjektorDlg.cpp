#include "frontpanel/elements/media/ProjektorDlg.h"

#include "frontpanel/elements/media/PictureView.h"
#include "frontpanel/elements/media/Projektor.h"

#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "ui/Formats.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "frontpanel/elements/NotShown.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kHelpContext = 18085;

} // namespace

TProjektor_Dlg::TProjektor_Dlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Lang3Q("Projektor", "Slide projector", "Projecteur images"));
    if (!Ctx().RuntimeMode)
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(445, 296);
    auto* top = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    top->addLayout(upper, 1);

    auto* tray = new QGroupBox(Lang3Q("Bildermagazin", "Slide tray", "Edition projecteur"), this);
    auto* trayLayout = new QVBoxLayout(tray);
    Grid = new QTableWidget(0, 2, tray);
    Grid->setHorizontalHeaderLabels({Lang3Q("Bild", "Slide", "Image"), Lang3Q("Datei", "File", "Fichier")});
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(16);
    // Wide enough for its heading in every language.
    const QString slide = Grid->horizontalHeaderItem(0)->text();
    Grid->setColumnWidth(0, std::max(32, Grid->horizontalHeader()->fontMetrics().horizontalAdvance(slide) + 12));
    Grid->setColumnWidth(1, 119);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trayLayout->addWidget(Grid, 1);
    auto* buttons = new QGridLayout;
    AddBtn = new QPushButton(Lang3Q("Bild hin&zufügen", "&Add slide", "&Ajouter image"), tray);
    DelBtn = new QPushButton(Lang3Q("Bild &löschen", "&Delete slide", "&Effacer image"), tray);
    UpBtn = new QPushButton(Lang3Q("Bild nach oben", "Slide &up", "&Monter image"), tray);
    DownBtn = new QPushButton(Lang3Q("Bild nach unten", "Slide &down", "&Descendre image"), tray);
    buttons->addWidget(AddBtn, 0, 0);
    buttons->addWidget(DelBtn, 0, 1);
    buttons->addWidget(UpBtn, 1, 0);
    buttons->addWidget(DownBtn, 1, 1);
    trayLayout->addLayout(buttons);
    upper->addWidget(tray, 3);

    auto* right = new QVBoxLayout;
    auto* preview = new QGroupBox(Lang3Q("Vorschau", "Preview", "Vue préliminaire"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    Image1 = new TPictureView(preview);
    Image1->setWordWrap(true);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(120, 90);
    previewLayout->addWidget(Image1, 1);
    right->addWidget(preview, 1);
    auto* hint = new QGroupBox(Lang3Q("Hinweistext", "Hint", "Commentaire"), this);
    auto* hintLayout = new QVBoxLayout(hint);
    HintEdit = new QLineEdit(hint);
    hintLayout->addWidget(HintEdit);
    right->addWidget(hint);
    upper->addLayout(right, 2);

    auto* lower = new QHBoxLayout;
    cb_Editierbar = new QCheckBox(Lang3Q("Eigenschaften zur Laufzeit einstellbar",
                                         "&Editable at run-time", "&Modifiable en mode-RUN"),
                                  this);
    lower->addWidget(cb_Editierbar, 1);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this);
    lower->addWidget(OKBtn);
    lower->addWidget(CancelBtn);
    top->addLayout(lower);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling || Pictures.isEmpty())
            return;
        Preview(row);
        UpdateButtons();
    });
}

TProjektor_Dlg::~TProjektor_Dlg() = default;

int TProjektor_Dlg::Selected() const
{
    const int row = Grid->currentRow();
    return row >= 0 && row < Pictures.size() ? row : -1;
}

void TProjektor_Dlg::Select(int index)
{
    m_filling = true;
    Grid->setCurrentCell(index, 0);
    Grid->selectRow(index);
    m_filling = false;
    UpdateButtons();
}

void TProjektor_Dlg::UpdateButtons()
{
    const int row = Grid->currentRow();
    DelBtn->setEnabled(!Pictures.isEmpty());
    UpBtn->setEnabled(!Pictures.isEmpty() && row > 0);
    DownBtn->setEnabled(!Pictures.isEmpty() && row >= 0 && row < Pictures.size() - 1);
}

void TProjektor_Dlg::ShowList()
{
    const int row = Grid->currentRow();
    m_filling = true;
    Image1->setVisible(!Pictures.isEmpty());
    if (Pictures.isEmpty()) {
        Grid->setRowCount(1);
        Grid->setItem(0, 0, new QTableWidgetItem);
        Grid->setItem(0, 1, new QTableWidgetItem(Lang3Q("keine Bilder geladen", "No slides loaded",
                                                        "Aucune image chargée")));
    } else {
        Grid->setRowCount(int(Pictures.size()));
        for (int k = 0; k < Pictures.size(); ++k) {
            Grid->setItem(k, 0, new QTableWidgetItem(QString::number(k + 1)));
            Grid->setItem(k, 1, new QTableWidgetItem(StoredFileName(Pictures[k]).toLower()));
        }
    }
    m_filling = false;
    if (row >= 0 && row < Grid->rowCount())
        Select(row);
    UpdateButtons();
}

void TProjektor_Dlg::Preview(int index)
{
    m_previewed = index >= 0 && index < Pictures.size() ? Pictures[index] : QString();
    ShowPreview();
}

void TProjektor_Dlg::ShowPreview()
{
    if (m_previewed.isEmpty()) {
        Image1->Clear();
        return;
    }
    // Found as the projector finds it and decoded away from the window; shown when it comes if
    // it is still the one previewed.
    const QString name = m_previewed;
    const TFilePicture found = PictureStore().Find(DataFilePicture(name), this, [this, name] {
        if (m_previewed == name)
            ShowPreview();
    });
    if (found.State == TPictureState::Coming)
        Image1->ShowText(PictureComingWord(found.File));
    else if (found.State == TPictureState::NotShown)
        // Where the picture would be: which file is not shown and why.
        Image1->ShowText(PictureNotShownWord(found.File, found.Why));
    else
        Image1->ShowPicture(found.Picture);
}

void TProjektor_Dlg::AddPicture(const QString& file)
{
    Pictures << file;
    ShowList();
    Select(int(Pictures.size()) - 1);
    Preview(int(Pictures.size()) - 1);
}

void TProjektor_Dlg::DeleteSelected()
{
    const int index = Selected();
    if (index < 0 || Pictures.isEmpty())
        return;
    Pictures.removeAt(index);
    ShowList();
    if (!Pictures.isEmpty()) {
        const int last = int(Pictures.size()) - 1;
        Select(index < last ? index : last);
    }
    Preview(Selected());
}

void TProjektor_Dlg::MoveSelected(int delta)
{
    const int index = Selected();
    const int other = index + delta;
    if (index < 0 || other < 0 || other >= Pictures.size())
        return;
    Pictures.swapItemsAt(index, other);
    ShowList();
    Select(other);
}

void TProjektor_Dlg::AddClick()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(PictureFileFilter());
    if (ShowModal(dlg) == mrOk && !dlg.selectedFiles().isEmpty())
        AddPicture(dlg.selectedFiles().constFirst());
}

void TProjektor_Dlg::showEvent(QShowEvent* event)
{
    ShowList();
    if (!Pictures.isEmpty()) {
        Select(0);
        Preview(0);
    }
    QDialog::showEvent(event);
}

bool TProjektor_Dlg::event(QEvent* event)
{
    if (!Ctx().RuntimeMode && IsHelpRequest(event)) {
        ShowHelp(kHelpContext);
        return true;
    }
    return QDialog::event(event);
}
