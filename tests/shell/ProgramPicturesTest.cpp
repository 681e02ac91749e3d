// The real program, started on its own, on picture files that hold SVG: a project whose picture
// elements name an SVG that names a pipe beside the project and one that names itself, and a
// compiled program whose ICON.ICO is such an SVG. The program opens no file an SVG names (the
// pipe would hold it, the SVG naming itself would overflow the stack) and ends on SIGTERM, or
// by itself, as it does without pictures.

#ifdef TAVRINOL_PROGRAM

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "common/PictureFiles.h"
#include "common/PipeWatch.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/decor/Decor.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

namespace {

class ProgramPicturesTest : public MainWindowFixture {
protected:
    // The program under the name given, in the folder given (made as needed).
    QString Program(const QString& folder, const QString& name)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString program = folder + u'/' + name;
        if (!QFileInfo::exists(program) && ::link(TAVRINOL_PROGRAM, QFile::encodeName(program).constData()) != 0) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(TAVRINOL_PROGRAM), program));
        }
        return program;
    }
    // Starts the program headless in the folder given.
    static void Start(QProcess& run, const QString& program, const QString& folder, const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(folder);
        run.start(program, arguments);
        ASSERT_TRUE(run.waitForStarted(30000));
    }
    // Waits at most a minute for the program to end by itself.
    static void Ends(QProcess& run)
    {
        if (!run.waitForFinished(60000)) {
            run.kill();
            run.waitForFinished();
            FAIL() << "the program did not end";
        }
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }
};

} // namespace

TEST_F(ProgramPicturesTest, APictureElementThatNamesAnSvgOpensNothingTheSvgNames)
{
    TPipeWatch pipe(dir.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(pipe.Made());
    // Names as they stand and as the project's folder gives them.
    WriteFile(QStringLiteral("logo.bmp"), SvgNaming({QStringLiteral("pipe"), dir.filePath(QStringLiteral("pipe"))}));
    WriteFile(QStringLiteral("self.gif"), SvgNaming({QStringLiteral("self.gif"), dir.filePath(QStringLiteral("self.gif"))}));
    const QString project = dir.filePath(QStringLiteral("Bilder.prj"));
    {
        TFrontplatte panel;
        TForm1& f = Make();
        for (const char* name : {"logo.bmp", "self.gif"}) {
            auto* logo = static_cast<TLogo*>(panel.RootDesign()->AddElement(QStringLiteral("TLogo")));
            logo->BildDatei = dir.filePath(QString::fromLatin1(name));  // named, not read here
        }
        ASSERT_TRUE(f.Projects()->SaveProject(project));
        form.reset();
    }
    const QString folder = dir.filePath(QStringLiteral("program"));
    const QString settings = folder + QStringLiteral("/Settings/QUORIN.INI");
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, Program(folder, QStringLiteral("tavrinol40")), dir.path(), {project}));
    EXPECT_TRUE(WaitUntilOpened(run, settings, project, 60000));
    ASSERT_EQ(run.state(), QProcess::Running) << "exit status " << run.exitStatus() << ", code " << run.exitCode();
    EXPECT_FALSE(pipe.Opened());
    run.terminate();
    ASSERT_NO_FATAL_FAILURE(Ends(run));
}

// Without its project the compiled program ends at once, after it has taken its icon.
TEST_F(ProgramPicturesTest, ACompiledProgramTakesNoSvgForItsIcon)
{
    const QString folder = dir.filePath(QStringLiteral("Anlage"));
    const QString program = Program(folder, QStringLiteral("anlage"));
    TPipeWatch pipe(folder + QStringLiteral("/pipe"));
    ASSERT_TRUE(pipe.Made());
    WriteFile(QStringLiteral("Anlage/ICON.ICO"),
              SvgNaming({QStringLiteral("pipe"), folder + QStringLiteral("/pipe"), QStringLiteral("ICON.ICO"),
                         folder + QStringLiteral("/ICON.ICO")}));
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, program, folder, {}));
    ASSERT_NO_FATAL_FAILURE(Ends(run));
    EXPECT_FALSE(pipe.Opened());
}

#endif
