#pragma once
// E-mail over SMTP (libcurl): the message text with its headers and attachments, and one
// blocking send. Headers carry no line breaks from the caller's texts, and texts beyond
// ASCII go into encoded words, so no caller's text can add a header.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>

struct TMailServer {
    QString Host;
    int Port = 25;
    QString User;      // no login when empty
    QString Password;
    int TimeoutMs = 30000;  // for connecting and for the whole exchange
};

struct TMail {
    QString SenderName;
    QString SenderAddress;
    QStringList Recipients;
    QString Subject;
    QStringList BodyLines;
    QStringList Attachments;  // paths of existing files
};

// A header text with every control character (line breaks included) taken out.
QString HeaderSafe(const QString& text);
// The text as it may stand in a header: ASCII as it is, anything else as UTF-8 encoded words.
QByteArray EncodeHeaderText(const QString& text);
// An attachment is read whole into the message: a larger file is refused.
constexpr qint64 kMaxAttachmentBytes = 64 * 1024 * 1024;

// The whole message: headers, the body as UTF-8 text and the attachments, MIME multipart when
// there are attachments. A missing attachment is left out; one that is larger than
// kMaxAttachmentBytes or cannot be read makes an empty result with *error naming the file.
QByteArray ComposeMail(const TMail& mail, const QDateTime& date, const QByteArray& boundary,
                       QString* error = nullptr);

// Sends the mail; empty on success, else what went wrong: its common cause in the user's
// language and, after a "\r", the SMTP library's own (English) words. A set cancel flag ends the
// exchange early.
QString SendMail(const TMailServer& server, const TMail& mail,
                 const std::atomic<bool>* cancel = nullptr);
