// The about box: in every language its lines fit between its edges. Its title picture and the
// program's icon are decoded away from the window and shown when they come.

#include "common/HeldDecodes.h"
#include "common/PictureFiles.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "shell/tools/InfoDlg.h"
#include "shell/tools/ProgramPictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

TEST(InfoBox, TheTextsFitInEveryLanguage)
{
    for (uint8_t language = 0; language < 3; ++language) {
        ResetContext();
        Ctx().CurrentLanguage = language;
        TInfoDlg box;
        for (const QLabel* label : {box.L_Adresse, box.WebLabel}) {
            const QRect r = label->geometry();
            EXPECT_GE(r.left(), 0) << int(language) << " " << label->text().toStdString();
            EXPECT_LE(r.right(), box.width() - 1) << int(language) << " " << label->text().toStdString();
        }
    }
    ResetContext();
}

// "TITEL.BMP" and "ICON.ICO" beside the program: while they are decoded the about box's frame is
// empty and the windows keep the usual icon; when they come the box shows the title at its size,
// and every window without an icon of its own (the front panel's too) shows the program's icon.
// Without "TITEL.BMP" the box shows the title painted.
TEST(InfoBox, TheTitlePictureAndTheProgramIconAreDecodedAwayFromTheWindow)
{
    const QRgb colour = qRgb(30, 160, 70);
    QTemporaryDir dir;
    ResetContext();
    Ctx().ProgramFolder = dir.path() + u'/';
    const QIcon usual = QApplication::windowIcon();
    const auto restore = qScopeGuard([&usual] {
        QApplication::setWindowIcon(usual);
        ResetContext();
    });
    for (const auto& [name, bytes] : {std::pair{"TITEL.BMP", PictureBytes("bmp", {{540, 300}}, colour)},
                                      std::pair{"ICON.ICO", PictureBytes("ico", {{16, 16}, {32, 32}}, colour)}}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        THeldDecodes held;
        TInfoDlg box;
        ShowProgramIcon();
        TFrontplatte panel;
        panel.SetIcon(QString());
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.Titel->pixmap().isNull());
        EXPECT_EQ(QApplication::windowIcon().cacheKey(), usual.cacheKey());

        held.Release();
        EXPECT_EQ(held.inWindow, 0);
        const QImage title = box.Titel->pixmap().toImage();
        EXPECT_EQ(title.size(), QSize(270, 150));
        EXPECT_EQ(title.pixel(135, 75), colour);
        EXPECT_EQ(QApplication::windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        EXPECT_EQ(panel.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("TITEL.BMP"))));
    PictureStore().ForgetAll();
    TInfoDlg box;
    PictureStore().WaitForDecodes();
    EXPECT_EQ(box.Titel->pixmap().toImage().convertToFormat(QImage::Format_RGB32), PaintedTitlePicture());
}
