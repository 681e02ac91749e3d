// The slide projector: which picture shows for an index and an input level, the element taking
// the picture's aspect ratio, missing files, the stored list and the picture list dialog.

#include "components/media/MediaTestSupport.h"

#include "components/media/Projector.h"
#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/PictureView.h"
#include "frontpanel/elements/media/Projektor.h"
#include "frontpanel/elements/media/ProjektorDlg.h"
#include "platform/ModalDialogs.h"
#include "platform/PictureStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <limits>

#include <sys/stat.h>

namespace {

class ProjectorTest : public MediaFixture {
protected:
    // A picture file of the given size, filled with one colour.
    QString Picture(const char* name, int w, int h, QRgb colour = qRgb(200, 0, 0))
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(file, "BMP"));
        return file;
    }
    // A projector of 3 pictures (400 x 300, 200 x 200, 100 x 200), 96 high.
    std::unique_ptr<TProjektor> Loaded()
    {
        std::unique_ptr<TProjektor> p(NewElement<TProjektor>(nullptr));
        p->Pictures = {Picture("a.bmp", 400, 300), Picture("b.bmp", 200, 200), Picture("c.bmp", 100, 200)};
        return p;
    }
    QTemporaryDir dir;
};

} // namespace

namespace {

// Sets the index as the step does, lets the window handle its events and the picture come.
void Show(TProjektor& p, int index)
{
    p.SetPictureIndex(index);
    QCoreApplication::processEvents();
    PictureStore().WaitForDecodes();
}

} // namespace

TEST_F(ProjectorTest, IndexChoosesThePictureAndTheElementTakesItsAspect)
{
    auto p = Loaded();
    ASSERT_EQ(p->size(), QSize(128, 96));
    EXPECT_TRUE(p->Image->isHidden());
    // The step only sets the index: the file is read afterwards, once for all changes.
    p->SetPictureIndex(3);
    p->SetPictureIndex(1);
    EXPECT_TRUE(p->Image->isHidden());
    QCoreApplication::processEvents();
    PictureStore().WaitForDecodes();
    EXPECT_FALSE(p->Image->isHidden());
    EXPECT_EQ(p->width(), 128);  // 400 x 300 at 96 high
    EXPECT_EQ(p->Image->geometry(), p->rect());
    Show(*p, 3);
    EXPECT_EQ(p->width(), 48);
    // Above the list: the last picture.
    Show(*p, 2);
    Show(*p, 7);
    EXPECT_EQ(p->PictureIndex(), 3);
    EXPECT_EQ(p->width(), 48);
    Show(*p, 0);
    EXPECT_TRUE(p->Image->isHidden());
    // A file that is gone hides the picture without a message.
    p->Pictures[1] = dir.filePath(QStringLiteral("gone.bmp"));
    Show(*p, 2);
    EXPECT_EQ(p->PictureIndex(), 2);
    EXPECT_TRUE(p->Image->isHidden());
    // Nor is a pipe read, which would block until a writer came.
    const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    p->Pictures[0] = pipe;
    Show(*p, 1);
    EXPECT_EQ(p->PictureIndex(), 1);
    EXPECT_TRUE(p->Image->isHidden());
}

TEST_F(ProjectorTest, StreamKeepsTheListAndAnEmptyListReadsBackEmpty)
{
    auto p = Loaded();
    p->resize(150, 90);
    const QByteArray bytes = BytesOf([&](TWriter& w) { p->WriteElementData(w); });
    std::unique_ptr<TProjektor> q(NewElement<TProjektor>(nullptr));
    q->Pictures = {QStringLiteral("old")};
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { q->ReadElementData(r, 44); }), 0);
    EXPECT_EQ(q->size(), QSize(150, 90));
    EXPECT_EQ(q->Pictures, p->Pictures);  // found where they are
    EXPECT_EQ(q->PictureIndex(), 0);

    std::unique_ptr<TProjektor> empty(NewElement<TProjektor>(nullptr));
    const QByteArray none = BytesOf([&](TWriter& w) { empty->WriteElementData(w); });
    const QByteArray tail = BytesOf([](TWriter& w) {
        w.WriteInteger(128);
        w.WriteInteger(96);
        w.WriteInteger(-1);
    });
    EXPECT_TRUE(none.endsWith(tail));
    EXPECT_EQ(ReadBytes(none, [&](TReader& r) { q->ReadElementData(r, 44); }), 0);
    EXPECT_TRUE(q->Pictures.isEmpty());
}

// A project stores its slides' names as it was given them, on another system too: the list
// names each by its file, whichever separator the name was written with.
TEST_F(ProjectorTest, TheListNamesEachSlideByItsFileHoweverItsNameWasWritten)
{
    std::unique_ptr<TProjektor> p(NewElement<TProjektor>(nullptr));
    p->Pictures = {QStringLiteral("C:\\Dias\\Herbst\\B.BMP"), QStringLiteral("dias/c.bmp"), QStringLiteral("d.bmp")};
    const QByteArray bytes = BytesOf([&](TWriter& w) { p->WriteElementData(w); });
    std::unique_ptr<TProjektor> q(NewElement<TProjektor>(nullptr));
    ASSERT_EQ(ReadBytes(bytes, [&](TReader& r) { q->ReadElementData(r, 44); }), 0);
    TScopedDialogResponder dialogs;
    QStringList listed;
    dialogs.Answer([&](QDialog& dialog) {
        auto& dlg = static_cast<TProjektor_Dlg&>(dialog);
        dlg.show();
        for (int row = 0; row < dlg.Grid->rowCount(); ++row)
            listed << dlg.Grid->item(row, 1)->text();
        return 0;
    });
    q->EditProperties();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("b.bmp"), QStringLiteral("c.bmp"), QStringLiteral("d.bmp")}));
}

TEST_F(ProjectorTest, ACountBeyondTheStreamIsRefused)
{
    const QByteArray bytes = BytesOf([](TWriter& w) {
        std::unique_ptr<TProjektor> p(NewElement<TProjektor>(nullptr));
        p->TFP_Element::WriteElementData(w);
        w.WriteInteger(128);
        w.WriteInteger(96);
        w.WriteInteger(std::numeric_limits<int32_t>::max());
        w.WriteString(QStringLiteral("a.bmp"));
    });
    std::unique_ptr<TProjektor> q(NewElement<TProjektor>(nullptr));
    EXPECT_ANY_THROW(ReadBytes(bytes, [&](TReader& r) { q->ReadElementData(r, 44); }));
}

TEST_F(ProjectorTest, InputLevelChoosesThePicture)
{
    auto c = Create<TBTProjektor>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTypeName(), QStringLiteral("Diaprojektor"));
    auto e = LinkNew<TProjektor>(*c);
    for (int k = 0; k < 6; ++k)
        e->Pictures << Picture(qPrintable(QStringLiteral("p%1.bmp").arg(k)), 40, 30);
    c->SimReset();
    EXPECT_EQ(e->PictureIndex(), 0);
    // Unconnected, the input reads 5.
    c->Calculate();
    EXPECT_EQ(e->PictureIndex(), 5);
    TInputs in(*c);
    const struct {
        Extended level;
        int shown;
    } cases[] = {{2.7L, 2}, {1500, 6}, {-3, 0}, {std::numeric_limits<Extended>::quiet_NaN(), 0}, {1, 1}};
    for (const auto& k : cases) {
        in.Set(0, k.level);
        c->Calculate();
        EXPECT_EQ(e->PictureIndex(), k.shown) << double(k.level);
    }
    c->SetLink(nullptr);
}

TEST_F(ProjectorTest, DialogEditsTheListAndOkReloadsThePictureShown)
{
    auto p = Loaded();
    p->userEdit = true;
    Show(*p, 2);
    const QString d = Picture("d.bmp", 300, 100);
    TScopedDialogResponder dialogs;
    dialogs.Answer([&](QDialog& dialog) {
        auto& dlg = static_cast<TProjektor_Dlg&>(dialog);
        dlg.show();
        EXPECT_EQ(dlg.Grid->rowCount(), 3);
        EXPECT_EQ(dlg.Grid->item(1, 1)->text(), QStringLiteral("b.bmp"));
        EXPECT_EQ(dlg.Selected(), 0);
        EXPECT_FALSE(dlg.UpBtn->isEnabled());
        EXPECT_TRUE(dlg.DownBtn->isEnabled());
        EXPECT_FALSE(dlg.cb_Editierbar->isHidden());
        dlg.AddPicture(d);
        EXPECT_EQ(dlg.Selected(), 3);
        EXPECT_FALSE(dlg.DownBtn->isEnabled());
        // d moves up to place 2 (the first picture down and back on the way); b is deleted.
        dlg.MoveSelected(-1);
        dlg.MoveSelected(-1);
        dlg.Select(0);
        dlg.MoveSelected(1);
        EXPECT_EQ(dlg.Selected(), 1);
        EXPECT_EQ(dlg.Grid->item(0, 1)->text(), QStringLiteral("d.bmp"));
        dlg.MoveSelected(-1);
        dlg.Select(2);
        dlg.DeleteSelected();
        EXPECT_EQ(dlg.Selected(), 2);
        dlg.HintEdit->setText(QStringLiteral("Dias"));
        return 1;
    });
    EXPECT_EQ(p->EditProperties(), 1);
    PictureStore().WaitForDecodes();
    EXPECT_EQ(p->Pictures.size(), 3);
    EXPECT_EQ(p->Pictures[1], d);
    EXPECT_EQ(p->Hint, QStringLiteral("Dias"));
    // Index 2 is now d (300 x 100): loaded anew although the index is the same.
    EXPECT_EQ(p->PictureIndex(), 2);
    EXPECT_EQ(p->width(), 288);
}

TEST_F(ProjectorTest, EmptyListDialogSaysSoAndCancelKeepsTheList)
{
    std::unique_ptr<TProjektor> p(NewElement<TProjektor>(nullptr));
    TScopedDialogResponder dialogs;
    dialogs.Answer([&](QDialog& dialog) {
        auto& dlg = static_cast<TProjektor_Dlg&>(dialog);
        dlg.show();
        EXPECT_EQ(dlg.Grid->rowCount(), 1);
        EXPECT_EQ(dlg.Grid->item(0, 1)->text(), QStringLiteral("keine Bilder geladen"));
        EXPECT_FALSE(dlg.DelBtn->isEnabled());
        EXPECT_TRUE(dlg.Image1->isHidden());
        EXPECT_TRUE(dlg.cb_Editierbar->isHidden());  // run mode
        dlg.AddPicture(QStringLiteral("/x/y.bmp"));
        // The preview reads no pipe either: it would wait for a writer.
        const QString pipe = dir.filePath(QStringLiteral("preview.bmp"));
        EXPECT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        dlg.AddPicture(pipe);
        EXPECT_TRUE(dlg.Image1->Picture().isNull());
        return 2;
    });
    EXPECT_EQ(p->EditProperties(), 2);
    EXPECT_TRUE(p->Pictures.isEmpty());
}
