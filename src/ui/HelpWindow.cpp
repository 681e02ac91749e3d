#include "ui/HelpWindow.h"

#include "platform/Context.h"
#include "platform/DialogStack.h"
#include "platform/Help.h"
#include "platform/ScreenFit.h"
#include "widgets/WebView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

QPointer<THelpWindow> g_window;

// The browser of the help's pages. A page and the pictures and style sheets it names are read
// as the maker's page view reads a local page's (widgets/WebView.h), never opened by Qt under
// their names (a pipe beside a page would hold the window).
class THelpBrowser : public QTextBrowser {
public:
    explicit THelpBrowser(QWidget* parent)
        : QTextBrowser(parent)
        , m_document(new TPageDocument([this](const QUrl& name) { return source().resolved(name); }, this))
    {
        setDocument(m_document);
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override { return m_document->Answer(type, name); }
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override
    {
        m_document->Forget();
        QTextBrowser::doSetSource(name, type);
    }

private:
    TPageDocument* m_document;
};

} // namespace

THelpWindow::THelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Lang3Q("Tavrinol – Hilfe", "Tavrinol – Help", "Tavrinol – Aide"));
    resize(720, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* strip = new QHBoxLayout;
    auto button = [this, strip](const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        strip->addWidget(b);
        return b;
    };
    BackBtn = button(Lang3Q("Zurück", "Back", "Retour"), QStyle::SP_ArrowBack);
    ForwardBtn = button(Lang3Q("Vor", "Forward", "Suivant"), QStyle::SP_ArrowForward);
    ContentsBtn = button(Lang3Q("Inhalt", "Contents", "Sommaire"), QStyle::SP_DirHomeIcon);
    strip->addStretch(1);
    layout->addLayout(strip);
    Browser = new THelpBrowser(this);
    // Links are followed here; nothing goes to the network.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    layout->addWidget(Browser, 1);
    BackBtn->setEnabled(false);
    ForwardBtn->setEnabled(false);
    connect(BackBtn, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardBtn, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(ContentsBtn, &QToolButton::clicked, this, [this] {
        if (m_contents.isValid())
            Browser->setSource(m_contents);
    });
    connect(Browser, &QTextBrowser::backwardAvailable, BackBtn, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardBtn, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { LinkClicked(link); });
}

bool THelpWindow::ShowPage(const QUrl& page)
{
    const QFileInfo file(page.toLocalFile());
    if (!page.isLocalFile() || !file.isReadable())
        return false;
    m_contents = QUrl::fromLocalFile(file.absolutePath() + QStringLiteral("/index.html"));
    Browser->setSource(page);
    // Help asked for in a modal dialog belongs to that dialog: any other window the dialog
    // keeps out of reach (and mostly out of sight) until it closes.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = nullptr;
    // Shown first for a dialog, the page stands beside it (a window manager puts a dialog's
    // window over the dialog); so does a page left open from another dialog, which stands
    // where that one was and may cover this one's buttons. Asked for again in its dialog, the
    // page stays where the user has it.
    const bool place = modal && (!isVisible() || m_owner != modal);
    if (place && isVisible())
        PlaceBeside(*modal);
    if (m_owner != modal)
        SetOwner(modal);
    if (place && !isVisible())
        PlaceBeside(*modal);
    show();
    raise();
    activateWindow();
    return true;
}

void THelpWindow::SetOwner(QWidget* owner)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner;
    if (owner) {
        owner->installEventFilter(this);
        owner->winId();
    }
    // The owner is the window system's only: a widget parent would take the window down as it
    // changes and along when the dialog is deleted. A window of a dialog is of the dialog
    // kind, so that window managers keep it beside the dialog while the user works in that
    // (one of the normal kind drops below the dialog's main window at the first click).
    winId();
    const Qt::WindowFlags flags = owner ? Qt::Dialog : Qt::Window;
    // Window managers read the kind only as a window is shown: a shown window given an owner
    // is shown again where it stands. Left by its owner it stays as it is.
    const bool showAgain = owner && isVisible();
    const QRect place = geometry();
    if (showAgain)
        hide();
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    if (showAgain) {
        setGeometry(place);
        show();
    }
}

QRect HelpPlace(const QRect& area, const QRect& dialog, const QList<QRect>& buttons, QSize size)
{
    constexpr int kGap = 8;
    size = size.boundedTo(area.size());
    // The place in `room` nearest to the one right of the dialog, its top at the dialog's.
    const auto nearest = [&](const QRect& room) {
        const int x = std::clamp(dialog.right() + 1 + kGap, room.left(),
                                 std::max(room.left(), room.right() + 1 - size.width()));
        const int y = std::clamp(dialog.top(), room.top(),
                                 std::max(room.top(), room.bottom() + 1 - size.height()));
        return QRect(QPoint(x, y), size.boundedTo(room.size()));
    };
    const QRect beside[] = {
        QRect(QPoint(dialog.right() + 1 + kGap, dialog.top()), size),
        QRect(QPoint(dialog.left() - kGap - size.width(), dialog.top()), size),
        QRect(QPoint(dialog.left(), dialog.bottom() + 1 + kGap), size),
        QRect(QPoint(dialog.left(), dialog.top() - kGap - size.height()), size),
    };
    for (const QRect& place : beside) {
        // Moved along the dialog's side into the screen where that is all it takes.
        const QRect inside = place.translated(
            std::clamp(place.left(), area.left(), area.right() + 1 - size.width()) - place.left(),
            std::clamp(place.top(), area.top(), area.bottom() + 1 - size.height()) - place.top());
        if (!inside.intersects(dialog))
            return inside;
    }
    // Beside it still, made smaller, where a side leaves a window of use.
    const QSize least(400, 300);
    const QRect sides[] = {
        QRect(QPoint(dialog.right() + 1 + kGap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(dialog.left() - 1 - kGap, area.bottom())),
        QRect(QPoint(area.left(), dialog.bottom() + 1 + kGap), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), dialog.top() - 1 - kGap)),
    };
    for (const QRect& side : sides) {
        const QRect room = side & area;
        if (room.width() >= least.width() && room.height() >= least.height())
            return nearest(room);
    }
    QRect keep;
    for (const QRect& button : buttons)
        keep |= button;
    if (keep.isEmpty())
        return nearest(area);
    keep.adjust(-kGap, -kGap, kGap, kGap);
    // Over the dialog then, in the part of the screen beside its buttons that holds the window,
    // covering as little of the dialog as it can; where none does, in the largest, made to fit.
    const QRect rooms[] = {
        QRect(QPoint(keep.right() + 1, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(keep.left() - 1, area.bottom())),
        QRect(QPoint(area.left(), keep.bottom() + 1), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), keep.top() - 1)),
    };
    QRect best;
    qint64 bestCover = 0;
    QRect largest;
    const auto extent = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    for (const QRect& room : rooms) {
        const QRect r = room & area;
        if (r.isEmpty())
            continue;
        if (r.width() >= size.width() && r.height() >= size.height()) {
            const QRect place = nearest(r);
            const qint64 cover = extent(place & dialog);
            if (best.isNull() || cover < bestCover) {
                best = place;
                bestCover = cover;
            }
        }
        if (extent(r) > extent(largest))
            largest = r;
    }
    if (!best.isNull())
        return best;
    return largest.isEmpty() ? nearest(area) : nearest(largest);
}

void THelpWindow::PlaceBeside(const QWidget& dialog)
{
    // The window's frame is not known before it is first shown: the dialog's stands for it.
    const QRect frame = dialog.frameGeometry();
    const QMargins margins(dialog.geometry().left() - frame.left(),
                           dialog.geometry().top() - frame.top(),
                           frame.right() - dialog.geometry().right(),
                           frame.bottom() - dialog.geometry().bottom());
    // The dialogs it was opened from stay open beneath it: the page keeps clear of them too.
    QRect dialogs;
    QList<QRect> buttons;
    for (const QWidget* shown = &dialog; shown; shown = DialogBeneath(shown)) {
        dialogs |= shown->frameGeometry();
        for (const QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
            // The buttons that act: not the dialog's check and option boxes, nor tool buttons.
            if (!button->isVisible() || qobject_cast<const QCheckBox*>(button)
                || qobject_cast<const QRadioButton*>(button)
                || qobject_cast<const QToolButton*>(button))
                continue;
            buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        }
    }
    const QSize outer = frameGeometry().size().grownBy(frameGeometry() == geometry() ? margins
                                                                                      : QMargins());
    const QRect place = HelpPlace(AvailableScreenArea(), dialogs, buttons, outer);
    if (place.size() != outer)
        resize(place.size().shrunkBy(margins));
    move(place.topLeft());
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog closes (or goes away): the page stays open, where it is, as a window of its
    // own. Left a window of the hidden dialog, the window manager would put it below the main
    // window.
    if (watched == m_owner && event->type() == QEvent::Hide && !event->spontaneous())
        SetOwner(nullptr);
    return QWidget::eventFilter(watched, event);
}

void THelpWindow::LinkClicked(const QUrl& link)
{
    const QUrl target = Browser->source().resolved(link);
    // Pages and places in pages of the help; other addresses are not followed.
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile())
        Browser->setSource(target);
}

THelpWindow* HelpWindow()
{
    return g_window;
}

void InstallHelpWindow()
{
    SetHelpViewer([](const QUrl& page) {
        if (!g_window)
            g_window = new THelpWindow;
        return g_window->ShowPage(page);
    });
}
