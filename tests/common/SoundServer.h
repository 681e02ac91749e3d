#pragma once
// A sound server of a test's own (PulseAudio, from scripts/deps.sh), which the media process and
// Qt's sound output play into when PULSE_SERVER names its Address.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// A PulseAudio server of the test's own, in a folder of its own, with one sink ("null") that
// plays into nothing; its monitor can be recorded (the sink does not rewrite what it played, which
// the monitor would hand on twice). Ended with the object.
class TSoundServer {
public:
    TSoundServer()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), m_dir.path());
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--load=module-null-sink norewinds=1"),
                        QStringLiteral("--load=module-native-protocol-unix socket=") + Socket()});
    }
    ~TSoundServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    // Whether the server takes players, within a few seconds.
    bool Ready()
    {
        return m_server.waitForStarted(10000) &&
               QTest::qWaitFor([this] { return QFile::exists(Socket()) || m_server.state() != QProcess::Running; },
                               10000) &&
               m_server.state() == QProcess::Running;
    }
    QString Address() const { return QStringLiteral("unix:") + Socket(); }

private:
    QString Socket() const { return m_dir.filePath(QStringLiteral("native")); }

    QTemporaryDir m_dir;
    QProcess m_server;
};
