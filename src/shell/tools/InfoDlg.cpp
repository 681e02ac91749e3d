/*
 * Builds a dialog with a title picture, a text, a web link and an OK button, which can also serve
 * as a frameless splash showing the picture alone. The constructor places everything from fixed
 * positions and measured label sizes. The first show then moves the texts up under the picture,
 * unless ArrangeAsSplash has set Splash, so that call belongs before the first show. The title
 * picture may arrive later than the dialog, in which case ShowTitle runs again.
 */
#include "shell/tools/InfoDlg.h"

#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/PictureStore.h"
#include "shell/tools/ProgramPictures.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QPixmap>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

// The project has no public home page yet; a reserved name stands for it.
const char* const kHomePage = "https://tavrinol.example/";

namespace {

constexpr int kImageWidth = 270;
constexpr int kImageHeight = 150;
constexpr int kClientWidth = 288;
constexpr int kClientHeight = 444;
// The text starts at 280 and moves up to 172, which leaves 12 pixels below the picture's lower
// edge at 10 + 150 = 160.
constexpr int kAboutShift = 108;

} // namespace

QImage PaintedTitlePicture()
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kImageHeight);
    sky.setColorAt(0, QColor(16, 40, 96));
    sky.setColorAt(1, QColor(40, 110, 170));
    // The fill covers the whole image, which matters because a new QImage starts with undefined
    // pixels.
    p.fillRect(image.rect(), sky);
    // A strip of circuit: wires between three blocks, as on the board.
    p.setPen(QPen(QColor(120, 220, 140), 2));
    p.drawLine(20, 118, 250, 118);
    p.drawLine(70, 100, 70, 118);
    p.drawLine(200, 100, 200, 118);
    p.setBrush(QColor(235, 240, 250));
    p.setPen(QPen(QColor(20, 20, 20), 1));
    // The blocks are drawn over the wires and end at 86 + 26 = 112, so of the two upright wires
    // only the part from 112 to 118 shows.
    for (int x : {50, 120, 180})
        p.drawRect(x, 86, 40, 26);
    p.setPen(QColor(255, 200, 60));
    QFont title(QStringLiteral("Sans Serif"));
    // A size in pixels keeps the text fitting its fixed rectangle whatever the screen's
    // resolution.
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(0, 12, kImageWidth, 44), Qt::AlignCenter, QStringLiteral("Tavrinol"));
    QFont sub = title;
    sub.setPixelSize(15);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 54, kImageWidth, 22), Qt::AlignCenter, QStringLiteral("Ombrel 4.0"));
    return image;
}

TInfoDlg::TInfoDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDlg"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(kClientWidth, kClientHeight);
    P_Image = Named(new QFrame(this), "P_Image");
    P_Image->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    P_Image->setLineWidth(1);
    P_Image->setGeometry(10, 10, kImageWidth, kImageHeight);
    Titel = Named(new TPlainLabel(P_Image), "Titel");
    // Taken after the frame's style, width and geometry are set, since the contents rectangle
    // leaves out the border. The picture is scaled to what remains.
    Titel->setGeometry(P_Image->contentsRect());
    Titel->setScaledContents(true);
    ShowTitle();
    L_Adresse = Named(new TPlainLabel(this), "L_Adresse");
    L_Adresse->setAlignment(Qt::AlignHCenter);
    // Only the height of 280 lasts; FormCreate centres the label sideways once its text is known.
    L_Adresse->move(0, 280);
    WebLabel = Named(new TPlainLabel(this), "WebLabel");
    WebLabel->setCursor(Qt::PointingHandCursor);
    WebLabel->setStyleSheet(QStringLiteral("color: navy;"));
    // Hovering and clicking on the link are handled in eventFilter.
    WebLabel->installEventFilter(this);
    OKBtn = Named(new QPushButton(QStringLiteral("&OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    OKBtn->resize(75, 25);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

// Hands itself to the store as the callback, so a late picture leads back here and is looked up
// again. It needs Titel to exist.
void TInfoDlg::ShowTitle()
{
    // "TITEL.BMP" when it has come (the frame stays empty until then), else the one painted here.
    const TFilePicture found = PictureStore().Find(TitlePictureSource(), this, [this] { ShowTitle(); });
    if (found.State == TPictureState::Shown)
        Titel->setPixmap(QPixmap::fromImage(found.Picture));
    else if (found.State == TPictureState::NotShown)
        Titel->setPixmap(QPixmap::fromImage(PaintedTitlePicture()));
}

void TInfoDlg::FormCreate()
{
    L_Adresse->setText(
        Lang3Q("Tavrinol Ombrel 4.0\n\nMessen, Steuern und Regeln\nohne Programmieren:\n"
               "Schaltung zeichnen,\nFrontplatte gestalten, starten.",
               "Tavrinol Ombrel 4.0\n\nMeasuring and control\nwithout programming:\n"
               "draw the circuit,\ndesign the front panel, run it.",
               "Tavrinol Ombrel 4.0\n\nMesure et commande\nsans programmation :\n"
               "dessinez le circuit,\ncréez la face avant, lancez-le."));
    WebLabel->setText(QString::fromLatin1(kHomePage));
    // The labels take the size of their texts first, because the centring and stacking below use
    // their widths and heights.
    L_Adresse->adjustSize();
    WebLabel->adjustSize();
    L_Adresse->move((width() - L_Adresse->width()) / 2, L_Adresse->y());
    // bottom() is the last row inside the label, so 1 leads to the row below it and 10 is the gap:
    // a label from 280 with height 100 ends at 379 and the link starts at 390.
    WebLabel->move((width() - WebLabel->width()) / 2, L_Adresse->geometry().bottom() + 1 + 10);
    OKBtn->move((width() - OKBtn->width()) / 2, WebLabel->y() + 34);
    // Replaces the height set in the constructor, so a longer translation makes the dialog taller.
    // Below the 25-pixel button 40 pixels remain.
    setFixedHeight(OKBtn->y() + 65);
    Splash = false;
}

void TInfoDlg::FormShow()
{
    // Show events come again whenever the dialog is reopened; without m_shown each would move the
    // texts up by another 108 pixels.
    if (Splash || m_shown)
        return;
    m_shown = true;
    // The about box leaves out the space between the picture and the texts.
    for (QWidget* w : {static_cast<QWidget*>(L_Adresse), static_cast<QWidget*>(WebLabel),
                       static_cast<QWidget*>(OKBtn)})
        w->move(w->x(), w->y() - kAboutShift);
    // The window loses the same height the texts moved up, so the margin under the button stays.
    setFixedHeight(height() - kAboutShift);
}

void TInfoDlg::ArrangeAsSplash()
{
    // Changing the window flags hides a visible window, so the caller has to show the dialog
    // afterwards.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    P_Image->move(0, 0);
    // The window shrinks to the picture's frame; the texts and the button stay where they are,
    // below its edge and out of sight.
    setFixedSize(P_Image->size());
    Splash = true;
}

void TInfoDlg::SB_HomepageClick()
{
    OpenWithDesktop(QUrl(QString::fromLatin1(kHomePage)));
}

void TInfoDlg::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the layout is already final there.
    FormShow();
    QDialog::showEvent(event);
}

bool TInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == WebLabel) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont font = WebLabel->font();
            // Enter and Leave share this branch: the underline is on for Enter and off for Leave,
            // and the event still goes on to the base class.
            font.setUnderline(event->type() == QEvent::Enter);
            WebLabel->setFont(font);
            break;
        }
        case QEvent::MouseButtonRelease:
            SB_HomepageClick();
            // Returning true ends the handling here, so the label itself does not receive the
            // release.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
