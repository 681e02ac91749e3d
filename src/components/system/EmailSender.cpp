/*
 * Sends an e-mail on each falling edge of "|SND" through a queue, so that a simulation step does
 * not wait for the server. Send copies settings and input texts into a TMailOrder and posts a job
 * that owns it; the job turns the order into a TMail with PrepareMail and hands it to SendMail.
 * The outcome is collected by Calculate in a later step, by way of TakeResult, which sets Failed
 * and LastError for the hint. Edges that find the queue full are counted in m_dropped. Message
 * boxes are limited by m_reported and m_dropped, so a failing server does not raise one per edge.
 */
#include "components/system/EmailSender.h"

#include "components/core/BlockSupport.h"
#include "components/signal/SignalSupport.h"
#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

// Blanks and control characters off both ends.
QString TrimControls(const QString& text)
{
    // The two indexes close in from both ends and stop when they meet, so a text of nothing but
    // blanks gives an empty string. Everything up to 0x20 counts, tabs and line ends included;
    // blanks inside the text stay.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

} // namespace

TMail PrepareMail(const TMailOrder& order)
{
    TMail mail;
    mail.SenderName = order.SenderName;
    mail.SenderAddress = order.SenderAddress;
    // Blank lines of the memo are skipped, so they do not become empty recipients.
    for (const QString& line : order.RecipientLines) {
        const QString r = TrimControls(line);
        if (!r.isEmpty())
            mail.Recipients << r;
    }
    // The address from the "$TO" input is added to the fixed recipients and does not replace them;
    // an empty input adds nothing.
    const QString extra = TrimControls(order.ExtraRecipient);
    if (!extra.isEmpty())
        mail.Recipients << extra;
    mail.Subject = order.Subject;
    mail.BodyLines = order.TextLines;
    // From the highest number down, so that "$P1" does not take the start of "$P10".
    for (QString& line : mail.BodyLines)
        for (qsizetype k = order.Parameters.size(); k >= 1; --k)
            line.replace(QStringLiteral("$P") + QString::number(k), order.Parameters[k - 1]);
    // The files are looked up when the job runs, not at the edge. A path that is no existing file
    // at that moment is left out and the mail goes without it.
    for (const QString& file : order.AttachmentLines) {
        const QString path = TrimControls(file);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            mail.Attachments << path;
    }
    return mail;
}

const TComponentDescription TBTEmailSenden::Description{
    .Name = "TBTEmailSenden", .Prefix = {"@mail"}, .HelpContext = 18567,
    .TypeName = {"@mail"}, .Inputs = {4, 4, 3 + kMaxParameters}, .Outputs = {0},
    .InputNames = "|SND $TO $SUB $P1", .Category = TPaletteCategory::AllgemeinPC};

TBTEmailSenden::TBTEmailSenden()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, true);
}

void TBTEmailSenden::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    SignalSupport::DrawCentredMark(*this, canvas, CenterX(), CenterY() - 24, 38,
                                   QStringLiteral("@mail"));
}

void TBTEmailSenden::NameInputs()
{
    // The base names the pins first, then the parameter pins get their running number: k = 0 gives
    // "$P1", matching the placeholder that PrepareMail replaces in the text.
    TGrundBT::NameInputs();
    for (int k = 0; k < ParameterCount(); ++k)
        Inputs[size_t(InFirstParameter + k)]->SetName(QStringLiteral("$P%1").arg(k + 1));
}

void TBTEmailSenden::WriteData(TWriter& writer)
{
    // The order of these writes is the file format and ReadData repeats it exactly. Each list is
    // preceded by its line count, and the recipients come last because older records end before
    // them.
    TGrundBT::WriteData(writer);
    writer.WriteString(Server.Host);
    writer.WriteInteger(Server.Port);
    writer.WriteString(Server.User);
    writer.WriteString(Server.Password);
    writer.WriteString(SenderAddress);
    for (const QStringList* lines : {&TextLines, &AttachmentLines, &RecipientLines}) {
        writer.WriteInteger(int32_t(lines->size()));
        for (const QString& line : *lines)
            writer.WriteString(line);
    }
}

void TBTEmailSenden::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    Server.Host = reader.ReadString();
    Server.Port = reader.ReadInteger();
    Server.User = reader.ReadString();
    Server.Password = reader.ReadString();
    SenderAddress = reader.ReadString();
    // Clears the list before reading, so loading into a used block does not append to its old
    // lines; a count of 0 leaves it empty.
    const auto readLines = [&reader](QStringList& lines) {
        lines.clear();
        const int32_t n = reader.ReadInteger();
        for (int32_t i = 0; i < n; ++i)
            lines << reader.ReadString();
    };
    readLines(TextLines);
    readLines(AttachmentLines);
    // A record from before this version holds no recipient list. Reading one anyway would consume
    // data that belongs to whatever follows in the stream.
    if (version >= FormatVersion::kMailRecipients)
        readLines(RecipientLines);
    else
        RecipientLines.clear();
}

int TBTEmailSenden::EditProperties()
{
    // The dialog works on copies, so that leaving it without OK changes nothing in the block.
    int32_t parameters = ParameterCount();
    QString host = Server.Host;
    QString user = Server.User;
    QString password = Server.Password;
    QString port = QString::number(Server.Port);
    QString sender = SenderAddress;
    QStringList recipients = RecipientLines;
    QStringList text = TextLines;
    QStringList attachments = AttachmentLines;
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        sheet.AddSpinProp(Translate(QStringLiteral("Eingänge")), parameters, 1, kMaxParameters,
                          64);
        sheet.AddCaptionProp(QStringLiteral("SMTP"));
        sheet.AddEditProp(QStringLiteral("Server"), host, 0, 220);
        sheet.AddEditProp(QStringLiteral("Login name"), user, 0, 220);
        sheet.AddEditProp(QStringLiteral("Password"), password, 0, 220);
        // Rows().back() is the row added just before, so this must stay directly behind the
        // password row; a row put in between would be masked instead.
        if (auto* row = dynamic_cast<TEditPropEditor*>(sheet.Rows().back()->Editor)) {
            row->Edit->setEchoMode(QLineEdit::Password);
            row->Edit->setStyleSheet(QStringLiteral("lineedit-password-character: 164"));
        }
        sheet.AddEditProp(QStringLiteral("Port"), port, 0, 64);
        sheet.AddEditProp(QStringLiteral("Email address"), sender, 0, 220);
        sheet.AddCaptionProp(QStringLiteral("Message"));
        sheet.AddMemoProp(Translate(QStringLiteral("Empfänger")), recipients, 220, 50);
        sheet.AddMemoProp(Translate(QStringLiteral("Text")), text, 220, 150);
        sheet.AddMemoProp(QStringLiteral("Attachments"), attachments, 220, 50);
    });
    if (result != mrOk)
        return result;
    // The pin count is touched only when it really changes; it includes the pins ahead of the
    // first parameter.
    if (parameters + InFirstParameter != InputCount)
        SetInputCount(parameters + InFirstParameter);
    Server.Host = host;
    Server.User = user;
    Server.Password = password;
    SenderAddress = sender;
    RecipientLines = recipients;
    TextLines = text;
    AttachmentLines = attachments;
    bool ok = false;
    // A port that is empty or not a whole number, such as "25a", leaves the old one in place. The
    // other settings have been taken by then and stay accepted.
    const int value = port.trimmed().toInt(&ok);
    if (ok)
        Server.Port = value;
    else
        MessageDlg(Lang3Q("\"%1\" ist keine ganze Zahl; der Port bleibt %2.",
                          "\"%1\" is not a whole number; the port stays %2.",
                          "\"%1\" n'est pas un nombre entier ; le port reste %2.")
                       .arg(port)
                       .arg(Server.Port),
                   mtError, mbOK);
    return result;
}

QString TBTEmailSenden::GetHint() const
{
    QString hint = TGrundBT::GetHint();
    // Failed is not cleared at the start of a run, so the last error stays in the hint until a
    // later mail goes through.
    if (Failed)
        hint += QLatin1Char('\r') + LastError;
    if (m_dropped > 0)
        hint += QLatin1Char('\r')
                + Lang3Q("%1 E-Mails nicht gesendet", "%1 e-mails not sent",
                         "%1 e-mails non envoyés")
                      .arg(m_dropped);
    return hint;
}

void TBTEmailSenden::Calculate()
{
    // Results are collected before the edge is looked at, and in steps without an edge too. A
    // failure is taken at once; success shows only as an idle queue after something was sent,
    // hence the test of m_sent.
    if (m_queue.HasFailure() || (m_sent && !m_queue.Busy()))
        TakeResult();
    const bool level = GetInputDigital(InSend);
    if (level == m_lastLevel)
        return;
    // The level is stored for both edges, but only the fall goes on to send. A sequence low, high,
    // high, low thus sends one mail, in the last step.
    m_lastLevel = level;
    if (level)
        return;
    if (m_queue.Full())
        DropEdge();
    else
        Send();
}

void TBTEmailSenden::DropEdge()
{
    // The old count is tested, so the first dropped edge shows the message and later ones only
    // raise the number in the hint.
    if (m_dropped++ > 0)
        return;
    MessageBoxAfterStep(
        Lang3Q("Der E-Mail-Server nimmt die E-Mails nicht so schnell an, wie \"|SND\" sie "
               "auslöst: Solange eine E-Mail wartet, wird jede weitere nicht gesendet.",
               "The e-mail server does not take the e-mails as fast as \"|SND\" triggers them: "
               "while one e-mail waits, every further one is not sent.",
               "Le serveur de messagerie n'accepte pas les e-mails aussi vite que \"|SND\" les "
               "déclenche : tant qu'un e-mail attend, aucun autre n'est envoyé."),
        QString(GetLabel()).replace(QLatin1Char('\r'), QLatin1Char(' ')), mtWarning);
}

void TBTEmailSenden::Send()
{
    // The order is a full copy made in the step, and the job does not capture this. Edits to the
    // block or new input values after the edge therefore cannot change a mail that is still
    // waiting.
    TMailOrder order;
    order.Server = Server;
    order.SenderName = GetLabel();
    order.SenderAddress = SenderAddress;
    order.RecipientLines = RecipientLines;
    order.ExtraRecipient = GetInputText(InTo);
    order.Subject = GetInputText(InSubject);
    order.TextLines = TextLines;
    for (int k = 0; k < ParameterCount(); ++k)
        order.Parameters << GetInputText(InFirstParameter + k);
    order.AttachmentLines = AttachmentLines;
    m_sent = true;
    if (!m_queue.Post([order = std::move(order)](const std::atomic<bool>& cancel) {
        return SendMail(order.Server, PrepareMail(order), &cancel);
    }))
        DropEdge(); // full after all: counted like every edge that sends nothing
}

void TBTEmailSenden::TakeResult()
{
    // No failure here means that the queue has run idle after a send, so an earlier error is
    // cleared.
    if (!m_queue.HasFailure()) {
        Failed = false;
        m_sent = false;
        return;
    }
    // Another mail may still be under way after this failure; m_sent then stays set so that its
    // success is noticed too and clears Failed.
    m_sent = m_queue.Busy();
    Failed = true;
    LastError = m_queue.TakeFailure();
    // Later failures of the same run still update LastError, but show no further message box until
    // SimReset clears the flag.
    if (m_reported)
        return;
    m_reported = true;
    MessageBoxAfterStep(Lang3Q("Die E-Mail wurde nicht gesendet:\r%1",
                           "The e-mail was not sent:\r%1", "L'e-mail n'a pas été envoyé :\r%1")
                        .arg(LastError),
                    QString(GetLabel()).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                    mtWarning);
}

void TBTEmailSenden::SimPrepare()
{
    TGrundBT::SimPrepare();
    // The count starts afresh here and not in SimEnd, so the hint still shows the mails dropped in
    // the last run after it has ended.
    m_dropped = 0;
}

void TBTEmailSenden::SimEnd()
{
    // Nothing is sent for a run that has ended but the mail already under way.
    m_dropped += m_queue.DropWaiting();
    TGrundBT::SimEnd();
}

void TBTEmailSenden::SimReset()
{
    // The level of "|SND" is kept from one run to the next; only the report starts afresh.
    m_reported = false;
}
