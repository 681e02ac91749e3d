#include "platform/SmtpMail.h"

#include "platform/Context.h"
#include "platform/FileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <curl/curl.h>

#include <mutex>

namespace {

bool IsAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7E)
            return false;
    return true;
}

// Base64 in lines of 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// An address as it may stand in a header: without blanks, angle brackets and control characters.
QByteArray AddressText(const QString& address)
{
    QString a = HeaderSafe(address).trimmed();
    a.remove(u'<');
    a.remove(u'>');
    a.remove(u' ');
    return a.toUtf8();
}

// A header parameter as a quoted string: '"' and '\\' escaped by a backslash; beyond ASCII
// encoded words, which hold neither.
QByteArray QuotedParameter(const QString& text)
{
    QByteArray value = EncodeHeaderText(text);
    value.replace('\\', "\\\\");
    value.replace('"', "\\\"");
    return '"' + value + '"';
}

struct TUpload {
    QByteArray data;
    qsizetype at = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<TUpload*>(user);
    const size_t n = std::min(size * count, size_t(upload->data.size() - upload->at));
    memcpy(buffer, upload->data.constData() + upload->at, n);
    upload->at += qsizetype(n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The common causes of a failed send in the user's language (the library's words are in
// English only); reply is the server's last reply code.
QString FailureCause(CURLcode code, long reply)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return Lang3Q("Der Name des E-Mail-Servers ist unbekannt: Schreibweise des Servers und "
                      "die Netzverbindung prüfen.",
                      "The e-mail server's name is not known: check how the server is written "
                      "and the network connection.",
                      "Le nom du serveur de messagerie est inconnu : vérifiez l'écriture du "
                      "serveur et la connexion réseau.");
    case CURLE_COULDNT_CONNECT:
        return Lang3Q("Der E-Mail-Server nimmt keine Verbindung an: Server und Port prüfen; "
                      "vielleicht läuft der Server nicht, oder eine Firewall sperrt den Port.",
                      "The e-mail server takes no connection: check the server and the port; "
                      "the server may not be running, or a firewall blocks the port.",
                      "Le serveur de messagerie n'accepte pas de connexion : vérifiez le serveur "
                      "et le port ; le serveur ne tourne peut-être pas, ou un pare-feu bloque le "
                      "port.");
    case CURLE_OPERATION_TIMEDOUT:
        return Lang3Q("Der E-Mail-Server antwortet nicht rechtzeitig: den Port prüfen (25, 587 "
                      "oder 465) und ob das Netz den Server erreicht.",
                      "The e-mail server does not answer in time: check the port (25, 587 or "
                      "465) and whether the network reaches the server.",
                      "Le serveur de messagerie ne répond pas à temps : vérifiez le port (25, 587 "
                      "ou 465) et si le réseau atteint le serveur.");
    case CURLE_LOGIN_DENIED:
        return Lang3Q("Der E-Mail-Server lehnt die Anmeldung ab: \"Login name\" und "
                      "\"Password\" prüfen.",
                      "The e-mail server refuses the login: check \"Login name\" and "
                      "\"Password\".",
                      "Le serveur de messagerie refuse l'authentification : vérifiez « Login "
                      "name » et « Password ».");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
        return Lang3Q("Die verschlüsselte Verbindung zum E-Mail-Server kam nicht zustande: den "
                      "Port prüfen (465 verschlüsselt, 25 und 587 mit STARTTLS oder ohne).",
                      "The encrypted connection to the e-mail server failed: check the port "
                      "(465 encrypted, 25 and 587 with STARTTLS or plain).",
                      "La connexion chiffrée au serveur de messagerie a échoué : vérifiez le port "
                      "(465 chiffré, 25 et 587 avec STARTTLS ou en clair).");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        if (reply >= 500)
            return Lang3Q("Der E-Mail-Server lehnt den Absender oder einen Empfänger ab: die "
                          "Adressen prüfen; mancher Server nimmt E-Mails nur nach einer Anmeldung "
                          "an.",
                          "The e-mail server refuses the sender or a recipient: check the "
                          "addresses; some servers take e-mails only after a login.",
                          "Le serveur de messagerie refuse l'expéditeur ou un destinataire : "
                          "vérifiez les adresses ; certains serveurs n'acceptent les e-mails "
                          "qu'après authentification.");
        return Lang3Q("Die Verbindung zum E-Mail-Server brach ab.",
                      "The connection to the e-mail server broke off.",
                      "La connexion au serveur de messagerie a été interrompue.");
    default:
        break;
    }
    return Lang3Q("Der Versand schlug fehl.", "Sending failed.", "L'envoi a échoué.");
}

} // namespace

QString HeaderSafe(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

QByteArray EncodeHeaderText(const QString& text)
{
    const QString safe = HeaderSafe(text);
    if (IsAscii(safe))
        return safe.toLatin1();
    // Encoded words of at most 75 characters; a character is never split between two.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < safe.size(); ++i) {
        const bool pair = safe[i].isHighSurrogate() && i + 1 < safe.size();
        const QByteArray bytes = safe.mid(i, pair ? 2 : 1).toUtf8();
        if (pair)
            ++i;
        // 45 bytes of UTF-8 give 60 characters of Base64, 72 with the frame.
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray ComposeMail(const TMail& mail, const QDateTime& date, const QByteArray& boundary,
                       QString* error)
{
    QByteArray head;
    const QByteArray name = EncodeHeaderText(mail.SenderName);
    head += "From: ";
    if (!name.isEmpty()) {
        QByteArray quoted = name;
        if (IsAscii(HeaderSafe(mail.SenderName))) {
            quoted.replace('\\', "");
            quoted.replace('"', "");
            quoted = '"' + quoted + '"';
        }
        head += quoted + ' ';
    }
    head += '<' + AddressText(mail.SenderAddress) + ">\r\n";
    QByteArrayList to;
    for (const QString& r : mail.Recipients)
        to << AddressText(r);
    head += "To: " + to.join(",\r\n ") + "\r\n";
    head += "Subject: " + EncodeHeaderText(mail.Subject) + "\r\n";
    head += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    head += "MIME-Version: 1.0\r\n";

    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n"
                                + Base64Lines(mail.BodyLines.join(QStringLiteral("\r\n")).toUtf8());
    QByteArrayList files;
    for (const QString& path : mail.Attachments) {
        if (!QFileInfo::exists(path))
            continue;
        QByteArray bytes;
        QString reason;
        if (!ReadWholeFile(path, kMaxAttachmentBytes, &bytes, &reason)) {
            if (error)
                *error = reason;
            return QByteArray();
        }
        files << "Content-Type: application/octet-stream\r\n"
                 "Content-Transfer-Encoding: base64\r\n"
                 "Content-Disposition: attachment; filename="
                     + QuotedParameter(QFileInfo(path).fileName()) + "\r\n\r\n"
                     + Base64Lines(bytes);
    }
    if (files.isEmpty())
        return head + textPart;
    QByteArray body = head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    body += "--" + boundary + "\r\n" + textPart;
    for (const QByteArray& part : files)
        body += "--" + boundary + "\r\n" + part;
    body += "--" + boundary + "--\r\n";
    return body;
}

QString SendMail(const TMailServer& server, const TMail& mail, const std::atomic<bool>* cancel)
{
    if (HeaderSafe(server.Host).trimmed().isEmpty())
        return Lang3Q("Kein E-Mail-Server eingestellt.", "No e-mail server is set.",
                      "Aucun serveur de messagerie n'est réglé.");
    if (mail.Recipients.isEmpty())
        return Lang3Q("Kein Empfänger: die Empfängerzeilen und \"$TO\" sind leer.",
                      "No recipient: the recipient lines and \"$TO\" are empty.",
                      "Aucun destinataire : les lignes des destinataires et « $TO » sont vides.");
    const QByteArray boundary =
        "=_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QString composeError;
    TUpload upload{ComposeMail(mail, QDateTime::currentDateTime(), boundary, &composeError)};
    if (!composeError.isEmpty())
        return composeError;
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl)
        return FailureCause(CURLE_OUT_OF_MEMORY, 0);
    const QByteArray scheme = server.Port == 465 ? "smtps://" : "smtp://";
    const QByteArray url = scheme + HeaderSafe(server.Host).trimmed().toUtf8() + ':'
                           + QByteArray::number(server.Port);
    const QByteArray from = '<' + AddressText(mail.SenderAddress) + '>';
    curl_slist* recipients = nullptr;
    QByteArrayList addresses;
    for (const QString& r : mail.Recipients)
        addresses << '<' + AddressText(r) + '>';
    for (const QByteArray& a : addresses)
        recipients = curl_slist_append(recipients, a.constData());
    const QByteArray user = server.User.toUtf8();
    const QByteArray password = server.Password.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS whenever the server offers it.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server.TimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(server.TimeoutMs));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(curl);
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return QString();
    return FailureCause(code, reply) + u'\r'
           + QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
}
