// What the front panel shows of the picture files a project names: the picture element and the
// projector show BMP, GIF and JPEG, the window's icon comes from an icon file too, each by its
// content whatever its name; an SVG shows nowhere, and a pipe it names beside the project (which
// would hold the window) is never opened.

#include "WindowTestSupport.h"

#include "common/PictureFiles.h"
#include "common/PipeWatch.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/media/Projektor.h"
#include "frontpanel/elements/media/ProjektorDlg.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Picture.h"
#include "ui/PropertySheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <functional>

namespace {

constexpr QRgb kColour = qRgb(220, 60, 20);
const QSize kSize(6, 4);

class PicturesTest : public FrontPanelWindowFixture {
protected:
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString file = dir.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
};

bool ShowsThePicture(const QImage& shown)
{
    if (shown.size() != kSize)
        return false;
    const QRgb c = shown.pixel(kSize.width() / 2, kSize.height() / 2);
    return std::abs(qRed(c) - qRed(kColour)) < 8 && std::abs(qGreen(c) - qGreen(kColour)) < 8 &&
           std::abs(qBlue(c) - qBlue(kColour)) < 8;
}

} // namespace

TEST_F(PicturesTest, EachPlaceShowsThePicturesItTakesByTheirContent)
{
    TPipeWatch pipe(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(pipe.Made());
    // What each place shows of a file: a null picture when it shows none.
    const std::pair<const char*, std::function<QImage(const QString&)>> places[] = {
        {"picture element",
         [](const QString& file) {
             TLogo logo;
             logo.BildDatei = file;
             logo.LoadPicture();
             return logo.Picture.size() == kSize ? logo.Picture : QImage();  // else the placeholder
         }},
        {"projector",
         [](const QString& file) {
             TProjektor projector;
             projector.Pictures = {file};
             projector.SetPictureIndex(1);
             QCoreApplication::processEvents();
             return projector.Image->isHidden() ? QImage() : projector.Image->pixmap().toImage();
         }},
        {"front-panel icon",
         [this](const QString& file) {
             window->SetIcon(file);
             return window->IconFile() == file ? window->windowIcon().pixmap(kSize).toImage() : QImage();
         }},
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool shown;  // by the picture element and the projector
        bool icon;   // as the window's icon
    };
    const Case cases[] = {
        {"logo.bmp", PictureBytes("bmp", {kSize}, kColour), true, true},
        {"logo.gif", GifBytes(kSize, kColour), true, true},
        {"logo.jpg", PictureBytes("jpeg", {kSize}, kColour), true, true},
        // Under other names: the content decides.
        {"photo.bmp", PictureBytes("jpeg", {kSize}, kColour), true, true},
        {"panel.ico", PictureBytes("ico", {kSize}, kColour), false, true},
        {"logo.png", PictureBytes("png", {kSize}, kColour), false, false},
        {"svg.bmp", SvgNaming({QStringLiteral("pipe"), dir.filePath(QStringLiteral("pipe"))}),
         false, false},
        {"svg.ico", SvgNaming({dir.filePath(QStringLiteral("pipe"))}), false, false},
    };
    for (const Case& c : cases) {
        const QString file = Write(QString::fromLatin1(c.name), c.bytes);
        for (const auto& [place, shows] : places) {
            SCOPED_TRACE(std::string(c.name) + " in the " + place);
            const bool icon = std::string(place) == "front-panel icon";
            EXPECT_EQ(ShowsThePicture(shows(file)), icon ? c.icon : c.shown);
        }
    }
    EXPECT_FALSE(pipe.Opened());
}

TEST_F(PicturesTest, TheWindowsIconBringsEachSizeOfItsIconFile)
{
    const QList<QSize> sizes = {{16, 16}, {32, 32}};
    const QString file = Write(QStringLiteral("panel.ico"), PictureBytes("ico", sizes, kColour));
    window->SetIcon(file);
    EXPECT_EQ(window->IconFile(), file);
    const auto widths = [](const QList<QSize>& list) {
        QList<int> w;
        for (const QSize& size : list)
            w << size.width();
        return w;
    };
    EXPECT_EQ(widths(window->windowIcon().availableSizes()), widths(sizes)) << "the sizes of the window's icon";
}

// A picture that is not shown says which file and why, in the user's language, where the person
// looks: the picture element's placeholder (while edited) and a box right after its dialog chose
// the file, the projector and its dialog's preview, the switch dialog's box, and a box right
// after the front panel's settings named an icon that is not taken.
TEST_F(PicturesTest, EachPlaceSaysWhyAPictureIsNotShown)
{
    Ctx().CurrentLanguage = 1;
    const QString file = Write(QStringLiteral("photo.png"), PictureBytes("png", {kSize}, kColour));
    const QString why = QStringLiteral("PNG is not among the picture formats: BMP, GIF, JPEG");
    const QString boxed = PictureNotShownText(QDir::toNativeSeparators(file), why);
    const QString word = PictureNotShownText(QStringLiteral("photo.png"), why);
    TScopedMessageResponder boxes;
    TScopedDialogResponder dialogs;
    const auto lastBox = [&boxes] { return boxes.Requests().empty() ? QString() : boxes.Requests().back().text; };

    TLogo logo;
    logo.BildDatei = file;
    logo.LoadPicture();
    EXPECT_EQ(logo.NotShown, why);
    dialogs.AnswerResult(mrOk);
    logo.EditProperties();
    EXPECT_EQ(lastBox(), boxed);

    TProjektor projector;
    projector.Pictures = {file};
    projector.SetPictureIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(projector.Image->isHidden());
    EXPECT_EQ(projector.NotShown(), word);
    TProjektor_Dlg list;
    list.AddPicture(file);  // what "Add" does with the file chosen
    EXPECT_EQ(list.Image1->text(), word);

    TSchalter element;
    TSchalterDlg switchDialog(element);
    switchDialog.LoadUserPicture(true, file);
    EXPECT_EQ(lastBox(), boxed);

    dialogs.Answer([&file](QDialog& dialog) {
        // The icon's row comes first.
        const QList<QWidget*> rows = dialog.findChildren<QWidget*>(QStringLiteral("FileEdit"));
        if (!rows.isEmpty())
            dynamic_cast<TFileEdit&>(*rows.front()).SetText(file);
        return int(mrOk);
    });
    window->Command(TPanelCommand::Properties)->trigger();
    EXPECT_EQ(lastBox(), PictureNotShownText(QDir::toNativeSeparators(file),
                                             QStringLiteral("PNG is not among the picture formats: BMP, GIF, ICO, JPEG")));
    EXPECT_EQ(boxes.Requests().size(), 3u);
}
