#include "frontpanel/elements/media/WebBrowser.h"

#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/DottedFrame.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TFP_Browser::TFP_Browser(QWidget* owner)
    : TFP_Element(owner)
{
    BackgroundFromPanel = true;
    HintergrundFarbe = FPState().DesignPanelColor;
    resize(200, 200);
    setMinimumSize(16, 16);
    Hint = QStringLiteral("Browser");
    HomeURL = Ctx().CurrentLanguage == 0 ? QStringLiteral("https://tavrinol.example/")
                                         : QStringLiteral("https://tavrinol.example/en/");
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

void TFP_Browser::RecreateControl()
{
    m_control.reset();
    m_unavailable = false;
    QWidget* parent = parentWidget();
    if (!parent || parent == FPState().HiddenPanel)
        return;
    if (CurrentURL.isEmpty())
        CurrentURL = HomeURL;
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
    m_control->Navigate(CurrentURL);
}

void TFP_Browser::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintDottedFrame(*this, canvas, true);
    // In edit mode the page takes the mouse, not the view.
    if (m_control)
        m_control->Widget()->setAttribute(Qt::WA_TransparentForMouseEvents, !ElementEnabled());
    if (m_unavailable) {
        const int f = FrameWidth() + 4;
        QPainter& painter = *canvas.Painter();
        painter.setPen(Qt::black);
        painter.setFont(font());
        painter.drawText(QRect(f, f, width() - 2 * f, height() - 2 * f), Qt::AlignCenter | Qt::TextWordWrap,
                         Lang3Q("Der Webbrowser ist nicht verfügbar.", "The web browser is not available.",
                                "Le navigateur web n'est pas disponible."));
    }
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
    RecreateControl();
}

int TFP_Browser::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18088);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    sheet.AddCaptionProp(QStringLiteral("HOME"));
    sheet.AddEditProp(QStringLiteral("URL"), HomeURL, 0, 200);
    const int result = dlg.Execute();
    // Shown when the view is next made (page shown again, project read).
    if (result == 1)
        CurrentURL = HomeURL;
    return result;
}

void TFP_Browser::WriteWebSnapshot(QStringList& lines)
{
    const QString title = m_control ? m_control->LocationName() : QString();
    lines << QStringLiteral("<A HREF=\"") + CurrentURL.toHtmlEscaped() + QStringLiteral("\">") +
                 (title.isEmpty() ? CurrentURL : title).toHtmlEscaped() + QStringLiteral("</A>");
}
