#include "frontpanel/elements/media/WebBrowser.h"

#include "frontpanel/PanelSurface.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "widgets/FittedText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>

TFP_Browser::TFP_Browser(QWidget* owner)
    : TFP_Element(owner)
{
    BackgroundFromPanel = true;
    HintergrundFarbe = FPState().DesignPanelColor;
    resize(200, 200);
    setMinimumSize(16, 16);
    Hint = QStringLiteral("Browser");
}

QString TFP_Browser::StartPageTitle()
{
    return Lang3Q("Browser", "Browser", "Navigateur");
}

QString TFP_Browser::StartPageURL()
{
    const QString title = StartPageTitle();
    const QString text = Lang3Q(
        "Dieser Browser hat noch keine Startadresse. Sie wird in den Eigenschaften des Elements "
        "eingetragen (im Bearbeitungsmodus Doppelklick auf das Element, Zeile \"URL\").",
        "This browser has no home address yet. Enter it in the element's properties (in edit "
        "mode double-click the element, row \"URL\").",
        "Ce navigateur n'a pas encore d'adresse de départ. Saisissez-la dans les propriétés de "
        "l'élément (en mode édition, double-cliquez sur l'élément, ligne \"URL\").");
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
                         QStringLiteral("</title></head><body style=\"font-family:sans-serif;margin:1em\"><h3>") +
                         title + QStringLiteral("</h3><p>") + text.toHtmlEscaped() +
                         QStringLiteral("</p></body></html>");
    return QStringLiteral("data:text/html;charset=utf-8,") + QString::fromLatin1(QUrl::toPercentEncoding(page));
}

QString TFP_Browser::HomeAddress() const
{
    return HomeURL.isEmpty() ? StartPageURL() : HomeURL;
}

TFP_Browser::~TFP_Browser() = default;

void TFP_Browser::AfterConstruction()
{
    RecreateControl();
}

bool TFP_Browser::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        RecreateControl();
    return TFP_Element::event(event);
}

void TFP_Browser::RememberTitle()
{
    if (m_control && !m_viewOutdated)
        m_title = m_control->LocationName();
}

void TFP_Browser::RecreateControl()
{
    RememberTitle();
    m_control.reset();
    m_viewOutdated = false;
    m_unavailable = false;
    QWidget* parent = parentWidget();
    if (!parent || parent == FPState().HiddenPanel)
        return;
    // An action on the panel's own pages (a click, a form) is not sent again by showing the
    // element anew: its page said whether it was carried out, and sent now it would be now.
    // The page it was made on is shown instead.
    CurrentURL = CurrentURL.isEmpty() ? HomeURL : AddressToAskAgain(CurrentURL);
    // The program's own start page needs no leave; an address the project names waits.
    if (!m_mayLoad && !CurrentURL.isEmpty()) {
        update();
        return;
    }
    // The view draws into a texture, which needs its window drawn through OpenGL.
    if (BrowserControlsAvailable())
        PrepareTextureSurface(*window());
    m_control.reset(CreateBrowserControl(this));
    if (!m_control) {
        m_unavailable = true;
        update();
        return;
    }
    const int f = FrameWidth();
    QWidget* view = m_control->Widget();
    view->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !ElementEnabled());
    view->show();
    m_control->SetSilent(true);
    m_control->Navigate(CurrentURL.isEmpty() ? HomeAddress() : CurrentURL);
}

void TFP_Browser::AllowLoading()
{
    if (m_mayLoad)
        return;
    m_mayLoad = true;
    if (!m_control)
        RecreateControl();
}

void TFP_Browser::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintDottedFrame(*this, canvas, true);
    // In edit mode the page takes the mouse, not the view.
    if (m_control)
        m_control->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, !ElementEnabled());
    QString text;
    if (m_unavailable)
        text = Lang3Q("Der Webbrowser ist nicht verfügbar.", "The web browser is not available.",
                      "Le navigateur web n'est pas disponible.");
    else if (!m_control && !m_mayLoad && !CurrentURL.isEmpty() && WaitingTextExposed(canvas.ClipRect()))
        text = WaitingText();
    if (!text.isEmpty()) {
        QPainter& painter = *canvas.Painter();
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawText(TextRect(), text, TextOption());
    }
}

namespace {

QString WaitingSentence()
{
    return Lang3Q("Die Seite wird geladen, wenn der Lauf startet.",
                  "The page is loaded when the run starts.",
                  "La page est chargée au démarrage de l'exécution.");
}

// The first `most` lines that text breaks into at `width` pixels, and where the last one ends.
QStringList WrappedLines(const QString& text, const QFont& font, const QTextOption& option, int width,
                         qsizetype most, qsizetype* end = nullptr)
{
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype at = 0;
    layout.beginLayout();
    while (lines.size() < most) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
        at = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (end)
        *end = at;
    return lines;
}

} // namespace

QRect TFP_Browser::TextRect() const
{
    const int f = FrameWidth() + 4;
    const int w = std::min(width() - 2 * f, kMostTextColumn);
    return QRect((width() - w) / 2, f, w, height() - 2 * f);
}

QTextOption TFP_Browser::TextOption()
{
    // A long address breaks anywhere, the sentence between words.
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

qsizetype TFP_Browser::SentenceLines() const
{
    const QRect r = TextRect();
    return WrappedLines(WaitingSentence(), font(), TextOption(), r.width(), r.height()).size();
}

qsizetype TFP_Browser::AddressRoom(qsizetype sentenceLines) const
{
    // The lines that leave room for the sentence and a blank line, at least one.
    const qsizetype fit = TextRect().height() / std::max(1, QFontMetrics(font()).height()) - sentenceLines - 1;
    return std::clamp<qsizetype>(fit, 1, kMostAddressLines);
}

bool TFP_Browser::WaitingTextExposed(const QRect& exposed) const
{
    const QRect r = TextRect();
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    // The text stands centred in its column and takes at most the address's lines, a blank
    // line and the sentence's.
    const qsizetype sentenceLines = SentenceLines();
    const int tall = int(std::min<qsizetype>(
        r.height(), (AddressRoom(sentenceLines) + 1 + sentenceLines + 1) * QFontMetrics(font()).height()));
    return exposed.intersects(QRect(r.left(), r.center().y() - tall / 2, r.width(), tall + 1));
}

QString TFP_Browser::WaitingText() const
{
    const QString sentence = WaitingSentence();
    const QRect r = TextRect();
    if (r.width() <= 0 || r.height() <= 0)
        return QString();
    // Of the address only as many characters are laid out as the lines it gets can show (none
    // narrower than a pixel), so that a paint does not grow with the address.
    const QFontMetrics fm(font());
    const QTextOption option = TextOption();
    const qsizetype room = AddressRoom(SentenceLines());
    const QString head = ShownHead(CurrentURL, room * (qsizetype(r.width()) + 1));
    qsizetype end = 0;
    QStringList lines = WrappedLines(head, font(), option, r.width(), room, &end);
    if (!lines.isEmpty() && end < head.size()) {
        // The address goes on below its last line: that line ends with "…".
        const qsizetype last = end - lines.last().size();
        lines.last() = FittedLine(QStringView(head).mid(last), fm, r.width());
    }
    return lines.join(u'\n') + QStringLiteral("\n\n") + sentence;
}

void TFP_Browser::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    writer.WriteString(HomeURL);
    writer.WriteString(CurrentURL);
}

void TFP_Browser::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int32_t w = reader.ReadInteger();
    const int32_t h = reader.ReadInteger();
    resize(std::clamp(w, 0, 32767), std::clamp(h, 0, 32767));
    HomeURL = reader.ReadString();
    CurrentURL = reader.ReadString();
    m_title.clear();
    m_viewOutdated = m_control != nullptr;
    m_mayLoad = Ctx().SimRunning;
    RecreateControl();
}

int TFP_Browser::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18088);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(QStringLiteral("HOME"));
    TShown<QString> home(HomeURL);
    sheet.AddEditProp(QStringLiteral("URL"), home.Value, 0, 200);
    const int result = dlg.Execute();
    // The user's word: the view shows the confirmed address at once (one that waited for the
    // run too), not the page it showed before, which may say that no home address is named.
    // A home left as it was leaves a view that may load where it is (the circuit may have
    // sent it elsewhere).
    if (result == 1 && (home.TakeInto(HomeURL) || !m_mayLoad)) {
        CurrentURL = HomeURL;
        m_title.clear();
        m_viewOutdated = true;  // the old page's title is not the new one's
        m_mayLoad = true;
        RecreateControl();
    }
    return result;
}

void TFP_Browser::WriteWebSnapshot(QStringList& lines)
{
    // The view exists only while the element's page is shown; the title it showed last stays.
    RememberTitle();
    const QString address = CurrentURL.isEmpty() ? HomeAddress() : CurrentURL;
    // The program's own start page lives inside the element, as a data address that a browser
    // does not open from a link: its title alone.
    if (address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        lines << (m_title.isEmpty() ? StartPageTitle() : m_title).toHtmlEscaped();
        return;
    }
    lines << QStringLiteral("<A HREF=\"") + address.toHtmlEscaped() + QStringLiteral("\">") +
                 (m_title.isEmpty() ? address : m_title).toHtmlEscaped() + QStringLiteral("</A>");
}
