#include "shell/mainwindow/commands/PaletteCommands.h"

#include "shell/mainwindow/MainWindow.h"
#include "widgets/BrowseEdit.h"
#include "widgets/ImageListBox.h"
#include "widgets/ToolGlyphs.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

TPaletteCommands::TPaletteCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Makros1")->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    Add("Del1")->setVisible(false);
    Add("SearchAdd");
}

void TPaletteCommands::Connect()
{
    TForm1& w = Window();
    OnItem("Makros1", [&w] { w.MakroClick(); });
    OnItem("Del1", [&w] { w.Del1Click(); });
    QObject::connect(w.BiboMenu, &QMenu::aboutToHide, &w, [&w] { w.Del1->setVisible(false); });
    OnButton("sb_BiboPlus", [&w] { w.SB_BiboPlusClick(); });
    OnButton("sb_BiboMinus", [&w] { w.SB_BiboMinusClick(); });
    OnButton("cb_NurText", [&w] { w.CB_NurTextClick(); });
    OnButton("CloseBibo", [&w] { w.CloseBiboClick(); });
    w.CloseBibo->setText(QStringLiteral("<<<"));
    w.SB_Bibliothek->viewport()->installEventFilter(&w);
    OnButton("SearchBtn", [&w] { w.SearchBtnClick(); });
    w.MakroPathEdit->OnChange = [&w](void*) { w.MakroPathEditChange(); };
    QObject::connect(w.SearchEdit, &QLineEdit::textChanged, &w, [&w] { w.SearchEditChange(); });
    OnItem("SearchAdd", [&w] { w.SearchAddClick(); });
    // A double click in the search results places the component once the button is released
    // (the window's event filter).
    QObject::connect(w.SearchResultListbox, &QListWidget::itemDoubleClicked, &w,
                     [&w] { w.m_searchMouseDown = true; });
    w.SearchResultListbox->viewport()->installEventFilter(&w);
    w.SearchEdit->installEventFilter(&w);
    w.MakroPathEdit->installEventFilter(&w);
    w.SearchResultListbox->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w.SearchResultListbox, &QWidget::customContextMenuRequested, &w,
                     [this, &w](const QPoint& p) {
                         Item("SearchAdd")->setEnabled(w.SearchResultListbox->currentItem() != nullptr);
                         if (auto* menu = w.findChild<QMenu*>(QStringLiteral("SearchMenu")))
                             menu->popup(w.SearchResultListbox->viewport()->mapToGlobal(p));
                     });
}
