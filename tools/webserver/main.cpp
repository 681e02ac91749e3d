// The web-server program of the published front panel: tvwebserver [--link-port N]
// [--http-port N] [--bind ADDRESS] [--data FOLDER] [--secret-file FILE]. It prints the ports it
// listens on, one per line ("link-port N", "http-port N"), and serves until it is ended. The
// link's secret is read from the file (made when missing; by default "link.key" in the data
// folder, where the front panel looks for it too).

#include "WebServer.h"

#include "frontpanel/web/WebLinkSecurity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

// Builds the server's options from the command line in stages and stops at the first that fails:
// exit code 2 for a bad port or address, 1 for a secret that cannot be used or a failed Listen.
// The ports are printed only once Listen has succeeded, so a program that starts this one can take
// those lines as the sign that it may connect. After that the event loop does all the work.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tvwebserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the published Tavrinol front panel."));
    parser.addHelpOption();
    const QCommandLineOption linkPort(QStringLiteral("link-port"),
                                      QStringLiteral("Port of the front panel's link (0: any)."),
                                      QStringLiteral("port"), QString::number(kWebLinkPort));
    const QCommandLineOption httpPort(QStringLiteral("http-port"),
                                      QStringLiteral("Port for browsers (0: any)."),
                                      QStringLiteral("port"), QString::number(kWebHttpPort));
    const QCommandLineOption bind(QStringLiteral("bind"),
                                  QStringLiteral("Address browsers reach the server on."),
                                  QStringLiteral("address"), QString::fromLatin1(kWebHttpBind));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Data folder (pictures in its TempFiles)."),
                                  QStringLiteral("folder"));
    const QCommandLineOption secretFile(QStringLiteral("secret-file"),
                                        QStringLiteral("File of the link's secret (default: "
                                                       "link.key in the data folder)."),
                                        QStringLiteral("file"));
    parser.addOptions({linkPort, httpPort, bind, data, secretFile});
    // Ends the program here on --help or an unknown option, so nothing below runs then.
    parser.process(app);

    TWebServerOptions options;
    bool okLink = false;
    bool okHttp = false;
    // Parsed as uint so that a port too large is seen before the cast to quint16: 70000 would
    // otherwise wrap to 4464. The flags are needed because failed parsing also yields 0, which is
    // a valid choice.
    const uint link = parser.value(linkPort).toUInt(&okLink);
    const uint http = parser.value(httpPort).toUInt(&okHttp);
    // setAddress both checks and stores the address; it takes numeric addresses only, so
    // "localhost" is refused.
    if (!okLink || !okHttp || link > 65535 || http > 65535 ||
        !options.Bind.setAddress(parser.value(bind))) {
        std::fprintf(stderr, "tvwebserver: invalid port or address\n");
        return 2;
    }
    options.LinkPort = static_cast<quint16>(link);
    options.HttpPort = static_cast<quint16>(http);
    options.DataFolder = parser.value(data);
    if (options.DataFolder.isEmpty())
        options.DataFolder = DefaultWebDataFolder();
    // A relative folder is resolved against the working directory: "pics" started in /srv becomes
    // "/srv/pics/". This comes before the default secret path is derived from it.
    options.DataFolder = QDir(options.DataFolder).absolutePath() + u'/';
    const QString secret = parser.isSet(secretFile) ? parser.value(secretFile)
                                                    : WebLinkSecretFile(options.DataFolder);
    QString reason;
    // Fills options.Secret, so it has to run before the server is constructed from the options.
    switch (LoadOrCreateWebLinkSecret(secret, &options.Secret, &reason)) {
    case TWebSecretFault::None:
        break;
    case TWebSecretFault::Unsafe:
        std::fprintf(stderr, "tvwebserver: %s is not a file of yours that only you may read\n",
                     qPrintable(secret));
        return 1;
    default:
        std::fprintf(stderr, "tvwebserver: cannot use the secret file %s: %s\n", qPrintable(secret),
                     qPrintable(reason));
        return 1;
    }

    // Declared after app, so it is destroyed first, while the application object still exists.
    TWebServer server(options);
    QString error;
    if (!server.Listen(&error)) {
        std::fprintf(stderr, "tvwebserver: %s\n", qPrintable(error));
        return 1;
    }
    // Asked of the server, not the options, since an option of 0 does not tell which port was
    // taken.
    std::printf("link-port %u\nhttp-port %u\n", server.LinkPort(), server.HttpPort());
    // Piped output is buffered and exec() does not return while serving, so without the flush a
    // reader would wait for the ports.
    std::fflush(stdout);
    return app.exec();
}
