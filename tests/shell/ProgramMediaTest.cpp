// The real program, started on its own without the tests' choice of media backend, on a project
// whose media player names a sound file: it opens the project and the sound, and ends on
// SIGTERM as it does without one.

#ifdef TAVRINOL_PROGRAM

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "components/media/MediaPlayer.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/IniFile.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <unistd.h>

namespace {

// A one-second tone, 8 kHz mono 16 bit.
QByteArray OneSecondOfSound()
{
    constexpr int kRate = 8000;
    QByteArray samples;
    for (int i = 0; i < kRate; ++i) {
        const qint16 v = (i / 8) % 2 ? 8000 : -8000;
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray wave("RIFF");
    const auto u32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char*>(&v), 2); };
    u32(quint32(36 + samples.size()));
    wave += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wave += "data";
    u32(quint32(samples.size()));
    return wave + samples;
}

class ProgramMediaTest : public MainWindowFixture {};

TEST_F(ProgramMediaTest, TheProgramOpensAProjectWhoseMediaPlayerNamesASoundFile)
{
    TFrontplatte panel;
    TForm1& f = Make();
    const QString sound = dir.filePath(QStringLiteral("tone.wav"));
    WriteFile(QStringLiteral("tone.wav"), OneSecondOfSound());
    PasteAsPlaced(*f.MainBoard(), [](TPlatine& scratch) {
        std::unique_ptr<TBauteil> player = TPlatine::CreateStoredItem(QStringLiteral("TBTMediaPlayer"));
        static_cast<TIOBauteil*>(player.get())->LayoutPins();
        scratch.AddComponent(std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(player.release())));
    });
    TBTMediaPlayer* component = nullptr;
    for (const auto& item : f.MainBoard()->CircuitItems())
        component = component ? component : dynamic_cast<TBTMediaPlayer*>(item.get());
    ASSERT_NE(component, nullptr);
    auto* element = dynamic_cast<TMediPlayer*>(component->Link);
    ASSERT_NE(element, nullptr);
    element->FileName = sound; // named, not opened here
    const QString project = dir.filePath(QStringLiteral("Klang.prj"));
    ASSERT_TRUE(f.Projects()->SaveProject(project));

    // The program in a folder of its own, which becomes its program folder.
    const QString folder = dir.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/tavrinol40");
    if (::link(TAVRINOL_PROGRAM, QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINOL_PROGRAM), program));
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_MEDIA_BACKEND"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program, {project});
    ASSERT_TRUE(run.waitForStarted(30000));

    // Opened, the project is the first of the last projects; the sound is opened as it is read.
    const QString settings = folder + QStringLiteral("/Settings/QUORIN.INI");
    const auto opened = [&] {
        return TIniFile(settings).ReadString(QStringLiteral("History"), QStringLiteral("D1"), QString()) == project;
    };
    QElapsedTimer waited;
    waited.start();
    while (!opened() && run.state() == QProcess::Running && waited.elapsed() < 120000)
        run.waitForFinished(50);
    EXPECT_TRUE(opened());
    // The medium loads in the background: the program still runs a moment later.
    run.waitForFinished(500);
    ASSERT_EQ(run.state(), QProcess::Running) << "exit status " << run.exitStatus() << ", code " << run.exitCode();
    run.terminate();  // SIGTERM
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished();
        FAIL() << "the program did not end on SIGTERM";
    }
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

} // namespace

#endif
