/*
 * Looks on a server for a newer program file, downloads it, compares its SHA-256 checksum and
 * stores it in the download folder; installing it is left to the user. A search reads the server's
 * listing, takes date and size from the line that names UpdateFileName and compares the date with
 * that of the running program file. The download button is enabled only after such a search has
 * succeeded. Each request goes through Fetch, which waits in a local event loop, so the steps read
 * as a plain sequence while the window keeps reacting. Cancelled and m_transfer link the cancel
 * button to the running file transfer.
 */
#include "shell/tools/Updater.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// The slash at the end matters: file names are resolved against this address, and without it the
// last folder would be replaced by the file name.
const char* const TIUpdater::kDefaultServer = "https://update.tavrinol.example/UPDATE/";

namespace {

// The date with its month named in the program's language, not the system's.
QString ShortDate(const QDate& date)
{
    // The languages differ in pattern as well as in month names: English gives "5 March 2024",
    // German "5. März 2024". Any value other than 1 or 2 is treated as German.
    switch (Ctx().CurrentLanguage) {
    case 1:
        return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(date, QStringLiteral("d MMMM yyyy"));
    case 2:
        return QLocale(QLocale::French, QLocale::France).toString(date, QStringLiteral("d MMMM yyyy"));
    default:
        return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("d. MMMM yyyy"));
    }
}

// Title of the message boxes, used for the success message as well as for errors.
QString ErrorWord()
{
    return Lang3Q("Update", "Update", "Mise à jour");
}

} // namespace

// Takes the first word of a checksum file, so a file name after the sum does no harm. A SHA-256
// sum is 256 bits, four to a hex digit, hence 64 characters. Any other length or character gives
// an empty string, which the caller treats as no checksum. Lower case is needed because the sum is
// later compared with the output of toHex.
QString ChecksumFromText(const QByteArray& text)
{
    const QString word = QString::fromLatin1(text).simplified().section(u' ', 0, 0).toLower();
    if (word.size() != 64)
        return {};
    for (QChar c : word)
        if (!c.isDigit() && (c < u'a' || c > u'f'))
            return {};
    return word;
}

TIUpdater::TIUpdater(QWidget* parent)
    : QDialog(parent)
    , ServerUrl(QString::fromLatin1(kDefaultServer))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("IUpdater"));
    setWindowTitle(QStringLiteral("Internet Update"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    Panel1 = Named(new QWidget(this), "Panel1");
    Panel1->setAutoFillBackground(true);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(black);
    auto* grid = new QGridLayout(Panel1);
    auto silver = [this](const char* name, const QString& text) {
        auto* label = Named(new TPlainLabel(text, Panel1), name);
        label->setStyleSheet(QStringLiteral("color: silver;"));
        return label;
    };
    Label2 = silver("Label2", QStringLiteral("Aktuelle Programmversion vom:"));
    L_PrgDatum = silver("L_PrgDatum", QStringLiteral("???"));
    Label3 = silver("Label3", QStringLiteral("Verfügbares Update vom:"));
    L_UpdateDatum = silver("L_UpdateDatum", QStringLiteral("???"));
    Label1 = silver("Label1", QStringLiteral("Dateigrösse:"));
    L_UpdateSize = silver("L_UpdateSize", QStringLiteral("???"));
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(L_PrgDatum, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(L_UpdateDatum, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(L_UpdateSize, 2, 1);
    L_Status = Named(new TPlainLabel(Panel1), "L_Status");
    L_Status->setAlignment(Qt::AlignCenter);
    grid->addWidget(L_Status, 3, 0, 1, 2);
    layout->addWidget(Panel1);

    B_SucheUpdates = Named(new QPushButton(QStringLiteral("&Suche nach verfügbarem Update..."), this),
                           "B_SucheUpdates");
    B_Download = Named(new QPushButton(QStringLiteral("&Update starten..."), this), "B_Download");
    // Stays disabled until a search has found the update, since the size used for the progress bar
    // comes from the listing.
    B_Download->setEnabled(false);
    layout->addWidget(B_SucheUpdates);
    layout->addWidget(B_Download);
    auto* row = new QHBoxLayout;
    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->setTextVisible(false);
    B_DownloadAbbruch = Named(new QPushButton(QStringLiteral("&Abbrechen"), this), "B_DownloadAbbruch");
    B_DownloadAbbruch->setEnabled(false);
    row->addWidget(ProgressBar, 1);
    row->addWidget(B_DownloadAbbruch);
    layout->addLayout(row);
    cb_Auto = Named(new QCheckBox(QStringLiteral("Au&tomatisch benachrichtigen"), this), "cb_Auto");
    cb_Auto->hide();
    layout->addWidget(cb_Auto);
    B_Beenden = Named(new QPushButton(QStringLiteral("&Beenden"), this), "B_Beenden");
    layout->addWidget(B_Beenden);

    connect(B_SucheUpdates, &QPushButton::clicked, this, [this] { B_SucheUpdatesClick(); });
    connect(B_Download, &QPushButton::clicked, this, [this] { B_DownloadClick(); });
    connect(B_DownloadAbbruch, &QPushButton::clicked, this, [this] { B_DownloadAbbruchClick(); });
    connect(B_Beenden, &QPushButton::clicked, this, &QDialog::reject);

    // Has to follow the creation of all widgets, as it replaces the German texts they were given
    // above.
    TranslateCaptions();
    ProgramFileName = QCoreApplication::applicationFilePath();
    // The date of the program file stands for the program's version. Only the day counts; the time
    // is dropped, as the listing's date is compared by day too.
    ProgramDate = QFileInfo(ProgramFileName).lastModified().date();
    L_PrgDatum->setText(ShortDate(ProgramDate));
    DownloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The platform may name no download folder; the home folder then takes its place.
    if (DownloadFolder.isEmpty())
        DownloadFolder = QDir::homePath();
}

TIUpdater::~TIUpdater()
{
    if (m_transfer)
        m_transfer->abort();
}

// German is the text the constructor has set, so language 0 leaves everything alone. Language 1 is
// English, and all others get the French texts.
void TIUpdater::TranslateCaptions()
{
    const int lang = Ctx().CurrentLanguage;
    if (lang == 0)
        return;
    const bool en = lang == 1;
    // The title set in the constructor serves for English as well.
    if (!en)
        setWindowTitle(QStringLiteral("Mise à jour Internet"));
    Label2->setText(en ? QStringLiteral("Current version from:") : QStringLiteral("Version courante du:"));
    Label3->setText(en ? QStringLiteral("Available update from:") : QStringLiteral("Version disponible:"));
    Label1->setText(en ? QStringLiteral("Filesize:") : QStringLiteral("Taille du fichier:"));
    B_SucheUpdates->setText(en ? QStringLiteral("&Search for update...")
                               : QStringLiteral("&Recherche d´une mise à jour..."));
    B_Download->setText(en ? QStringLiteral("Start &update...")
                           : QStringLiteral("&Début de la mise à jour..."));
    B_DownloadAbbruch->setText(en ? QStringLiteral("C&ancel") : QStringLiteral("&Annuler"));
    B_Beenden->setText(en ? QStringLiteral("&Close") : QStringLiteral("&Fermer"));
    cb_Auto->setText(en ? QStringLiteral("Au&tomatic notification")
                        : QStringLiteral("&Information automatique"));
}

// Requests one file from the server and returns its content, or empty bytes with a text in error.
// An empty file also gives empty bytes, so callers must judge by error and hand it in empty: it is
// not cleared here.
QByteArray TIUpdater::Fetch(const QString& name, bool progress, QString* error)
{
    // Percent encoding keeps special characters part of the file name: "a b.exe" is asked for as
    // "a%20b.exe", and a "#" does not start a fragment.
    QNetworkRequest request(ServerUrl.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name)))));
    // A transfer that stalls is ended with an error, so the wait below does not last forever.
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Only a transfer with progress is entered in m_transfer, and so only that one can be aborted
    // from outside.
    if (progress) {
        m_transfer = reply;
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            // The server may not state a length; total is then not positive and the size from the
            // listing is used. The maximum is at least 1 because a bar ranging from 0 to 0 shows a
            // busy animation. The bar takes int, so 3000000000 bytes are cut to 2147483647.
            ProgressBar->setMaximum(int(std::clamp<qint64>(total > 0 ? total : UpdateSize, 1, INT_MAX)));
            ProgressBar->setValue(int(std::clamp<qint64>(received, 0, INT_MAX)));
        });
    }
    // A reply that has already finished sends no second signal, and the loop would then never
    // quit.
    if (!reply->isFinished())
        loop.exec();
    m_transfer = nullptr;
    QByteArray body;
    if (reply->error() == QNetworkReply::NoError)
        body = reply->readAll();
    else if (error)
        *error = reply->errorString();
    const bool failed = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();
    // Callers recognise a failure by a text that is not empty, so an error without a description
    // still gets one.
    if (failed && error && error->isEmpty())
        *error = QStringLiteral("?");
    return body;
}

// Gets the listing and passes it to ParseListing. A failed transfer is reported here; false
// without any message means that the listing does not name the file.
bool TIUpdater::ReadListing()
{
    QString error;
    const QByteArray listing = Fetch(QStringLiteral("LISTING.TXT"), false, &error);
    if (!error.isEmpty()) {
        MessageBoxText(Lang3Q("Es kann keine Verbindung zum Server aufgebaut werden.",
                              "Can´t connect to the server.", "Can´t connect to the server.") +
                           QStringLiteral("\n") + error,
                       QStringLiteral("Update"), mbOK, mtError);
        return false;
    }
    return ParseListing(QString::fromUtf8(listing));
}

// Reads a line with the date as month-day-year in columns 0 to 7 and the size between column 24
// and the file name. A line starting "03-15-24" gives 15 March 2024. The first line containing the
// name, in upper or lower case, decides. UpdateDate and UpdateSize change only when that line
// could be read in full.
bool TIUpdater::ParseListing(const QString& listing)
{
    const QString wanted = UpdateFileName.toLower();
    if (wanted.isEmpty())
        return false;
    const QStringList lines = listing.split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        const qsizetype p = line.toLower().indexOf(wanted);  // 0-based start of the name
        if (p < 0)
            continue;
        bool okDay = false, okMonth = false, okYear = false, okSize = false;
        const int month = line.mid(0, 2).toInt(&okMonth);
        const int day = line.mid(3, 2).toInt(&okDay);
        const int year = 2000 + line.mid(6, 2).toInt(&okYear);
        // A name starting at column 24 or earlier leaves no room for a size; okSize then stays
        // false and the line is reported as unreadable.
        const qint64 size = p > 24 ? line.mid(24, p - 24).trimmed().toLongLong(&okSize) : 0;
        // Numbers that form no real date, such as month 13, give an invalid QDate, which the test
        // below turns away.
        const QDate date(year, month, day);
        if (!okDay || !okMonth || !okYear || !okSize || !date.isValid() || size < 0) {
            MessageBoxText(Lang3Q("Die Liste des Servers ist nicht lesbar: ",
                                  "The server's listing cannot be read: ",
                                  "La liste du serveur est illisible : ") +
                               line,
                           ErrorWord(), mbOK, mtError);
            return false;
        }
        UpdateDate = date;
        UpdateSize = size;
        return true;
    }
    return false;
}

bool TIUpdater::IsUpdateAvailable()
{
    // The listing must be read first, as that sets UpdateDate. An update of the same day as the
    // program does not count as newer.
    return ReadListing() && UpdateDate > ProgramDate;
}

void TIUpdater::SetStatus(const QColor& colour, const QString& text)
{
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::WindowText, colour);
    Panel1->setPalette(palette);
    L_Status->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    L_Status->setText(text);
}

// Both buttons are off during the search because Fetch keeps handling events, and another click
// would start a second request inside the first.
void TIUpdater::B_SucheUpdatesClick()
{
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    const bool found = ReadListing();
    if (found) {
        L_UpdateDatum->setText(ShortDate(UpdateDate));
        // Bytes to kB with rounding: 1536000 is shown as 1500 kB, and 500 as 0 kB.
        L_UpdateSize->setText(QString::number(qRound64(double(UpdateSize) / 1024.0)) +
                              QStringLiteral(" kB"));
    } else {
        L_UpdateDatum->setText(QStringLiteral("???"));
        L_UpdateSize->setText(QStringLiteral("???"));
    }
    // The download is offered for any update found, also for one that is not newer; only the
    // status line tells the two apart.
    B_Download->setEnabled(found);
    B_SucheUpdates->setEnabled(true);
    if (!found)
        return;
    if (UpdateDate > ProgramDate)
        SetStatus(QColor(255, 128, 128),
                  Lang3Q("Aktualisierung empfohlen!", "Update recommended!", "Mise à jour recommandé!"));
    else
        SetStatus(QColor(179, 255, 179),
                  Lang3Q("+++ aktuell +++", "+++ up-to-date +++", "+++ à jour +++"));
}

// Runs in a fixed order: load the file, load its checksum, compare, and only then write. True
// means that the file is stored and DownloadedFile names it; after every other outcome
// DownloadedFile is empty.
bool TIUpdater::B_DownloadClick()
{
    Cancelled = false;
    DownloadedFile.clear();
    // Events are still handled while the file loads, so the buttons that would start another
    // request or close the window are locked, and only cancelling is open.
    B_SucheUpdates->setEnabled(false);
    B_Download->setEnabled(false);
    B_Beenden->setEnabled(false);
    B_DownloadAbbruch->setEnabled(true);
    // Whatever ends the transfer, the window can be used again.
    const auto buttons = qScopeGuard([this] {
        // This runs on leaving the method, after the tests below have read Cancelled.
        Cancelled = false;
        B_SucheUpdates->setEnabled(true);
        B_Download->setEnabled(true);
        B_Beenden->setEnabled(true);
        B_DownloadAbbruch->setEnabled(false);
    });
    ProgressBar->setRange(0, int(std::clamp<qint64>(UpdateSize, 1, INT_MAX)));
    ProgressBar->setValue(0);

    const auto fail = [](const QString& text) {
        MessageBoxText(text, ErrorWord(), mbOK, mtError);
        return false;
    };
    QString error;
    const QByteArray data = Fetch(UpdateFileName, true, &error);
    // Tested before the error text, because an aborted transfer also ends with an error. The user
    // who cancelled would otherwise get a message about a failed download.
    if (Cancelled)
        return false;
    if (!error.isEmpty())
        return fail(Lang3Q("Das Update konnte nicht geladen werden.\n",
                           "The update could not be downloaded.\n",
                           "La mise à jour n'a pas pu être téléchargée.\n") +
                    error);
    // The checksum lies beside the update under the same name with ".sha256" added. The error text
    // is still empty here, since a failed download has already returned.
    const QByteArray checksumText = Fetch(UpdateFileName + QStringLiteral(".sha256"), false, &error);
    const QString expected = ChecksumFromText(checksumText);
    if (!error.isEmpty() || expected.isEmpty())
        return fail(Lang3Q("Zum Update gibt es keine lesbare Prüfsumme; es wird nicht gespeichert.",
                           "The update has no readable checksum; it is not saved.",
                           "La mise à jour n'a pas de somme de contrôle lisible ; elle n'est pas "
                           "enregistrée."));
    const QString actual =
        QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    if (actual != expected)
        return fail(Lang3Q("Die Prüfsumme des Updates stimmt nicht; die Datei ist beschädigt oder "
                           "verändert und wird nicht gespeichert.",
                           "The update's checksum does not match; the file is damaged or altered "
                           "and is not saved.",
                           "La somme de contrôle de la mise à jour ne correspond pas ; le fichier "
                           "est endommagé ou modifié et n'est pas enregistré."));

    // Only the last part of the name is used, so a name with folders, such as "a/b.exe", is stored
    // as "b.exe" directly in the download folder.
    const QString target = QDir(DownloadFolder).filePath(QFileInfo(UpdateFileName).fileName());
    QString writeError;
    if (!WriteWholeFile(target, data, &writeError))
        return fail(Lang3Q("Das Update konnte nicht gespeichert werden: ",
                           "The update could not be saved: ",
                           "La mise à jour n'a pas pu être enregistrée : ") +
                    QDir::toNativeSeparators(target) + u'\n' + writeError);
    // Set only once the file has been written, so a name here stands for a finished download.
    DownloadedFile = target;
    // Fills the bar even if the size in the listing differed from the bytes received.
    ProgressBar->setValue(ProgressBar->maximum());
    MessageBoxText(Lang3Q("Das Update wurde geprüft und gespeichert:\n",
                          "The update was verified and saved:\n",
                          "La mise à jour a été vérifiée et enregistrée :\n") +
                       QDir::toNativeSeparators(target) +
                       Lang3Q("\n\nBeenden Sie das Programm, bevor Sie es installieren.",
                              "\n\nClose the program before you install it.",
                              "\n\nQuittez le programme avant de l'installer."),
                   ErrorWord(), mbOK, mtInformation);
    return true;
}

// Cancelled tells B_DownloadClick that the error left by the abort was the user's wish. The abort
// finishes the reply, which ends the waiting loop in Fetch.
void TIUpdater::B_DownloadAbbruchClick()
{
    Cancelled = true;
    ProgressBar->setValue(0);
    if (m_transfer)
        m_transfer->abort();
}
