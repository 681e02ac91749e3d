// The palette in the main window: categories from the menu, placing by a press on the palette
// through the real stream, the quick find, keys typed into the palette's edits, the edit
// commands on a small board, macro files and macro tabs.

#include "shell/mainwindow/MainWindowTestSupport.h"
#include "shell/palette/PaletteTestSupport.h"

#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/editing/BoardEditor.h"
#include "core/model/ClassRegistry.h"
#include "widgets/ImageListBox.h"
#include "frontpanel/Design.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/ShellLaunch.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/palette/Bibo.h"
#include "shell/palette/PaletteCategories.h"
#include "widgets/BrowseEdit.h"

#include <functional>
#include <map>

#include <QAction>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QBuffer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int kGatesGroup = 2;

class PaletteWindowTest : public MainWindowFixture {
protected:
    TForm1& Shown()
    {
        TForm1& f = Make();
        f.resize(900, 700);
        f.show();
        QApplication::processEvents();
        return f;
    }
    // Presses the left button on palette entry k.
    // A point on the palette's entry k.
    static QPoint EntryPoint(TForm1& f, size_t k)
    {
        return Control<TBibo>(f, "Bibo")->PaletteToDevice(QPoint(250, Control<TBibo>(f, "Bibo")->Rows[k] - 20));
    }
    void PressEntry(TForm1& f, size_t k)
    {
        const QPoint p = EntryPoint(f, k);
        SendMouse(Control<TBibo>(f, "Bibo"), QEvent::MouseButtonPress, Qt::LeftButton, p);
        SendMouse(Control<TBibo>(f, "Bibo"), QEvent::MouseButtonRelease, Qt::LeftButton, p);
    }
    // Drops what hangs at the mouse where it is.
    void Drop(TForm1& f)
    {
        TBoardEditor& e = f.EditorOf(f.CurrentBoard());
        const QPoint at = e.View.ViewCentre();
        e.Release(kLeftButton, 0, at.x(), at.y());
    }
    template <class T>
    static std::vector<T*> Of(TPlatine& board)
    {
        std::vector<T*> found;
        for (const auto& item : board.CircuitItems())
            if (auto* t = dynamic_cast<T*>(item.get()))
                found.push_back(t);
        return found;
    }
    static TIOBauteil* AddByName(TPlatine& board, const char* name, int x, int y)
    {
        std::unique_ptr<TBauteil> item = ClassRegistry().CreateBoardItem(QString::fromLatin1(name));
        auto* c = static_cast<TIOBauteil*>(item.release());
        c->X = x;
        c->Y = y;
        c->LayoutPins();
        return board.AddComponent(std::unique_ptr<TIOBauteil>(c));
    }
};

TEST_F(PaletteWindowTest, TheMenuLoadsACategoryAndTheButtonsStepThrough)
{
    TForm1& f = Shown();
    EXPECT_EQ(f.ShownPaletteRow(), DefaultPaletteRow);
    EXPECT_EQ(Control<QToolButton>(f, "BiboButton")->text(), QStringLiteral("Anzeigen"));

    QMenu* logic = f.ActionByName(QStringLiteral("Frontplattenelemente1"))->menu();
    ASSERT_NE(logic, nullptr);
    QAction* gates = nullptr;
    for (QAction* a : logic->actions())
        if (a->data().toInt() == kGatesGroup && !a->isSeparator())
            gates = a;
    ASSERT_NE(gates, nullptr);
    EXPECT_EQ(gates->text(), QStringLiteral("Gatter"));
    gates->trigger();
    EXPECT_EQ(f.ShownPaletteRow(), kGatesGroup);
    EXPECT_EQ(Control<QToolButton>(f, "BiboButton")->text(), QStringLiteral("Gatter"));
    EXPECT_FALSE(Control<TBibo>(f, "Bibo")->Entries.empty());
    // The button shows the picture of the category's group, as the group's menu item does.
    auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    const QImage logicPicture = picture(f.ActionByName(QStringLiteral("Frontplattenelemente1"))->icon());
    EXPECT_FALSE(logicPicture.isNull());
    EXPECT_EQ(picture(Control<QToolButton>(f, "BiboButton")->icon()), logicPicture);
    EXPECT_NE(picture(f.ActionByName(QStringLiteral("Frontplattenelemente2"))->icon()), logicPicture);
    Give(f, "Makros1");
    EXPECT_EQ(picture(Control<QToolButton>(f, "BiboButton")->icon()), picture(f.ActionByName(QStringLiteral("Makros1"))->icon()));
    f.LoadPaletteCategory(kGatesGroup);

    Control<QToolButton>(f, "sb_BiboPlus")->click();
    EXPECT_EQ(f.ShownPaletteRow(), NextPaletteRow(kGatesGroup, f.PaletteMenuShown()));
    Control<QToolButton>(f, "sb_BiboMinus")->click();
    EXPECT_EQ(f.ShownPaletteRow(), kGatesGroup);

    // The wheel with the middle button held steps too, from the last category to the first.
    auto wheel = [&f](int delta, Qt::MouseButtons buttons) {
        QWidget* viewport = Control<QScrollArea>(f, "SB_Bibliothek")->viewport();
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, delta), buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    const int last = f.PaletteMenuShown().back().back();  // last item of the menu
    f.LoadPaletteCategory(last);
    wheel(-120, Qt::MiddleButton);
    EXPECT_EQ(f.ShownPaletteRow(), DefaultPaletteRow);
    wheel(120, Qt::MiddleButton);
    EXPECT_EQ(f.ShownPaletteRow(), last);
    wheel(-120, Qt::NoButton);  // without the middle button the palette only scrolls
    EXPECT_EQ(f.ShownPaletteRow(), last);

    // "Ram && Rom" shows one "&" on the button (a single one would be an access key).
    f.LoadPaletteCategory(9);
    EXPECT_EQ(Control<QToolButton>(f, "BiboButton")->text(), QStringLiteral("Ram && Rom"));
    EXPECT_EQ(Control<QToolButton>(f, "BiboButton")->toolTip(), QStringLiteral("Ram & Rom"));

    // Every category's caption shows whole on the button, in a smaller font or on two lines
    // where needed.
    for (uint8_t language : {0, 1, 2}) {
        Ctx().CurrentLanguage = language;
        for (int row = 0; row < PaletteCategoryCount; ++row) {
            f.LoadPaletteCategory(row);
            const QString shown = QString(Control<QToolButton>(f, "BiboButton")->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            EXPECT_EQ(QString(shown).replace(u'\n', u' '), Control<QToolButton>(f, "BiboButton")->toolTip());
            for (const QString& line : shown.split(u'\n'))
                EXPECT_LE(QFontMetrics(Control<QToolButton>(f, "BiboButton")->font()).horizontalAdvance(line),
                          Control<QToolButton>(f, "BiboButton")->width() - Control<QToolButton>(f, "BiboButton")->iconSize().width() - 34)
                    << shown.toStdString();
        }
    }
    Ctx().CurrentLanguage = 0;

    // Text only follows its button.
    f.LoadPaletteCategory(kGatesGroup);
    Control<QToolButton>(f, "cb_NurText")->click();
    EXPECT_TRUE(Control<TBibo>(f, "Bibo")->TextOnly);
    EXPECT_EQ(Control<TBibo>(f, "Bibo")->Rows.front(), 99);
}

TEST_F(PaletteWindowTest, APaletteEntryIsPlacedThroughItsStreamWithTheNextFreeNumber)
{
    TForm1& f = Shown();
    f.LoadPaletteCategory(kGatesGroup);
    TIOBauteil* entry = Control<TBibo>(f, "Bibo")->Entries[1].get();
    const QString className = QString::fromLatin1(entry->ClassName());

    for (int round = 1; round <= 2; ++round) {
        PressEntry(f, 1);
        TBoardEditor& e = f.EditorOf(f.MainBoard());
        ASSERT_EQ(e.Mode, kModePlacing);
        Drop(f);
        EXPECT_EQ(e.Mode, kModeSelect);
    }
    std::vector<TIOBauteil*> placed;
    for (const auto& item : f.MainBoard()->CircuitItems())
        if (QString::fromLatin1(item->ClassName()) == className)
            placed.push_back(static_cast<TIOBauteil*>(item.get()));
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->Number, 1);
    EXPECT_EQ(placed[1]->Number, 2);
    EXPECT_EQ(placed[1]->InputCount, entry->InputCount);
    EXPECT_EQ(placed[1]->OutputCount, entry->OutputCount);
    // The library entry stays where the palette put it.
    EXPECT_EQ(Control<TBibo>(f, "Bibo")->Entries[1].get(), entry);
}

TEST_F(PaletteWindowTest, AClickOnThePaletteAndOneOnTheBoardPlaceTheComponentThere)
{
    TForm1& f = Shown();
    f.LoadPaletteCategory(kGatesGroup);
    TBibo* palette = Control<TBibo>(f, "Bibo");
    QWidget* board = Control<TBoardView>(f, "PlatineScrollbox")->viewport();
    TBoardEditor& e = f.EditorOf(f.MainBoard());
    const QPoint onEntry = palette->PaletteToDevice(QPoint(250, palette->Rows[1] - 20));
    const QPoint centre = e.View.ViewCentre() - QPoint(e.View.ViewOffsetX, e.View.ViewOffsetY);
    TScopedDialogResponder dialogs;

    // The press hands the mouse to the board and puts it at the board's centre, so the
    // release of that click arrives at the board, over the palette or at the centre: neither
    // drops the component. A drag over the board drops it where the button is let go.
    struct Case {
        const char* what;
        QPoint target;
        bool drag;
        bool releaseOverPalette;
    } const cases[] = {
        {"click, release over the palette", QPoint(200, 150), false, true},
        {"click, release at the centre", QPoint(420, 330), false, false},
        {"drag and drop", QPoint(260, 380), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMouse(palette, QEvent::MouseButtonPress, Qt::LeftButton, onEntry);
        if (c.drag) {
            for (const QPoint at : {centre + QPoint(3, 2), c.target})
                SendMouse(board, QEvent::MouseMove, Qt::LeftButton, at);
            SendMouse(board, QEvent::MouseButtonRelease, Qt::LeftButton, c.target);
        } else {
            SendMouse(board, QEvent::MouseButtonRelease, Qt::LeftButton,
                      c.releaseOverPalette ? board->mapFromGlobal(palette->mapToGlobal(onEntry)) : centre);
            ASSERT_EQ(e.Mode, kModePlacing);
            SendMouse(board, QEvent::MouseMove, Qt::NoButton, c.target);
            SendMouse(board, QEvent::MouseButtonPress, Qt::LeftButton, c.target);
            SendMouse(board, QEvent::MouseButtonRelease, Qt::LeftButton, c.target);
        }
        EXPECT_EQ(e.Mode, kModeSelect);

        const TRect b = Of<TIOBauteil>(*f.MainBoard()).back()->GetBounds();
        const QPoint placed = e.View.BoardToDevice(
            QPoint(b.Left + (b.Right - b.Left) / 2, b.Top + (b.Bottom - b.Top) / 2));
        const int grid = e.View.BoardToDevice(QPoint(20, 0)).x() - e.View.BoardToDevice(QPoint()).x();
        EXPECT_LE((placed - c.target).manhattanLength(), 2 * grid + 2) << placed.x() << "," << placed.y();
    }
    EXPECT_EQ(Of<TIOBauteil>(*f.MainBoard()).size(), 3u);
    EXPECT_EQ(dialogs.Count(), 0) << "a gate has no settings to open at its drop";
}

// A hardware component dropped from the palette opens its settings at once, although its pin
// segments come after it on the board.
TEST_F(PaletteWindowTest, AHardwareComponentDroppedFromThePaletteOpensItsSettings)
{
    TForm1& f = Shown();
    TBibo* palette = Control<TBibo>(f, "Bibo");
    size_t k = 0;
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        f.LoadPaletteCategory(row);
        for (k = 0; k < palette->Entries.size() && !palette->Entries[k]->IsHardware(); ++k) {}
        if (k < palette->Entries.size())
            break;
    }
    ASSERT_LT(k, palette->Entries.size());
    TScopedDialogResponder dialogs;
    PressEntry(f, k);
    Drop(f);
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModeSelect);
    EXPECT_EQ(dialogs.Count(), 1);
    ASSERT_FALSE(f.MainBoard()->CircuitItems().empty());
    EXPECT_FALSE(f.MainBoard()->CircuitItems().back()->IsHardware()) << "the case the drop must not miss";

    // Pressed while another entry hangs at the mouse, it is placed in that one's stead and
    // opens its settings as well.
    size_t other = 0;
    while (other < palette->Entries.size() && palette->Entries[other]->IsHardware())
        ++other;
    ASSERT_LT(other, palette->Entries.size());
    PressEntry(f, other);
    PressEntry(f, k);
    Drop(f);
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModeSelect);
    EXPECT_EQ(dialogs.Count(), 2);
}

TEST_F(PaletteWindowTest, QuickFindPlacesTheComponentAndLeavesTheClipboard)
{
    TForm1& f = Shown();
    AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    f.MainBoard()->SelectAll(true);
    Give(f, "Kopieren1");
    const QByteArray clipboard = f.ClipboardStream()->data();
    ASSERT_FALSE(clipboard.isEmpty());
    f.MainBoard()->SelectAll(false);

    Control<QToolButton>(f, "SearchBtn")->click();
    EXPECT_TRUE(Control<QWidget>(f, "SearchPanel")->isVisible());
    EXPECT_GT(Control<TWLXImageListBox>(f, "SearchResultListbox")->count(), 20);
    QStringList seen;
    for (int i = 0; i < Control<TWLXImageListBox>(f, "SearchResultListbox")->count(); ++i)
        seen << Control<TWLXImageListBox>(f, "SearchResultListbox")->item(i)->text();
    EXPECT_EQ(seen.removeDuplicates(), 0);

    // Long names break onto a second line in the narrow list instead of being cut.
    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("zähler"));
    QApplication::processEvents();
    const int room = Control<TWLXImageListBox>(f, "SearchResultListbox")->viewport()->width();
    const int line = Control<TWLXImageListBox>(f, "SearchResultListbox")->fontMetrics().height();
    int wide = 0;
    for (int i = 0; i < Control<TWLXImageListBox>(f, "SearchResultListbox")->count(); ++i) {
        QListWidgetItem* item = Control<TWLXImageListBox>(f, "SearchResultListbox")->item(i);
        const QRect r = Control<TWLXImageListBox>(f, "SearchResultListbox")->visualItemRect(item);
        EXPECT_LE(r.width(), room) << item->text().toStdString();
        if (Control<TWLXImageListBox>(f, "SearchResultListbox")->fontMetrics().horizontalAdvance(item->text()) > room) {
            ++wide;
            EXPECT_GE(r.height(), 2 * line) << item->text().toStdString();
        }
    }
    EXPECT_GT(wide, 0) << "the list holds a name wider than itself";

    // A name the help uses finds the block under its type name.
    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("Oszilloskop"));
    ASSERT_EQ(Control<TWLXImageListBox>(f, "SearchResultListbox")->count(), 1);
    EXPECT_EQ(Control<TWLXImageListBox>(f, "SearchResultListbox")->item(0)->text(),
              QStringLiteral("2-Kanal-Scope"));

    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("nan"));
    ASSERT_GE(Control<TWLXImageListBox>(f, "SearchResultListbox")->count(), 1);
    QListWidgetItem* nand = Control<TWLXImageListBox>(f, "SearchResultListbox")->findItems(QStringLiteral("NAND"), Qt::MatchExactly).value(0);
    ASSERT_NE(nand, nullptr);
    Control<TWLXImageListBox>(f, "SearchResultListbox")->setCurrentItem(nand);
    // On a scrolled view the component comes into sight, in the middle of the view.
    Control<TBoardView>(f, "PlatineScrollbox")->horizontalScrollBar()->setValue(600);
    Control<TBoardView>(f, "PlatineScrollbox")->verticalScrollBar()->setValue(400);
    const TBoardViewState& view = f.EditorOf(f.MainBoard()).View;
    ASSERT_EQ(QPoint(view.ViewOffsetX, view.ViewOffsetY), QPoint(600, 400));
    Give(f, "SearchAdd");
    ASSERT_EQ(Of<TIOBauteil>(*f.MainBoard()).size(), 2u);
    EXPECT_EQ(QString::fromLatin1(Of<TIOBauteil>(*f.MainBoard()).back()->ClassName()),
              QStringLiteral("TBTNand"));
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModePlacing);
    EXPECT_EQ(f.ClipboardStream()->data(), clipboard);
    Drop(f);
    const TRect placed = f.MainBoard()->GetItemsBounds(true);
    const QRect inView(view.ScreenToBoard(QPoint(view.ViewOffsetX, view.ViewOffsetY)),
                     view.ScreenToBoard(QPoint(view.ViewOffsetX + view.ViewWidth,
                                               view.ViewOffsetY + view.ViewHeight)));
    EXPECT_TRUE(inView.contains(QRect(QPoint(placed.Left, placed.Top), QPoint(placed.Right, placed.Bottom))))
        << placed.Left << "," << placed.Top << " not in " << inView.left() << "," << inView.top();
    const QPoint middle(placed.Left + placed.Width() / 2, placed.Top + placed.Height() / 2);
    EXPECT_LT((middle - inView.center()).manhattanLength(), 300);

    // A hardware entry brings its device along, not a bare hardware box.
    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("opc read"));
    ASSERT_EQ(Control<TWLXImageListBox>(f, "SearchResultListbox")->count(), 1);
    Control<TWLXImageListBox>(f, "SearchResultListbox")->setCurrentRow(0);
    Give(f, "SearchAdd");
    ASSERT_EQ(Of<TIOBauteil>(*f.MainBoard()).size(), 3u);
    auto* hardware = dynamic_cast<TBTHardware*>(Of<TIOBauteil>(*f.MainBoard()).back());
    ASSERT_TRUE(hardware && hardware->Interface);
    EXPECT_EQ(QString::fromLatin1(hardware->Interface->ClassName()),
              QStringLiteral("TOPC_DA2_ReadClient"));

    // A new project ends a placing that was never put down: the next hit is placed.
    f.Projects()->NewProject();
    EXPECT_NE(f.EditorOf(f.MainBoard()).Mode, kModePlacing);
    Give(f, "SearchAdd");
    EXPECT_EQ(Of<TIOBauteil>(*f.MainBoard()).size(), 1u);
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModePlacing);
    Drop(f);
}

// A palette entry clicked once hangs at the mouse until it is put down. The quick find's "Zum
// Projekt hinzufügen", or a paste, then places the component chosen there, not the one that
// hangs, also after Esc; what hung goes.
TEST_F(PaletteWindowTest, QuickFindPlacesTheChosenComponentNotTheOneHangingAtTheMouse)
{
    TForm1& f = Shown();
    TPlatine& board = *f.MainBoard();
    TBoardEditor& e = f.EditorOf(&board);
    // A NAND gate copied: the one a paste places.
    board.SelectAll(false);
    board.SelectObject(AddByName(board, "TBTNand", 1000, 1000), true);
    Give(f, "Kopieren1");
    board.SelectAll(false);
    f.LoadPaletteCategory(kGatesGroup);
    TBibo* palette = Control<TBibo>(f, "Bibo");
    size_t k = 0;
    while (k < palette->Entries.size() && QString::fromLatin1(palette->Entries[k]->ClassName()) == u"TBTNand")
        ++k;
    ASSERT_LT(k, palette->Entries.size());
    Control<QToolButton>(f, "SearchBtn")->click();
    auto* hits = Control<TWLXImageListBox>(f, "SearchResultListbox");
    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("nan"));
    hits->setCurrentItem(hits->findItems(QStringLiteral("NAND"), Qt::MatchExactly).value(0));
    ASSERT_NE(hits->currentItem(), nullptr);
    const std::pair<const char*, bool> ways[] = {
        {"SearchAdd", false}, {"SearchAdd", true}, {"Einfgen1", false}, {"Einfgen1", true}};
    for (const auto& [choice, escape] : ways) {
        SCOPED_TRACE(escape ? "after Esc" : "at once");
        SCOPED_TRACE(choice);
        const size_t before = Of<TIOBauteil>(board).size();
        PressEntry(f, k);
        ASSERT_EQ(e.Mode, kModePlacing);
        if (escape) {
            QWidget* view = Control<TBoardView>(f, "PlatineScrollbox")->viewport();
            f.activateWindow();
            QTest::keyClick(view, Qt::Key_Escape);
        }
        Give(f, choice);
        EXPECT_EQ(e.Mode, kModePlacing);
        const std::vector<TIOBauteil*> placed = Of<TIOBauteil>(board);
        ASSERT_EQ(placed.size(), before + 1);
        EXPECT_EQ(QString::fromLatin1(placed.back()->ClassName()), QStringLiteral("TBTNand"));
        EXPECT_TRUE(placed.back()->Selected);
        Drop(f);
    }
}

// Each quick-find hit is put at a free place near the middle of the view: two hits lie apart,
// and neither on the wires that cross in the middle, so no pin joins a wire's net.
TEST_F(PaletteWindowTest, QuickFindPutsEachHitAtAFreePlaceNearTheMiddle)
{
    TForm1& f = Shown();
    TPlatine& board = *f.MainBoard();
    const TBoardViewState& view = f.EditorOf(&board).View;
    const QPoint middle = board.SnapToGrid(view.ScreenToBoard(view.ViewCentre()));
    board.AddWire(middle - QPoint(2000, 0), middle + QPoint(2000, 0));
    board.AddWire(middle - QPoint(0, 1000), middle + QPoint(0, 1000));
    Control<QToolButton>(f, "SearchBtn")->click();
    auto* hits = Control<TWLXImageListBox>(f, "SearchResultListbox");
    Control<QLineEdit>(f, "SearchEdit")->setText(QStringLiteral("nan"));
    hits->setCurrentItem(hits->findItems(QStringLiteral("NAND"), Qt::MatchExactly).value(0));
    ASSERT_NE(hits->currentItem(), nullptr);
    for (int k = 0; k < 2; ++k) {
        Give(f, "SearchAdd");
        Drop(f);
    }
    const std::vector<TIOBauteil*> placed = Of<TIOBauteil>(board);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_FALSE(placed[0]->GetBounds().Intersects(placed[1]->GetBounds())) << "on top of each other";
    const QRect inView(view.ScreenToBoard(QPoint(view.ViewOffsetX, view.ViewOffsetY)),
                       view.ScreenToBoard(QPoint(view.ViewOffsetX + view.ViewWidth,
                                                 view.ViewOffsetY + view.ViewHeight)));
    for (TIOBauteil* c : placed) {
        const TRect b = c->GetBounds();
        for (TSegment* s : Of<TSegment>(board)) {
            if (s->Owner == c) {
                EXPECT_EQ(board.WireAt(QPoint(s->X1, s->Y1)), nullptr) << "a pin on a wire";
            } else if (!s->Owner) {
                EXPECT_FALSE(b.Intersects(s->GetBounds().Normalized())) << "over a wire";
            }
        }
        const QPoint centre(b.Left + b.Width() / 2, b.Top + b.Height() / 2);
        EXPECT_LT((centre - middle).manhattanLength(), 800) << "far from the middle";
        EXPECT_TRUE(inView.contains(centre));
    }
}

// Every name the quick find lists places what its palette entry places: the entry's data, and a
// hardware component asks for its settings when it is put down.
TEST_F(PaletteWindowTest, EveryQuickFindHitPlacesWhatItsPaletteEntryPlaces)
{
    TForm1& f = Shown();
    TPlatine& board = *f.MainBoard();
    TScopedDialogResponder settings;
    // Puts down what place() hangs at the mouse, on the emptied board: the component's stream,
    // and whether it asked for its settings.
    auto placed = [&](const std::function<void()>& place) {
        board.SelectAll(true);
        board.DeleteSelection();
        const int asked = settings.Count();
        place();
        Drop(f);
        const std::vector<TIOBauteil*> components = Of<TIOBauteil>(board);
        const QByteArray stream =
            components.size() == 1 ? TBibo::DragStream(*components.front()) : QByteArray();
        return std::make_pair(stream, settings.Count() - asked);
    };
    std::map<QString, std::pair<QByteArray, int>> palette;
    TBibo* bibo = Control<TBibo>(f, "Bibo");
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        f.LoadPaletteCategory(row);
        for (size_t k = 0; k < bibo->Entries.size(); ++k) {
            const QString name = TBibo::OneLineCaption(*bibo->Entries[k]);
            if (!palette.count(name))
                palette[name] = placed([&] { PressEntry(f, k); });
        }
    }

    Control<QToolButton>(f, "SearchBtn")->click();
    auto* hits = Control<TWLXImageListBox>(f, "SearchResultListbox");
    ASSERT_EQ(size_t(hits->count()), palette.size());
    int hardware = 0;
    for (int i = 0; i < hits->count(); ++i) {
        const QString name = hits->item(i)->text();
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(palette.count(name), 1u);
        const auto found = placed([&] {
            hits->setCurrentRow(i);
            Give(f, "SearchAdd");
        });
        EXPECT_FALSE(found.first.isEmpty()) << "the hit places nothing";
        EXPECT_TRUE(found.first == palette[name].first) << "the data differ";
        EXPECT_EQ(found.second, palette[name].second) << "settings asked for on putting it down";
        hardware += palette[name].second;
    }
    EXPECT_GT(hardware, 100) << "the hardware entries ask for their settings";
}

TEST_F(PaletteWindowTest, KeysTypedIntoThePaletteEditsStayThere)
{
    TForm1& f = Shown();
    // An edit that takes the shortcut-override event keeps the key from the window's
    // shortcuts (Delete, Ctrl+X, Ctrl+D ... of the board); other keys stay shortcuts.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool kept;
    } const cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, true},  {Qt::Key_X, Qt::ControlModifier, true},
        {Qt::Key_C, Qt::ControlModifier, true},  {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_A, Qt::ControlModifier, true},  {Qt::Key_D, Qt::ControlModifier, true},
        {Qt::Key_F9, Qt::NoModifier, false},     {Qt::Key_G, Qt::ControlModifier, false},
    };
    for (QWidget* edit : std::initializer_list<QWidget*>{Control<QLineEdit>(f, "SearchEdit"), Control<TWLXBrowseEdit>(f, "MakroPathEdit")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            QKeyEvent event(QEvent::ShortcutOverride, c.key, c.modifiers);
            event.ignore();
            QApplication::sendEvent(edit, &event);
            EXPECT_EQ(event.isAccepted(), c.kept);
        }
    }
}

TEST_F(PaletteWindowTest, EditCommandsOnASmallBoard)
{
    TForm1& f = Shown();
    struct Case {
        const char* action;
        int componentsAfter;   // of the two on the board, one selected
        bool placing;          // something hangs at the mouse afterwards
        bool clipboardFilled;
    } const cases[] = {
        {"Ausschneiden1", 1, false, true},
        {"Kopieren1", 2, false, true},
        {"Duplizieren1", 3, true, true},
        {"Lschen1", 1, false, false},
        {"Allesauswhlen1", 2, false, false},
        {"Nachvornesetzen1", 2, false, false},
        {"Nachhintensetzen1", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        f.Projects()->NewProject();
        f.ClipboardStream()->buffer().clear();
        f.ClipboardStream()->seek(0);
        TIOBauteil* a = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
        AddByName(*f.MainBoard(), "TBTOr", 2000, 1000);
        f.MainBoard()->SelectObject(a, true);
        f.UpdateMenuStates();
        QAction* action = f.ActionByName(QString::fromLatin1(c.action));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        if (f.EditorOf(f.MainBoard()).Mode == kModePlacing)
            Drop(f);
        else
            EXPECT_FALSE(c.placing);
        EXPECT_EQ(int(Of<TIOBauteil>(*f.MainBoard()).size()), c.componentsAfter);
        EXPECT_EQ(!f.ClipboardStream()->data().isEmpty(), c.clipboardFilled);
    }
    // To front and to back move the selected item in the paint order.
    f.Projects()->NewProject();
    TIOBauteil* first = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    TIOBauteil* second = AddByName(*f.MainBoard(), "TBTOr", 2000, 1000);
    f.MainBoard()->SelectObject(first, true);
    f.UpdateTools();
    f.ActionByName(QStringLiteral("Nachvornesetzen1"))->trigger();
    EXPECT_GT(f.MainBoard()->IndexOfItem(first), f.MainBoard()->IndexOfItem(second));
    f.ActionByName(QStringLiteral("Nachhintensetzen1"))->trigger();
    EXPECT_LT(f.MainBoard()->IndexOfItem(first), f.MainBoard()->IndexOfItem(second));

    // Paste is enabled by the clipboard alone; nothing selected disables cut and delete.
    f.MainBoard()->SelectAll(false);
    f.UpdateMenuStates();
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Ausschneiden1"))->isEnabled());
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Lschen1"))->isEnabled());
    f.ClipboardStream()->buffer().clear();
    f.UpdateMenuStates();
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Einfgen1"))->isEnabled());
}

TEST_F(PaletteWindowTest, KeyCommandsFollowTheSelectionWithoutAMenuOpened)
{
    TForm1& f = Shown();
    TBoardEditor& e = f.EditorOf(f.MainBoard());
    TIOBauteil* gate = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    f.MainBoard()->SelectAll(false);
    f.UpdateTools();
    QWidget* board = Control<TBoardView>(f, "PlatineScrollbox")->viewport();
    const TRect b = gate->GetBounds();
    const QPoint onGate = e.View.BoardToDevice(QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    const QPoint empty = e.View.BoardToDevice(QPoint(b.Right + 600, b.Bottom + 600));
    for (const char* name : {"Lschen1", "Kopieren1", "Ausschneiden1", "Duplizieren1"})
        EXPECT_FALSE(f.ActionByName(QString::fromLatin1(name))->isEnabled()) << name;

    SendMouse(board, QEvent::MouseButtonPress, Qt::LeftButton, onGate);
    SendMouse(board, QEvent::MouseButtonRelease, Qt::LeftButton, onGate);
    ASSERT_TRUE(gate->Selected);
    for (const char* name : {"Lschen1", "Kopieren1", "Ausschneiden1", "Duplizieren1"})
        EXPECT_TRUE(f.ActionByName(QString::fromLatin1(name))->isEnabled()) << name;

    SendMouse(board, QEvent::MouseButtonPress, Qt::LeftButton, empty);
    SendMouse(board, QEvent::MouseButtonRelease, Qt::LeftButton, empty);
    EXPECT_FALSE(f.ActionByName(QStringLiteral("Lschen1"))->isEnabled());
}

TEST_F(PaletteWindowTest, WireAndComponentStatesFollowTheirButtons)
{
    TForm1& f = Shown();
    TIOBauteil* a = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    TIOBauteil* b = AddByName(*f.MainBoard(), "TBTOr", 2000, 1000);
    f.MainBoard()->AddWire(QPoint(a->Outputs[0]->X, a->Outputs[0]->Y),
                         QPoint(b->Inputs[0]->X, b->Inputs[0]->Y));
    TSegment* wire = nullptr;
    for (TSegment* s : Of<TSegment>(*f.MainBoard()))
        if (!s->IsPinSegment())
            wire = s;
    ASSERT_NE(wire, nullptr);

    // Component states follow at once, running or not.
    Control<QToolButton>(f, "SB_Status")->click();
    EXPECT_TRUE(f.MainBoard()->ShowComponentStates());
    EXPECT_TRUE(a->ShowStates);
    Control<QToolButton>(f, "SB_Status")->click();
    EXPECT_FALSE(a->ShowStates);

    // The board's background between the gates tells a run from editing.
    f.ButtonByName(QStringLiteral("tb_ZoomObjects"))->click();
    const QPoint between = f.EditorOf(f.MainBoard()).View.BoardToDevice(QPoint(1500, 1400));
    auto background = [&f, between] {
        return Control<TBoardView>(f, "PlatineScrollbox")->viewport()->grab().toImage().pixelColor(between);
    };
    const QColor editing = background();

    // Wire states: the option is kept while idle and the wires follow it during a run.
    f.Simulation()->SimFast = false;
    Control<QToolButton>(f, "SB_HILO")->click();
    EXPECT_TRUE(f.MainBoard()->ShowWireStates());
    f.Simulation()->StartSimulation();
    ASSERT_TRUE(f.Simulation()->Running());
    EXPECT_NE(background(), editing);
    EXPECT_TRUE(wire->ShowLineStates);
    Control<QToolButton>(f, "SB_HILO")->click();
    EXPECT_FALSE(wire->ShowLineStates);
    Control<QToolButton>(f, "SB_HILO")->click();
    EXPECT_TRUE(wire->ShowLineStates);
    f.Simulation()->StopSimulation();
    EXPECT_FALSE(wire->ShowLineStates);
    EXPECT_TRUE(Control<QToolButton>(f, "SB_HILO")->isChecked()) << "the option stays for the next run";
    EXPECT_EQ(background(), editing) << "the stop repaints the board";
}

// Catches the addresses the program hands to the desktop's browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

TEST_F(PaletteWindowTest, HelpFromTheMenuThePaletteAndTheForum)
{
    TForm1& f = Shown();
    for (const char* page : {"help/de/index.html", "help/de/gates.html", "help/de/hardware.html",
                             "help/de/mainwindow.html"})
        WriteFile(QString::fromLatin1(page), "<html></html>");
    WriteFile(QStringLiteral("help/topics.ini"), "[Topics]\r\n18235=gates\r\n");
    QStringList opened;
    SetUrlOpenerForTesting([&](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    });
    const auto restore = qScopeGuard([] { SetUrlOpenerForTesting({}); });

    // Contents with nothing selected, the component's page with one selected.
    f.ActionByName(QStringLiteral("Index"))->trigger();
    TIOBauteil* gate = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    f.MainBoard()->SelectObject(gate, true);
    f.ActionByName(QStringLiteral("Index"))->trigger();
    f.ActionByName(QStringLiteral("UntersttzeHardware1"))->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("index.html"), QStringLiteral("gates.html"),
                                   QStringLiteral("hardware.html")}));

    // The palette's "?" box opens the entry's page and places nothing.
    f.LoadPaletteCategory(kGatesGroup);
    size_t k = 0;
    while (k < Control<TBibo>(f, "Bibo")->Entries.size() && QString::fromLatin1(Control<TBibo>(f, "Bibo")->Entries[k]->ClassName()) != "TBTAnd")
        ++k;
    ASSERT_LT(k, Control<TBibo>(f, "Bibo")->Entries.size());
    opened.clear();
    const QPoint box = Control<TBibo>(f, "Bibo")->PaletteToDevice(QPoint(20, Control<TBibo>(f, "Bibo")->Rows[k] - 20));
    SendMouse(Control<TBibo>(f, "Bibo"), QEvent::MouseButtonPress, Qt::LeftButton, box);
    SendMouse(Control<TBibo>(f, "Bibo"), QEvent::MouseButtonRelease, Qt::LeftButton, box);
    EXPECT_EQ(opened, QStringList{QStringLiteral("gates.html")});
    EXPECT_EQ(f.EditorOf(f.MainBoard()).Mode, kModeSelect);

    // The forum opens in the desktop's browser; without one the user is told where it is.
    TUrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "Open");
    const auto noCheck = qScopeGuard([] { SetWebBrowserCheck({}); });
    TScopedMessageResponder messages;
    for (const bool configured : {false, true}) {
        SetWebBrowserCheck([configured] { return configured; });
        f.ActionByName(QStringLiteral("InternetForum1"))->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.endsWith(QStringLiteral("/forum/")));
    ASSERT_EQ(browser.Urls.size(), 1);
    EXPECT_TRUE(browser.Urls[0].toString().endsWith(QStringLiteral("/forum/")));
}

TEST_F(PaletteWindowTest, CleanUpSelectsDanglingWiresOnly)
{
    TForm1& f = Shown();
    TIOBauteil* a = AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    TIOBauteil* b = AddByName(*f.MainBoard(), "TBTOr", 2000, 1000);
    // A wire from pin to pin and a dangling chain of two segments.
    f.MainBoard()->AddWire(QPoint(a->Outputs[0]->X, a->Outputs[0]->Y),
                         QPoint(b->Inputs[0]->X, b->Inputs[0]->Y));
    f.MainBoard()->AddWire(QPoint(5000, 5000), QPoint(5400, 5000));
    f.MainBoard()->AddWire(QPoint(5400, 5000), QPoint(5400, 5400));
    Give(f, "Aufrumen1");
    int selected = 0;
    for (TSegment* s : Of<TSegment>(*f.MainBoard()))
        if (s->Selected) {
            ++selected;
            EXPECT_FALSE(s->IsPinSegment());
            EXPECT_GE(std::max(s->X1, s->X2), 5000);
        }
    EXPECT_EQ(selected, 2);
    Give(f, "Lschen1");
    Give(f, "Aufrumen1");
    EXPECT_FALSE(f.MainBoard()->HasSelection());
}

} // namespace

namespace {

class MacroWindowTest : public PaletteWindowTest {
protected:
    // A board with two macro pins around an AND gate.
    void BuildMacroCircuit(TPlatine& board)
    {
        AddByName(board, "TBTPin", 400, 1000);
        AddByName(board, "TBTAnd", 1000, 1000);
        AddByName(board, "TBTPin", 2000, 1000);
    }
    // Saves the board shown as a macro file through its menu item; whether the file is there.
    static bool SaveAsMacro(TForm1& f, const QString& file)
    {
        Give(f, "MakroSpeichern1");
        return QFileInfo::exists(file);
    }
    static QByteArray ReadAll(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(MacroWindowTest, AMacroFileReadsBackAndSavesByteForByte)
{
    TForm1& f = Shown();
    TScopedMessageResponder messages;
    BuildMacroCircuit(*f.MainBoard());
    const QString first = dir.filePath(QStringLiteral("Zaehlerbaustein.mak"));
    const QString second = dir.filePath(QStringLiteral("zweites.mak"));
    QString answer = first;
    f.SetMacroFileAsker([&](bool save, const QString&) { return save ? answer : QString(); });
    ASSERT_TRUE(SaveAsMacro(f, first));
    // The macro file is not the project: Save still asks for the project's own name.
    EXPECT_TRUE(f.Projects()->ProjectFileName.isEmpty());

    f.Projects()->NewProject();
    TMakro* macro = f.ImportMacroFile(first, false, f.MainBoard());
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->MacroName(), QStringLiteral("Zaehlerbau"));  // first 10 characters
    EXPECT_EQ(macro->PinTotal, 2);
    f.OpenMacroWindow(macro);
    ASSERT_EQ(f.CurrentBoard(), macro->InnerBoard());
    answer = second;
    ASSERT_TRUE(SaveAsMacro(f, second));
    EXPECT_EQ(ReadAll(second), ReadAll(first));
    EXPECT_TRUE(messages.Requests().empty());
}

// A macro imported while a palette entry hangs at the mouse hangs there in its place; the
// component that hung goes.
TEST_F(MacroWindowTest, AMacroImportedWhileAComponentHangsTakesItsPlace)
{
    TForm1& f = Shown();
    TScopedMessageResponder messages;
    BuildMacroCircuit(*f.MainBoard());
    const QString file = dir.filePath(QStringLiteral("m.mak"));
    f.SetMacroFileAsker([&](bool, const QString&) { return file; });
    ASSERT_TRUE(SaveAsMacro(f, file));
    f.Projects()->NewProject();
    TPlatine& board = *f.MainBoard();
    f.LoadPaletteCategory(kGatesGroup);
    PressEntry(f, 0);
    ASSERT_EQ(f.EditorOf(&board).Mode, kModePlacing);
    Give(f, "Makroimportieren1");

    EXPECT_EQ(f.EditorOf(&board).Mode, kModePlacing);
    const std::vector<TIOBauteil*> placed = Of<TIOBauteil>(board);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NE(dynamic_cast<TMakro*>(placed[0]), nullptr);
    EXPECT_TRUE(placed[0]->Selected);
    Drop(f);
}

TEST_F(MacroWindowTest, SaveAsMacroNeedsMacroPins)
{
    TForm1& f = Shown();
    TScopedMessageResponder messages;
    AddByName(*f.MainBoard(), "TBTAnd", 1000, 1000);
    int asked = 0;
    f.SetMacroFileAsker([&](bool, const QString&) {
        ++asked;
        return QString();
    });
    Give(f, "MakroSpeichern1");
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(
        QString::fromUtf8("Diese Schaltung hat keine Pins für Makros definiert.")));
    EXPECT_TRUE(messages.Requests()[0].caption.startsWith(QStringLiteral("Als Makro speichern (")));
}

TEST_F(MacroWindowTest, MacroTabsOpenOnceAndCloseToTheirNeighbour)
{
    TForm1& f = Shown();
    BuildMacroCircuit(*f.MainBoard());
    const QString file = dir.filePath(QStringLiteral("m.mak"));
    f.SetMacroFileAsker([&](bool, const QString&) { return file; });
    ASSERT_TRUE(SaveAsMacro(f, file));
    f.Projects()->NewProject();
    std::vector<TMakro*> macros;
    for (int i = 0; i < 3; ++i)
        macros.push_back(f.ImportMacroFile(file, false, f.MainBoard()));

    for (TMakro* m : macros)
        f.OpenMacroWindow(m);
    f.OpenMacroWindow(macros[0]);  // already open: its tab is selected
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->count(), 4);
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->currentIndex(), 1);
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->tabText(1), QStringLiteral(" m "));

    // Closing the last of three macro tabs shows the second one.
    f.ShowBoardTab(3);
    Give(f, "Makrofensterschliessen1");
    EXPECT_EQ(f.CurrentBoard(), macros[1]->InnerBoard());
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->currentIndex(), 2);
    // Closing the middle one shows the one after it.
    f.OpenMacroWindow(macros[2]);
    f.ShowBoardTab(2);
    Give(f, "Makrofensterschliessen1");
    EXPECT_EQ(f.CurrentBoard(), macros[2]->InnerBoard());
    EXPECT_EQ(f.OpenBoards().size(), 3u);
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->count(), 3);
    // The main circuit's tab stays.
    f.ShowBoardTab(0);
    Give(f, "Makrofensterschliessen1");
    EXPECT_EQ(Control<QTabBar>(f, "TabSet")->count(), 3);
}

TEST_F(MacroWindowTest, TheMacroPaletteShowsTheFolder)
{
    TForm1& f = Shown();
    BuildMacroCircuit(*f.MainBoard());
    const QString folder = dir.filePath(QStringLiteral("mak")) + u'/';
    QDir().mkpath(folder);
    f.SetMacroFileAsker([&](bool, const QString&) { return folder + QStringLiteral("Langer Makroname.mak"); });
    // The palette follows the saved macro's folder.
    ASSERT_TRUE(SaveAsMacro(f, folder + QStringLiteral("Langer Makroname.mak")));
    EXPECT_EQ(f.ShownPaletteRow(), -1);
    EXPECT_EQ(f.MacroFolder(), folder);
    ASSERT_EQ(Control<TBibo>(f, "Bibo")->Entries.size(), 1u);
    auto* entry = dynamic_cast<TMakro*>(Control<TBibo>(f, "Bibo")->Entries[0].get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->MacroName(), QStringLiteral("Langer Mak"));
    EXPECT_EQ(entry->PinTotal, 2);

    // The palette's pop-up over the entry offers to delete its file; the item goes with the menu.
    QAction* deleteItem = f.ActionByName(QStringLiteral("Del1"));
    emit Control<TBibo>(f, "Bibo")->customContextMenuRequested(EntryPoint(f, 0));
    EXPECT_TRUE(deleteItem->isVisible());
    EXPECT_EQ(deleteItem->text(), QString::fromUtf8("Makro löschen: ") + entry->GetTypeName());
    Control<QMenu>(f, "BiboMenu")->hide();
    EXPECT_FALSE(deleteItem->isVisible());

    // A press on the entry imports the macro and lets it hang at the mouse.
    f.Projects()->NewProject();
    PressEntry(f, 0);
    ASSERT_EQ(f.EditorOf(f.MainBoard()).Mode, kModePlacing);
    Drop(f);
    ASSERT_EQ(Of<TMakro>(*f.MainBoard()).size(), 1u);
    EXPECT_EQ(Of<TMakro>(*f.MainBoard())[0]->InnerBoard()->MacroPinCount(), 2);

    // Next category from the macro palette: the first of group 0.
    Control<QToolButton>(f, "sb_BiboPlus")->click();
    EXPECT_EQ(f.ShownPaletteRow(), DefaultPaletteRow);
}

TEST_F(MacroWindowTest, AMacroKeepsItsElementsInAGroupOfItsOwn)
{
    TFrontplatte panel;
    TForm1& f = Shown();
    TScopedMessageResponder messages;
    BuildMacroCircuit(*f.MainBoard());
    const QString folder = dir.filePath(QStringLiteral("mak")) + u'/';
    QDir().mkpath(folder);
    // The circuit without any element first (kept out of the macro folder): its macro's group
    // holds nothing to show.
    const QString empty = dir.filePath(QStringLiteral("leer.mak"));
    f.SetMacroFileAsker([&](bool, const QString&) { return empty; });
    ASSERT_TRUE(SaveAsMacro(f, empty));
    // A switch with its front-panel element, placed through its stream as the palette does.
    std::unique_ptr<TBauteil> item = TPlatine::CreateStoredItem(QStringLiteral("TBTSchalter"));
    auto* made = static_cast<TIOBauteil*>(item.get());
    made->LayoutPins();
    QByteArray bytes = TBibo::DragStream(*made);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    f.EditorOf(f.MainBoard()).PlacingTool.PasteFromStream(stream, uint8_t(f.FormatVersion()));
    Drop(f);
    f.SetMacroFileAsker([&](bool, const QString&) { return folder + QStringLiteral("schalter.mak"); });
    ASSERT_TRUE(SaveAsMacro(f, folder + QStringLiteral("schalter.mak")));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("schalter.mak"), folder + QStringLiteral("zwei.mak")));

    f.Projects()->NewProject();
    TDesign* root = f.RootDesign();
    ASSERT_NE(root, nullptr);
    const size_t rootElements = root->Elements.size();
    // Imported, saved with the project and read back: the switch's element lies in the macro's
    // group, the only new element of the root design, which is visible since it holds it.
    ASSERT_NE(f.ImportMacroFile(folder + QStringLiteral("schalter.mak"), false, f.MainBoard()), nullptr);
    const QString project = dir.filePath(QStringLiteral("gruppe.prj"));
    ASSERT_TRUE(f.Projects()->SaveProject(project));
    ASSERT_TRUE(f.Projects()->OpenProject(project));
    const std::vector<TMakro*> read = Of<TMakro>(*f.MainBoard());
    ASSERT_EQ(read.size(), 1u);
    {
        TMakro* macro = read[0];
        ASSERT_NE(macro->Design, nullptr);
        EXPECT_EQ(macro->ParentDesign, root);
        EXPECT_EQ(root->Elements.size(), rootElements + 1);
        EXPECT_TRUE(macro->Design->GetisVisible());
        ASSERT_EQ(macro->Design->Elements.size(), 1u);
        bool linked = false;
        for (const auto& inner : macro->InnerBoard()->CircuitItems())
            if (auto* c = dynamic_cast<TIOBauteil*>(inner.get()); c && c->Link)
                linked = c->Link->OwnerDesign == macro->Design;
        EXPECT_TRUE(linked);
        // The macro's tab shows its group on the front panel; the main circuit's the root.
        f.OpenMacroWindow(macro);
        EXPECT_EQ(f.CurrentDesign(), macro->Design);
        EXPECT_EQ(panel.ActiveDesign(), macro->Design);
        EXPECT_EQ(f.Projects()->ActiveDesign(), macro->Design);
        f.ShowBoardTab(0);
        EXPECT_EQ(f.CurrentDesign(), root);
        EXPECT_EQ(panel.ActiveDesign(), root);
    }

    // A macro without elements nested in another: both groups stay hidden until a component
    // with an element is placed inside, then both show.
    f.Projects()->NewProject();
    TMakro* outer = f.ImportMacroFile(empty, false, f.MainBoard());
    ASSERT_NE(outer, nullptr);
    f.OpenMacroWindow(outer);
    TMakro* nested = f.ImportMacroFile(empty, false, outer->InnerBoard());
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(outer->Design && nested->Design);
    EXPECT_EQ(nested->ParentDesign, outer->Design);
    EXPECT_FALSE(outer->Design->GetisVisible());
    EXPECT_FALSE(nested->Design->GetisVisible());
    f.OpenMacroWindow(nested);
    PasteAsPlaced(*nested->InnerBoard(), [](TPlatine& scratch) {
        std::unique_ptr<TBauteil> sw = TPlatine::CreateStoredItem(QStringLiteral("TBTSchalter"));
        static_cast<TIOBauteil*>(sw.get())->LayoutPins();
        scratch.AddComponent(std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(sw.release())));
    });
    EXPECT_TRUE(nested->Design->GetisVisible());
    EXPECT_TRUE(outer->Design->GetisVisible());
    f.ShowBoardTab(0);

    // The macro palette reads both files behind a progress bar; their groups never reach the
    // root design for good.
    f.Projects()->NewProject();
    std::vector<std::pair<int, bool>> progress;  // value, palette hidden meanwhile
    QObject::connect(Control<QProgressBar>(f, "ProgressBar1"), &QProgressBar::valueChanged, Control<QProgressBar>(f, "ProgressBar1"), [&](int v) {
        progress.emplace_back(v, Control<QProgressBar>(f, "ProgressBar1")->isVisible() && !Control<QScrollArea>(f, "SB_Bibliothek")->isVisible());
    });
    Give(f, "Makros1");
    EXPECT_EQ(progress, (std::vector<std::pair<int, bool>>{{0, true}, {50, true}, {100, true}}));
    EXPECT_FALSE(Control<QProgressBar>(f, "ProgressBar1")->isVisible());
    EXPECT_TRUE(Control<QScrollArea>(f, "SB_Bibliothek")->isVisible());
    EXPECT_EQ(Control<TBibo>(f, "Bibo")->Entries.size(), 2u);
    EXPECT_EQ(root->Elements.size(), rootElements);
    EXPECT_TRUE(root->updatesEnabled());
    // Nothing was asked: the project was opened right after it was saved.
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(MacroWindowTest, ADamagedMacroFileLeavesNoGroupBehind)
{
    TFrontplatte panel;
    TForm1& f = Shown();
    TScopedMessageResponder messages;
    BuildMacroCircuit(*f.MainBoard());
    PasteAsPlaced(*f.MainBoard(), [](TPlatine& scratch) {
        std::unique_ptr<TBauteil> sw = TPlatine::CreateStoredItem(QStringLiteral("TBTSchalter"));
        static_cast<TIOBauteil*>(sw.get())->LayoutPins();
        scratch.AddComponent(std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(sw.release())));
    });
    const QString folder = dir.filePath(QStringLiteral("mak")) + u'/';
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("kaputt.mak");
    f.SetMacroFileAsker([&](bool, const QString&) { return file; });
    f.Action(TCommand::SaveAsMacro)->trigger();
    const QByteArray whole = ReadAll(file);
    ASSERT_GT(whole.size(), 200);

    f.Projects()->NewProject();
    TDesign* root = f.RootDesign();
    ASSERT_NE(root, nullptr);
    const size_t rootElements = root->Elements.size();
    // Files cut short inside the inner circuit.
    for (const qsizetype cut : {whole.size() / 5, whole.size() / 2}) {
        SCOPED_TRACE(cut);
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(whole.left(cut));
        damaged.close();

        const size_t asked = messages.Requests().size();
        f.Action(TCommand::ImportMacro)->trigger();
        EXPECT_EQ(messages.Requests().size(), asked + 1);  // the read error
        EXPECT_TRUE(Of<TMakro>(*f.MainBoard()).empty());
        EXPECT_EQ(root->Elements.size(), rootElements);

        f.Action(TCommand::MacroPalette)->trigger();
        EXPECT_TRUE(Control<TBibo>(f, "Bibo")->Entries.empty());
        EXPECT_EQ(root->Elements.size(), rootElements);
    }
}

} // namespace

#include "PaletteWindowTest.moc"
