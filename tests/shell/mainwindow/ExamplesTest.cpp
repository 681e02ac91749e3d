// The Examples command beside the real program the build made: in each language it opens the
// examples folder of that language, which holds the example project made in that language.

#include "core/board/BoardClasses.h"
#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "shell/Composition.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/mainwindow/RegisterElements.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

TEST(ExamplesTest, TheExamplesFolderOfTheLanguageHoldsTheExampleInThatLanguage)
{
    ResetContext();
    ResetFrontPanelState();
    ResetBoardHooks();
    RegisterComponentClasses(ClassRegistry());
    InstallHooks();
    RegisterFrontPanelElements(ElementRegistry());
    Ctx().ProgramFolder = QFileInfo(QStringLiteral(TAVRINOL_PROGRAM)).absolutePath() + u'/';
    TScopedMessageResponder messages;
    const char* titles[3] = {"Frontplatte", "Front panel", "Panneau de contrôle"};
    for (uint8_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(int(language));
        Ctx().CurrentLanguage = language;
        auto window = std::make_unique<TFrontplatte>();
        TPlatine board;
        TProjectFiles files;
        files.MainBoard = &board;
        files.FrontPanel = window.get();
        files.BindBoard(board);
        QString folder;
        files.AskOpenFileName = [&](const QString& shown) {
            folder = shown;
            const QStringList projects = QDir(shown).entryList({QStringLiteral("*.prj")}, QDir::Files);
            return projects.size() == 1 ? QDir(shown).filePath(projects.first()) : QString();
        };
        ASSERT_TRUE(files.ExamplesCommand()) << folder.toStdString();
        EXPECT_NE(QDir(folder).canonicalPath(), QDir(Ctx().ProgramFolder).canonicalPath());
        EXPECT_EQ(window->Title(), QString::fromUtf8(titles[language]));
        EXPECT_FALSE(board.CircuitItems().empty());
        files.NewProject();
    }
    ResetBoardHooks();
    ResetFrontPanelState();
    ResetContext();
}
