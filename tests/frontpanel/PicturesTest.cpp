// What the front panel shows of the picture files a project names: the picture element and the
// projector show BMP, GIF and JPEG, the window's icon comes from an icon file too, each by its
// content whatever its name; an SVG shows nowhere, and a pipe it names beside the project (which
// would hold the window) is never opened.

#include "WindowParts.h"
#include "WindowTestSupport.h"

#include "common/HeldCall.h"
#include "common/HeldDecodes.h"
#include "common/LoopProbe.h"
#include "common/PassesAlone.h"
#include "common/PictureFiles.h"
#include "common/ShownCharacters.h"
#include "common/StreamBytes.h"
#include "common/PipeWatch.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/media/PictureView.h"
#include "frontpanel/elements/media/Projektor.h"
#include "frontpanel/elements/media/ProjektorDlg.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/NotShownNotice.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "shell/tools/ProgramPictures.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "widgets/BitmapList.h"
#include "widgets/PlainText.h"
#include "widgets/WebView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <QLabel>
#include <QPushButton>
#include <QtEndian>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/syscall.h>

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

QPushButton* OkButtonOf(QDialog& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("&OK"))
            return button;
    ADD_FAILURE() << "no OK button";
    return nullptr;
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
             PictureStore().WaitForDecodes();
             return logo.Picture.size() == kSize ? logo.Picture : QImage();  // else the placeholder
         }},
        {"projector",
         [](const QString& file) {
             TProjektor projector;
             projector.Pictures = {file};
             projector.SetPictureIndex(1);
             QCoreApplication::processEvents();
             PictureStore().WaitForDecodes();
             return projector.Image->isHidden() ? QImage() : projector.Image->Picture();
         }},
        {"front-panel icon",
         [this](const QString& file) {
             window->SetIcon(file);
             PictureStore().WaitForDecodes();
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
    PictureStore().WaitForDecodes();
    EXPECT_EQ(window->IconFile(), file);
    const auto widths = [](const QList<QSize>& list) {
        QList<int> w;
        for (const QSize& size : list)
            w << size.width();
        return w;
    };
    EXPECT_EQ(widths(window->windowIcon().availableSizes()), widths(sizes)) << "the sizes of the window's icon";
}

// A picture that is not shown says which file and why, whole, in the user's language: the
// element's tool tip after its hint, the element where it has room (whole at the projector's
// size), and one box once a file, after the opening or the step that found it, again when the
// person chooses the file anew or the project is made new; a projector stepping through it tells
// it once. Beside them the projector's preview, the switch dialog's box and the box after the
// front panel's settings named an icon that is not taken.
TEST_F(PicturesTest, EachPlaceSaysWhyAPictureIsNotShownWholeOnceAFile)
{
    Ctx().CurrentLanguage = 1;
    const QString file = Write(QStringLiteral("photo.png"), PictureBytes("png", {kSize}, kColour));
    const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
    const QString why = QStringLiteral("PNG is not among the picture formats: BMP, GIF, JPEG");
    const QString boxed = PictureNotShownText(QDir::toNativeSeparators(file), why);
    const QString word = PictureNotShownText(QStringLiteral("photo.png"), why);
    TScopedMessageResponder boxes;
    TScopedDialogResponder dialogs;
    // The boxes told, once the steps and openings that found them are over.
    const auto boxesTold = [&boxes] {
        QCoreApplication::processEvents();
        PictureStore().WaitForDecodes();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A box's paragraphs in the order the decodes ended, which two threads do not fix.
        std::vector<std::string> told;
        for (const TMessageRequest& box : boxes.Requests()) {
            QStringList paragraphs = box.text.split(QStringLiteral("\n\n"));
            paragraphs.sort();
            told.push_back(paragraphs.join(QStringLiteral("\n\n")).toStdString());
        }
        return told;
    };

    // As a project opens: two picture elements and a projector name the file, one a missing file.
    QWidget page;
    page.resize(400, 300);
    auto* logo = new TLogo(&page);
    auto* projector = new TProjektor(&page);
    TLogo other, lacking;
    for (TLogo* element : {logo, &other, &lacking}) {
        element->BildDatei = element == &lacking ? missing : file;
        element->LoadPicture();
    }
    projector->Pictures = {file};
    projector->SetPictureIndex(1);
    const std::vector<std::string> toldFirst = boxesTold();
    // The missing file named as the data-file search found it (stored back once it was looked for).
    QStringList firstBox{boxed, PictureNotShownText(QDir::toNativeSeparators(lacking.BildDatei),
                                                     QStringLiteral("the file does not exist"))};
    firstBox.sort();
    const std::vector<std::string> first{firstBox.join(QStringLiteral("\n\n")).toStdString()};
    EXPECT_EQ(toldFirst, first);
    EXPECT_TRUE(projector->Image->isHidden());
    EXPECT_EQ(projector->NotShownWord(), word);
    // A circuit stepping through it tells it no more.
    for (int k = 0; k < 4; ++k) {
        projector->SetPictureIndex(k % 2);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(boxesTold(), first);

    // The tip says it whole after the hint; the projector paints it whole at its size.
    page.show();
    QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), logo->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(logo, &request);
    const QLabel* tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownCharacters(*tip).remove(QChar(kNoWidthJoiner)).toStdString(),
              (QStringLiteral("Bitmap\n") + word).toStdString());
    QToolTip::hideText();
    // Over the page being edited the hover hint says it whole, in the lines the window holds.
    auto* edited = static_cast<TLogo*>(root->AddElement(QStringLiteral("TLogo")));
    edited->BildDatei = file;
    edited->LoadPicture();
    window->resize(400, 300);
    root->ShowHoverHint(edited->geometry().center());
    EXPECT_EQ(Part<THintBox>(*window, "HintBox")->Lines().mid(1).join(u' ').toStdString(), word.toStdString());
    ASSERT_EQ(projector->size(), QSize(128, 96));
    const TNotShownPainting painted = NotShownPainting(*projector);
    EXPECT_EQ(painted.text, word);
    EXPECT_GE(QFontInfo(painted.font).pixelSize(), kNotShownSmallestPixels);

    // Chosen anew in the picture element's dialog: told again; so once the project is made new.
    dialogs.AnswerResult(mrOk);
    logo->EditProperties();
    std::vector<std::string> told = first;
    told.push_back(boxed.toStdString());
    EXPECT_EQ(boxesTold(), told);
    ForgetNotShownTold();
    other.LoadPicture();
    told.push_back(boxed.toStdString());
    EXPECT_EQ(boxesTold(), told);

    TProjektor_Dlg list;
    list.AddPicture(file);  // what "Add" does with the file chosen
    PictureStore().WaitForDecodes();
    EXPECT_EQ(list.Image1->text(), word);

    TSchalter element;
    TSchalterDlg switchDialog(element);
    switchDialog.LoadUserPicture(true, file);
    PictureStore().WaitForDecodes();
    EXPECT_EQ(boxesTold().back(), boxed.toStdString());

    dialogs.Answer([&file](QDialog& dialog) {
        // The icon's row comes first.
        const QList<QWidget*> rows = dialog.findChildren<QWidget*>(QStringLiteral("FileEdit"));
        if (!rows.isEmpty())
            dynamic_cast<TFileEdit&>(*rows.front()).SetText(file);
        return int(mrOk);
    });
    window->Command(TPanelCommand::Properties)->trigger();
    EXPECT_EQ(boxesTold().back(), PictureNotShownText(QDir::toNativeSeparators(file),
                                                      QStringLiteral("PNG is not among the picture formats: BMP, GIF, ICO, JPEG"))
                                      .toStdString());
    EXPECT_EQ(boxes.Requests().size(), 5u);
}

// The stream of a switch named S1 with pictures of its own, ON's and/or OFF's damaged.
QByteArray StoredSwitch(bool onDamaged, bool offDamaged)
{
    TSchalter stored;
    stored.ElementName = QStringLiteral("S1");
    stored.Darstellung = dsBenutzerBild;
    stored.BildEin = QImage(kSize, QImage::Format_RGB32);
    stored.BildEin.fill(kColour);
    stored.BildAus = stored.BildEin;
    QByteArray bytes = BytesOf([&stored](TWriter& writer) { stored.WriteElementData(writer); });
    // A picture's bits a pixel: 7, which no BMP has. ON's picture comes first, then OFF's.
    const qsizetype on = bytes.indexOf("BM");
    const qsizetype off = on + qFromLittleEndian<quint32>(bytes.constData() + on + 2);
    EXPECT_TRUE(on >= 0 && bytes.mid(off, 2) == "BM");
    for (const auto& [at, damaged] : {std::pair(on, onDamaged), std::pair(off, offDamaged)})
        if (damaged)
            bytes[at + 28] = 7;
    return bytes;
}

// Read, and its stored pictures decoded.
void ReadSwitch(TSchalter& read, const QByteArray& bytes)
{
    read.ElementName = QStringLiteral("S1");
    ReadBytes(bytes, [&read](TReader& reader) { read.ReadElementData(reader, 44); });
    PictureStore().WaitForDecodes();
}

// A switch's own pictures are stored in the project; one its bytes do not give is told as a
// picture file is: in the element's tip, where the picture would be, and once in a box. The
// dialog that loads them offers every format it takes.
TEST_F(PicturesTest, AStoredPictureThatIsNotShownSaysSoAndTheDialogOffersEveryFormat)
{
    Ctx().CurrentLanguage = 1;
    TScopedMessageResponder boxes;
    TSchalter read;
    ReadSwitch(read, StoredSwitch(true, false));
    const QString word = QStringLiteral("The stored picture for ON of S1 is not shown: the BMP picture is damaged.");
    EXPECT_TRUE(read.BildEin.isNull());
    EXPECT_FALSE(read.BildAus.isNull());
    EXPECT_EQ(read.NotShownWord().toStdString(), word.toStdString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests().front().text.toStdString(), word.toStdString());

    TScopedDialogResponder dialogs;
    QStringList offered;
    dialogs.Answer([&offered](QDialog& dialog) {
        offered = dynamic_cast<QFileDialog&>(dialog).nameFilters();
        return int(mrCancel);
    });
    TSchalterDlg dialog(read);
    dialog.BitBtn3->click();
    ASSERT_EQ(offered.size(), 1);
    for (const char* pattern : {"*.bmp", "*.gif", "*.jpg", "*.jpeg"})
        EXPECT_TRUE(offered.front().contains(QLatin1String(pattern))) << pattern;
}

// Both stored pictures of a switch damaged: each says why until the dialog gives that picture
// anew (or another look is chosen); what is still not shown stays told, and no box tells it
// again.
TEST_F(PicturesTest, AStoredPictureReplacedInTheDialogSaysNoMoreWhyItWasNotShown)
{
    Ctx().CurrentLanguage = 1;
    const QString file = Write(QStringLiteral("new.bmp"), PictureBytes("bmp", {kSize}, kColour));
    const QString on = QStringLiteral("The stored picture for ON of S1 is not shown: the BMP picture is damaged.");
    const QString off = QStringLiteral("The stored picture for OFF of S1 is not shown: the BMP picture is damaged.");
    const struct {
        const char* what;
        std::function<void(TSchalterDlg&)> edit;
        QString word;
    } cases[] = {
        {"nothing given", [](TSchalterDlg&) {}, on + u'\n' + off},
        {"ON given",
         [&](TSchalterDlg& d) {
             d.LoadUserPicture(true, file);
             PictureStore().WaitForDecodes();
         },
         off},
        {"OFF given",
         [&](TSchalterDlg& d) {
             d.LoadUserPicture(false, file);
             PictureStore().WaitForDecodes();
         },
         on},
        {"both given",
         [&](TSchalterDlg& d) {
             d.LoadUserPicture(true, file);
             d.LoadUserPicture(false, file);
             PictureStore().WaitForDecodes();
         },
         QString()},
        {"the picture set chosen", [](TSchalterDlg& d) { d.TypCombo->setCurrentIndex(dsBild); }, QString()},
    };
    const QByteArray bytes = StoredSwitch(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScopedMessageResponder boxes;
        TSchalter read;
        ReadSwitch(read, bytes);
        ASSERT_EQ(read.NotShownWord(), on + u'\n' + off);
        QCoreApplication::processEvents();
        const size_t told = boxes.Requests().size();
        TScopedDialogResponder dialogs;
        dialogs.Answer([&c](QDialog& dialog) {
            c.edit(static_cast<TSchalterDlg&>(dialog));
            return int(mrOk);
        });
        read.EditProperties();
        EXPECT_EQ(read.NotShownWord().toStdString(), c.word.toStdString());
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.Requests().size(), told);
        // Saved, a picture still not shown is written back as it was read, and says so again.
        TSchalter again;
        ReadSwitch(again, BytesOf([&read](TWriter& writer) { read.WriteElementData(writer); }));
        EXPECT_EQ(again.NotShownWord().toStdString(), c.word.toStdString());
        ForgetNotShownTold();
    }
}

// Saved unchanged, a switch with a stored picture not shown writes the bytes it read.
TEST_F(PicturesTest, AStoredPictureNotShownIsSavedAsItWasRead)
{
    const QByteArray bytes = StoredSwitch(true, false);
    TScopedMessageResponder boxes;
    TSchalter read;
    ReadSwitch(read, bytes);
    EXPECT_EQ(BytesOf([&read](TWriter& writer) { read.WriteElementData(writer); }), bytes);
}

// A switch given the data of another (a project read again, properties copied to a selection)
// keeps nothing of what was said of its stored pictures before.
TEST_F(PicturesTest, AStoredPicturesReasonGoesWithDataOfAnotherLook)
{
    Ctx().CurrentLanguage = 1;
    const QString file = Write(QStringLiteral("new.bmp"), PictureBytes("bmp", {kSize}, kColour));
    TScopedMessageResponder boxes;
    TSchalter read;
    ReadSwitch(read, StoredSwitch(true, false));
    ASSERT_FALSE(read.NotShownWord().isEmpty());
    TSchalter pictureSet;
    ReadSwitch(read, BytesOf([&pictureSet](TWriter& writer) { pictureSet.WriteElementData(writer); }));
    EXPECT_EQ(read.NotShownWord().toStdString(), "");

    TScopedDialogResponder dialogs;
    dialogs.Answer([&file](QDialog& dialog) {
        auto& d = static_cast<TSchalterDlg&>(dialog);
        d.TypCombo->setCurrentIndex(dsBenutzerBild);
        d.LoadUserPicture(false, file);
        PictureStore().WaitForDecodes();
        return int(mrOk);
    });
    read.EditProperties();
    EXPECT_EQ(read.NotShownWord().toStdString(), "");
}

// A picture's name typed in the switch dialog without an ending is taken as it stands: a file
// so named is read (by its content), and no ending is added that would name another file.
TEST_F(PicturesTest, ANameTypedInTheSwitchDialogIsTakenAsItStands)
{
    Write(QStringLiteral("lever"), PictureBytes("jpg", {kSize}, kColour));
    TScopedMessageResponder boxes;
    TSchalter element;
    TSchalterDlg dialog(element);
    TScopedDialogResponder dialogs;
    dialogs.Answer([this](QDialog& shown) {
        auto& files = dynamic_cast<QFileDialog&>(shown);
        files.setDirectory(dir.path());
        files.selectFile(QStringLiteral("lever"));
        return int(mrOk);
    });
    dialog.BitBtn4->click();
    PictureStore().WaitForDecodes();
    EXPECT_TRUE(boxes.Requests().empty()) << boxes.Requests().front().text.toStdString();
    EXPECT_EQ(dialog.BildEin.size(), kSize);
}

// A large progressive JPEG within the decoding budget, in a list a run steps through: the window
// never decodes (each decode is held until the stepping is over, and none runs in the window's
// thread), each file is decoded once however often its index comes, the element says that the
// picture is coming until it is there, and once there it shows at once whenever asked again.
TEST_F(PicturesTest, AProjectorsPicturesAreDecodedAwayFromTheWindowOnceWhileARunSteps)
{
    QImage large(8192, 4096, QImage::Format_RGB32);
    large.fill(qRgb(40, 90, 160));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(large));
    }
    ASSERT_LT(jpeg.size(), 200 * 1024);
    const QString big = Write(QStringLiteral("big.jpg"), jpeg);
    const QString small = Write(QStringLiteral("small.bmp"), PictureBytes("bmp", {QSize(200, 100)}, kColour));

    THeldDecodes held;

    auto p = std::make_unique<TProjektor>();
    ASSERT_EQ(p->height(), 96);
    p->Pictures = {big, small};
    const int before = PictureStore().Decodes();
    for (int step = 0; step < 40; ++step) {
        p->SetPictureIndex(step % 2 + 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p->Image->isHidden());
        EXPECT_EQ(p->NotShownWord(), PictureComingWord(p->Pictures[step % 2]));
    }
    EXPECT_EQ(PictureStore().Decodes() - before, 2);

    held.Release();
    EXPECT_EQ(held.inWindow, 0);
    // The last index set was the small picture's.
    EXPECT_FALSE(p->Image->isHidden());
    EXPECT_EQ(p->NotShownWord(), QString());
    EXPECT_EQ(p->width(), 192);
    for (int step = 0; step < 10; ++step) {
        p->SetPictureIndex(step % 2 + 1);
        QCoreApplication::processEvents();
        EXPECT_FALSE(p->Image->isHidden());
        EXPECT_EQ(p->width(), 192);  // both are twice as wide as high
        EXPECT_EQ(p->Image->Picture().size(), step % 2 == 0 ? QSize(8192, 4096) : QSize(200, 100));
    }
    EXPECT_EQ(PictureStore().Decodes() - before, 2);
}

// A picture element's picture, as a project opens or a file is chosen, and the projector list's
// preview are decoded away from the window and kept: each says that it is coming, elements
// naming the same file share one decode, and once it is there each shows it; an element read
// from a project keeps its stored size.
TEST_F(PicturesTest, APictureElementsPictureAndTheListsPreviewAreDecodedAwayFromTheWindow)
{
    const QString file = Write(QStringLiteral("logo.bmp"), PictureBytes("bmp", {QSize(200, 100)}, kColour));
    THeldDecodes held;
    const int before = PictureStore().Decodes();
    TLogo logo, other, missing;
    for (TLogo* element : {&logo, &other}) {
        element->BildDatei = file;
        element->LoadPicture();
        EXPECT_EQ(element->NotShownWord(), PictureComingWord(file));
        EXPECT_TRUE(element->Picture.isNull());
    }
    missing.resize(77, 55);
    missing.BildDatei = dir.filePath(QStringLiteral("none.bmp"));
    const QByteArray record = BytesOf([&missing](TWriter& writer) { missing.WriteElementData(writer); });
    missing.resize(10, 10);
    ReadBytes(record, [&missing](TReader& reader) { missing.ReadElementData(reader, 44); });
    TProjektor_Dlg list;
    list.AddPicture(file);
    EXPECT_EQ(list.Image1->text(), PictureComingWord(file));
    // The switch dialog's chosen picture: coming in the preview, OK waits for it.
    TSchalter element;
    TSchalterDlg switchDialog(element);
    QPushButton* const ok = OkButtonOf(switchDialog);
    switchDialog.LoadUserPicture(false, file);
    EXPECT_EQ(switchDialog.Image2->text(), PictureComingWord(file));
    EXPECT_FALSE(ok->isEnabled());
    QCoreApplication::processEvents();
    // The file the elements and the list's preview find as a data file, once for all, the
    // missing one, and the switch's as chosen.
    EXPECT_EQ(PictureStore().Decodes() - before, 3);

    held.Release();
    EXPECT_EQ(list.Image1->Picture().size(), QSize(200, 100));
    EXPECT_EQ(switchDialog.BildAus.size(), QSize(200, 100));
    EXPECT_FALSE(switchDialog.Image2->pixmap().isNull());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(held.inWindow, 0);
    for (TLogo* element : {&logo, &other}) {
        EXPECT_TRUE(ShowsThePicture(element->Picture.scaled(kSize)));
        EXPECT_EQ(element->Picture.size(), QSize(200, 100));
        EXPECT_EQ(element->NotShownWord(), QString());
    }
    EXPECT_EQ(missing.size(), QSize(77, 55));
    EXPECT_NE(missing.NotShownWord(), QString());
}

// The window's icon, a switch's stored pictures, a bitmap list's picture file and a page's local
// picture are decoded away from the window too: each shows at once what is there, and takes the
// picture when it comes (the list tells its controls, the page is laid out again).
TEST_F(PicturesTest, TheIconStoredPicturesListAndPagePicturesAreDecodedAwayFromTheWindow)
{
    Ctx().CurrentLanguage = 1;
    const QSize large(200, 100);
    const QString icon = Write(QStringLiteral("panel.ico"), PictureBytes("ico", {{16, 16}, {32, 32}}, kColour));
    Write(QStringLiteral("pic7.bmp"), PictureBytes("bmp", {large}, kColour));
    const QByteArray stored = StoredSwitch(false, false);
    THeldDecodes held;

    const qint64 iconBefore = window->windowIcon().cacheKey();
    window->SetIcon(icon);
    TSchalter element;
    element.ElementName = QStringLiteral("S1");
    ReadBytes(stored, [&element](TReader& reader) { element.ReadElementData(reader, 44); });
    TWLXBitmapList list;
    list.Source = 4;
    list.FilePrefix = TWLXPathPrefix::ppFixed;
    list.FileName = dir.filePath(QStringLiteral("pic.x"));
    list.AddItem();
    list.Items(0)->Ident = 7;
    int changes = 0;
    list.OnChange = [&changes](void*) { ++changes; };
    QImage listed;
    list.GetBitmap(0, 0, &listed);
    TPageDocument page([this](const QUrl& name) { return QUrl::fromLocalFile(dir.filePath(name.path())); }, nullptr);
    page.setHtml(QStringLiteral("<p>a</p><img src=\"pic7.bmp\">"));
    const qreal pageHeight = page.documentLayout()->documentSize().height();
    QCoreApplication::processEvents();

    EXPECT_EQ(window->windowIcon().cacheKey(), iconBefore);
    EXPECT_EQ(window->IconFile(), icon);  // saved as named while it comes
    EXPECT_TRUE(element.BildEin.isNull() && element.BildAus.isNull());
    EXPECT_EQ(element.NotShownWord().toStdString(),
              "Reading the stored picture for ON of S1 …\nReading the stored picture for OFF of S1 …");
    EXPECT_EQ(BytesOf([&element](TWriter& writer) { element.WriteElementData(writer); }), stored);
    EXPECT_TRUE(listed.isNull());
    EXPECT_LT(pageHeight, large.height());

    held.Release();
    QCoreApplication::processEvents();
    EXPECT_EQ(held.inWindow, 0);
    EXPECT_EQ(window->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    EXPECT_TRUE(ShowsThePicture(element.BildEin) && ShowsThePicture(element.BildAus));
    EXPECT_EQ(element.NotShownWord(), QString());
    EXPECT_EQ(changes, 1);
    list.GetBitmap(0, 0, &listed);
    EXPECT_EQ(listed.size(), large);
    EXPECT_GT(page.documentLayout()->documentSize().height(), large.height());
}

// A page of many pictures that come together is laid out again once for them, not once for each
// (a page of 2000 pictures held the window for a minute), and each shows.
TEST_F(PicturesTest, APagesPicturesThatComeTogetherLayItOutOnce)
{
    const QByteArray bytes = PictureBytes("bmp", {QSize(30, 40)}, kColour);
    QString html;
    for (int i = 0; i < 20; ++i) {
        Write(QStringLiteral("many%1.bmp").arg(i), bytes);
        html += QStringLiteral("<img src=\"many%1.bmp\">").arg(i);
    }
    THeldDecodes held;
    TPageDocument page([this](const QUrl& name) { return QUrl::fromLocalFile(dir.filePath(name.path())); }, nullptr);
    page.setHtml(html);
    page.documentLayout()->documentSize();
    int layouts = 0;
    QObject::connect(page.documentLayout(), &QAbstractTextDocumentLayout::update, &page, [&layouts] { ++layouts; });
    held.Release();
    QCoreApplication::processEvents();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(page.documentLayout()->documentSize().height() > 40, true);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(page.Answers().value({QTextDocument::ImageResource, QUrl(QStringLiteral("many%1.bmp").arg(i))})
                      .value<QImage>()
                      .size(),
                  QSize(30, 40))
            << i;
}

// The reason a picture is not shown is fitted into the element once: painted again, it is not
// fitted anew until its word, the element's font or its size changes, and then it shows what a
// new element of that word, font and size shows.
TEST_F(PicturesTest, TheReasonIsFittedOnceUntilItsWordFontOrSizeChanges)
{
    const QString word = QStringLiteral("The stored picture for ON of Pump at boiler 2 is not shown: the BMP picture is damaged.");
    const auto switchOf = [](const QString& said, QSize size, int pixels) {
        auto s = std::make_unique<TSchalter>();
        s->Darstellung = dsBenutzerBild;
        s->BildEin = s->BildAus = QImage();
        s->resize(size);
        QFont font = s->font();
        font.setPixelSize(pixels);
        s->setFont(font);
        s->SetNotShown(said, QString());
        return s;
    };
    const struct {
        const char* what;
        QString word;
        QSize size;
        int pixels;
    } cases[] = {
        {"as made", word, QSize(200, 150), 14},
        {"smaller", word, QSize(90, 40), 14},
        {"another font", word, QSize(90, 40), 9},
        {"another word", QStringLiteral("The picture \"a.png\" is not shown: why."), QSize(90, 40), 9},
    };
    const auto painted = switchOf(word, cases[0].size, cases[0].pixels);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        painted->resize(c.size);
        QFont font = painted->font();
        font.setPixelSize(c.pixels);
        painted->setFont(font);
        painted->SetNotShown(c.word, QString());
        const int fits = painted->NotShownFit().fits;
        painted->grab();
        painted->grab();
        EXPECT_EQ(painted->NotShownFit().fits, fits + 1);
        const TNotShownPainting& shown = NotShownPainting(*painted);
        const auto other = switchOf(c.word, c.size, c.pixels);
        const TNotShownPainting& fresh = NotShownPainting(*other);
        EXPECT_EQ(shown.text.toStdString(), fresh.text.toStdString());
        EXPECT_EQ(shown.font, fresh.font);
        EXPECT_EQ(shown.flags, fresh.flags);
        EXPECT_EQ(shown.used, fresh.used);
    }
}

// A picture file changed on disk (a camera writing one name each second) is shown as it is now
// by each place that shows it, when the place asks again: the file is looked at, read anew away
// from the window only once it changed, and until the new picture is there the one read before
// stays shown.
TEST_F(PicturesTest, EachPlaceShowsItsFileAsItIsNowReadAgainOnlyOnceItChanged)
{
    const QString file = dir.filePath(QStringLiteral("camera.bmp"));
    const auto take = [this, &file](QRgb colour, int width) {
        const QString written = Write(QStringLiteral("camera.new"), PictureBytes("bmp", {QSize(width, 10)}, colour));
        ASSERT_EQ(::rename(QFile::encodeName(written).constData(), QFile::encodeName(file).constData()), 0);
    };
    TProjektor projector;
    projector.Pictures = {file, Write(QStringLiteral("other.bmp"), PictureBytes("bmp", {QSize(8, 8)}, kColour))};
    TLogo logo;
    logo.BildDatei = file;
    TProjektor_Dlg list;
    TSchalter element;
    TSchalterDlg switchDialog(element);
    TScopedMessageResponder boxes;
    TScopedDialogResponder dialogs;
    // How each place asks for the file again, and what it shows of it.
    const struct {
        const char* place;
        std::function<void()> ask;
        std::function<QImage()> shown;
    } places[] = {
        {"projector, its index changed",
         [&] {
             projector.SetPictureIndex(2);
             projector.SetPictureIndex(1);
             QCoreApplication::processEvents();
         },
         [&] { return projector.Image->isHidden() ? QImage() : projector.Image->Picture(); }},
        {"picture element, its dialog",
         [&] {
             dialogs.AnswerResult(mrOk);  // the file it names kept
             logo.EditProperties();
         },
         [&] { return logo.Picture; }},
        {"projector's list, the preview", [&] { list.AddPicture(file); }, [&] { return list.Image1->Picture(); }},
        {"switch dialog, ON's picture", [&] { switchDialog.LoadUserPicture(true, file); },
         [&] { return switchDialog.BildEin; }},
    };
    const auto showsEverywhere = [&places](QRgb colour, int width) {
        for (const auto& p : places) {
            SCOPED_TRACE(p.place);
            const QImage shown = p.shown();
            EXPECT_EQ(shown.width(), width);
            EXPECT_EQ(shown.isNull() ? 0 : shown.pixel(0, 0), colour);
        }
    };
    THeldDecodes held;
    take(kColour, 12);
    for (const auto& p : places)
        p.ask();
    held.Release();
    showsEverywhere(kColour, 12);
    EXPECT_EQ(projector.width(), 115);  // 12 x 10 at 96 high
    const int decodes = PictureStore().Decodes();
    for (const auto& p : places)
        p.ask();
    PictureStore().WaitForDecodes();  // the looks at the file they began
    EXPECT_EQ(PictureStore().Decodes(), decodes);
    EXPECT_TRUE(OkButtonOf(switchDialog)->isEnabled());  // its file found unchanged

    const QRgb changed = qRgb(20, 160, 90);
    take(changed, 18);
    held.gate.acquire();  // the new picture held until the places have asked
    for (const auto& p : places)
        p.ask();
    showsEverywhere(kColour, 12);
    EXPECT_EQ(projector.NotShownWord(), QString());
    held.Release();
    QCoreApplication::processEvents();
    showsEverywhere(changed, 18);
    // Read anew once as the data file the elements and the list show, once as the file the
    // switch dialog chose.
    EXPECT_EQ(PictureStore().Decodes(), decodes + 2);
    EXPECT_EQ(projector.width(), 173);  // 18 x 10 at 96 high
    EXPECT_EQ(held.inWindow, 0);
    EXPECT_TRUE(boxes.Requests().empty());
}

// A picture kept is answered at once, and a projector steps back to its kept slides at once, while
// the file system they lie on answers no look at its files (a network share gone silent): the
// window looks at no file, neither to ask whether it changed nor to find a project's data file
// (a projector's record read naming them too), nor the program's own pictures in a program
// folder there, and its longest gap stays short; the store's looks there wait past their deadline
// in threads of their own, bounded. The switch dialog, which takes a file only as it is now, is
// told at that deadline that the file takes too long, and the person may go on. Run in a process
// of its own, whose looks at the share are held.
TEST_F(PicturesTest, AKeptPictureIsShownAtOnceWhileItsFileSystemDoesNotAnswer)
{
    if (!InProcessOfItsOwn("TAVRINOL_SHARE_SILENT",
                           QStringLiteral("PicturesTest.AKeptPictureIsShownAtOnceWhileItsFileSystemDoesNotAnswer")))
        return;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("share")));
    const QString a = Write(QStringLiteral("share/a.bmp"), PictureBytes("bmp", {QSize(12, 10)}, kColour));
    const QString b = Write(QStringLiteral("share/b.bmp"), PictureBytes("bmp", {QSize(8, 8)}, kColour));
    // Held at most 3 s each: a window that looks waits so long.
    auto silent = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(HoldCallsInFolder({SYS_newfstatat, SYS_statx}, QFile::encodeName(dir.filePath(QStringLiteral("share"))),
                                  silent, 3000));
    PictureStore().SetDecoder({}, 200);  // looks past a deadline of 0.2 s let their threads go
    const auto restore = qScopeGuard([&silent] {
        *silent = false;
        PictureStore().SetDecoder({});
    });
    TProjektor projector;
    projector.Pictures = {a, b};
    for (const int index : {1, 2}) {
        projector.SetPictureIndex(index);
        QCoreApplication::processEvents();
        PictureStore().WaitForDecodes();
        QCoreApplication::processEvents();
    }
    PictureStore().Find(a, nullptr, {});
    PictureStore().WaitForDecodes();
    ASSERT_EQ(projector.width(), 96);  // b, 8 x 8 at 96 high

    *silent = true;
    const TLoopProbe probe;
    QElapsedTimer silence;
    silence.start();
    {
        TSchalter element;
        TSchalterDlg switchDialog(element);
        TScopedMessageResponder boxes;
        QPushButton* const ok = OkButtonOf(switchDialog);
        const qint64 shown = switchDialog.BildEin.cacheKey();
        switchDialog.LoadUserPicture(true, a);
        EXPECT_FALSE(ok->isEnabled());
        // Told before the look comes back (held 3 s).
        while (!ok->isEnabled() && silence.elapsed() < 2500)
            QTest::qWait(10);
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(switchDialog.BildEin.cacheKey(), shown);
        const std::vector<TMessageRequest>& told = boxes.Requests();
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(told.empty() ? QString() : told.front().text,
                  PictureNotShownText(QDir::toNativeSeparators(a), QStringLiteral("es zu lesen dauert länger als 0 Sekunden")));
    }
    EXPECT_EQ(PictureStore().Find(a, nullptr, {}).State, TPictureState::Shown);
    TProjektor read;
    const QByteArray record = BytesOf([&projector](TWriter& writer) { projector.WriteElementData(writer); });
    ReadBytes(record, [&read](TReader& reader) { read.ReadElementData(reader, 44); });
    const QString programFolder = std::exchange(Ctx().ProgramFolder, dir.filePath(QStringLiteral("share")) + u'/');
    ShowProgramIcon();
    PictureStore().Find(TitlePictureSource(), nullptr, {});
    Ctx().ProgramFolder = programFolder;
    projector.SetPictureIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(projector.width(), 115);  // a, 12 x 10
    // Stepping on while the looks wait past their deadline.
    for (int step = 0; silence.elapsed() < 1000; ++step) {
        projector.SetPictureIndex(step % 2 + 1);
        QTest::qWait(10);
    }
    EXPECT_LT(probe.LongestMs(), 100);
    EXPECT_FALSE(projector.Image->isHidden());
    EXPECT_EQ(projector.NotShownWord(), QString());
    const TPictureStore::TThreadCount threads = PictureStore().Threads();
    EXPECT_GT(threads.LetGo, 0);  // the looks did wait
    EXPECT_LE(threads.LetGo, TPictureStore::kMaxWaitingOnDevice + TPictureStore::kThreads);
}

namespace {

// A picture of 1 or 8 bits a pixel, its colours changing from pixel to pixel.
QImage FewBitsPicture(QImage::Format format, QSize size = QSize(40, 20))
{
    QImage picture(size, format);
    const int colours = format == QImage::Format_Mono ? 2 : 16;
    picture.setColorCount(colours);
    for (int i = 0; i < colours; ++i)
        picture.setColor(i, qRgb(i * 15, 200 - i * 9, 40 + i * 5));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, uint((x / 3 + y) % colours));
    return picture;
}

} // namespace

// A picture of 1 or 8 bits a pixel (a monochrome or paletted BMP, a grey JPEG) is kept as it was
// decoded, by the picture store and the picture element that shows it (one picture, shared, not
// one at 32 bits beside it), and the element paints it as it paints that picture at 32 bits.
TEST_F(PicturesTest, APictureOfFewBitsIsKeptAsDecodedAndPaintedAsAt32Bits)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QImage::Format kept;
    } cases[] = {
        {"mono.bmp", PictureBytesOf(FewBitsPicture(QImage::Format_Mono), "bmp"), QImage::Format_Mono},
        {"paletted.bmp", PictureBytesOf(FewBitsPicture(QImage::Format_Indexed8), "bmp"), QImage::Format_Indexed8},
        {"grey.jpg",
         PictureBytesOf(FewBitsPicture(QImage::Format_Indexed8).convertToFormat(QImage::Format_Grayscale8), "jpeg"),
         QImage::Format_Grayscale8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Write(QString::fromLatin1(c.name), c.bytes);
        TLogo logo;
        logo.BildDatei = file;
        logo.LoadPicture();
        PictureStore().WaitForDecodes();
        EXPECT_EQ(logo.Picture.format(), c.kept);
        EXPECT_EQ(logo.Picture.cacheKey(), PictureStore().Find(DataFilePicture(file), nullptr, {}).Picture.cacheKey());
        TLogo wide;
        wide.Picture = logo.Picture.convertToFormat(QImage::Format_RGB32);
        for (TLogo* element : {&logo, &wide})
            element->resize(97, 61);
        QImage painted, expected;
        logo.PaintToBitmap(painted);
        wide.PaintToBitmap(expected);
        EXPECT_EQ(painted, expected);
    }
}

// A switch's stored pictures are written back as the bytes they were stored as while they are not
// given anew, whatever their depth: a record of two pictures of 320 x 240 at 8 or 1 bits a pixel
// read and written again is the same record, its pictures kept as decoded meanwhile. A picture
// turned in the dialog is written anew, at its own depth.
TEST_F(PicturesTest, AStoredPictureIsWrittenBackAsItWasStored)
{
    for (const QImage::Format format : {QImage::Format_Indexed8, QImage::Format_Mono}) {
        SCOPED_TRACE(format == QImage::Format_Mono ? "1 bit" : "8 bits");
        TSchalter stored;
        stored.Darstellung = dsBenutzerBild;
        stored.BildEin = FewBitsPicture(format, QSize(320, 240));
        stored.BildAus = stored.BildEin.mirrored(true, false);
        QByteArray bytes = BytesOf([&stored](TWriter& writer) { stored.WriteElementData(writer); });
        // The reserved words of each file header marked, as another maker's writer may leave
        // them: no writer here makes such a file.
        const qsizetype on = bytes.indexOf("BM");
        const qsizetype off = on + qFromLittleEndian<quint32>(bytes.constData() + on + 2);
        ASSERT_EQ(bytes.mid(off, 2), "BM");
        for (const qsizetype at : {on, off})
            bytes.replace(at + 6, 4, "TvTv");
        TScopedMessageResponder boxes;
        TSchalter read;
        ReadSwitch(read, bytes);
        EXPECT_EQ(read.BildEin.format(), format);
        EXPECT_EQ(read.BildAus.format(), format);
        EXPECT_EQ(BytesOf([&read](TWriter& writer) { read.WriteElementData(writer); }), bytes);

        TScopedDialogResponder dialogs;
        dialogs.Answer([](QDialog& dialog) {
            static_cast<TSchalterDlg&>(dialog).BitBtn6->click();  // turned clockwise
            return int(mrOk);
        });
        read.EditProperties();
        const QByteArray turned = BytesOf([&read](TWriter& writer) { read.WriteElementData(writer); });
        EXPECT_NE(turned, bytes);
        TSchalter again;
        ReadSwitch(again, turned);
        EXPECT_EQ(again.BildEin.size(), QSize(240, 320));
        EXPECT_EQ(again.BildEin.format(), format);
        EXPECT_TRUE(boxes.Requests().empty());
    }
}
