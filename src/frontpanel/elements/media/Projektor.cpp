#include "frontpanel/elements/media/Projektor.h"

#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "frontpanel/elements/media/PictureView.h"
#include "frontpanel/elements/media/ProjektorDlg.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/ModalDialogs.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>

TProjektor::TProjektor(QWidget* owner)
    : TFP_Element(owner)
{
    BackgroundFromPanel = true;
    HintergrundFarbe = FPState().DesignPanelColor;
    resize(128, 96);
    setMinimumSize(16, 16);
    Hint = Lang3Q("Projektor", "Projector", "Projecteur");
    Image = new TPictureView(this);
    Image->setGeometry(rect());
    // Mouse actions reach the element (selection, double-click).
    Image->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image->hide();
    m_show.setSingleShot(true);
    m_show.setInterval(0);
    QObject::connect(&m_show, &QTimer::timeout, this, [this] { ShowPicture(); });
}

TProjektor::~TProjektor() = default;

void TProjektor::SetPictureIndex(int i)
{
    if (i == m_pictureIndex)
        return;
    const int n = int(Pictures.size());
    if (i > n) {
        i = n;
        if (n == m_pictureIndex)
            return;
    }
    m_pictureIndex = i;
    // The picture is taken after the step, once for all changes until then.
    if (!m_show.isActive())
        m_show.start();
}

void TProjektor::ShowPicture()
{
    m_show.stop();
    const int i = m_pictureIndex;
    if (i <= 0 || i > int(Pictures.size())) {
        Image->hide();
        SetNotShown(QString(), QString());
        return;
    }
    // Found as a data file, decoded away from the window and kept: stepping through the list
    // decodes each file once, and again only once it has changed (the picture read before shows
    // until then). When it comes, it is shown if it is still the one asked for.
    const QString name = Pictures[i - 1];
    const TFilePicture found = PictureStore().Find(DataFilePicture(name), this, [this, name] {
        const int shown = m_pictureIndex;
        if (shown > 0 && shown <= int(Pictures.size()) && Pictures[shown - 1] == name)
            ShowPicture();
    });
    const QString& file = found.File;
    if (found.State == TPictureState::Coming) {
        Image->hide();
        SetNotShown(PictureComingWord(file), QString());
        update();
        return;
    }
    if (found.State == TPictureState::NotShown) {
        Image->hide();
        SetPictureNotShown(*this, file, found.Why);
        update();
        return;
    }
    const QImage& picture = found.Picture;
    SetNotShown(QString(), QString());
    if (Image->Picture().cacheKey() != picture.cacheKey())
        Image->ShowPicture(picture);
    resize(int(RoundHalfEven(double(picture.width()) / picture.height() * height())), height());
    Image->setGeometry(rect());
    Image->show();
}

void TProjektor::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintDottedFrame(*this, canvas, true);
    if (Image->isHidden())
        PaintNotShown(*this, canvas);
}

void TProjektor::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    Image->setGeometry(rect());
}

void TProjektor::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    writer.WriteInteger(int32_t(Pictures.size()) - 1);
    for (const QString& file : Pictures)
        writer.WriteString(file);
}

void TProjektor::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int32_t w = reader.ReadInteger();
    const int32_t h = reader.ReadInteger();
    resize(std::clamp(w, 0, 32767), std::clamp(h, 0, 32767));
    Pictures.clear();
    // The count less one (-1: none), each name at least a tag and a length byte.
    const int32_t last = reader.ReadInteger();
    if (last < 0)
        return;
    TReader::CheckCount(last, 0, int32_t(std::min<qint64>(reader.BytesLeft() / 2, 1 << 20)) - 1,
                        "pictures");
    for (int32_t k = 0; k <= last; ++k)
        Pictures << reader.ReadString();
}

int TProjektor::EditProperties()
{
    TProjektor_Dlg dlg(this);
    dlg.Pictures = Pictures;
    dlg.cb_Editierbar->setChecked(LaufzeitEinstellbar);
    dlg.cb_Editierbar->setVisible(userEdit);
    dlg.HintEdit->setText(Hint);
    dlg.setWindowTitle(TitleShowing(Hint));
    const int result = ShowModal(dlg);
    if (result == mrOk) {
        Hint = dlg.HintEdit->text();
        LaufzeitEinstellbar = dlg.cb_Editierbar->isChecked();
        Pictures = dlg.Pictures;
    }
    // The picture shown is taken anew (its list or its file may have changed).
    m_pictureIndex = std::min(m_pictureIndex, int(Pictures.size()));
    ShowPicture();
    update();
    return result;
}
