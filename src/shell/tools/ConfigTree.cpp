/*
 * Lists a board's components and front-panel elements in a tree and opens the settings of the
 * entry that is double-clicked. The nodes are read through two data roles: an untyped object
 * pointer and a flag that tells whether it points to an element. Both have to be read together, as
 * the pointer alone does not say which class to cast to. After an edit the tree is filled again
 * from the stored board, so node pointers do not outlive a double click.
 */
#include "shell/tools/ConfigTree.h"

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "frontpanel/Design.h"
#include "frontpanel/FP_Element.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "ui/ComponentTree.h"
#include "ui/WidgetHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 17550;

// Run-time adjustable entries stand out while editing; during a run all look alike.
void MarkAdjustable(QTreeWidgetItem& node)
{
    // The flag decides the cast below: a void pointer keeps no type, and casting it to the wrong
    // class would be undefined behaviour.
    const bool element = node.data(0, kComponentTreeIsElementRole).toBool();
    void* object = node.data(0, kComponentTreeObjectRole).value<void*>();
    bool adjustable = false;
    if (object && element)
        adjustable = static_cast<TFP_Element*>(object)->LaufzeitEinstellbar;
    else if (auto* component = dynamic_cast<TIOBauteil*>(static_cast<TBauteil*>(object)))
        adjustable = component->RunTimeAdjustable;
    if (adjustable && !Ctx().SimRunning) {
        // The node's own font is copied and only made bold, so its family and size stay.
        QFont font = node.font(0);
        font.setBold(true);
        node.setFont(0, font);
        node.setForeground(0, QColor(0x00, 0x80, 0x00));
    }
    // Children are visited even when the node itself is not adjustable or holds no object.
    for (int i = 0; i < node.childCount(); ++i)
        MarkAdjustable(*node.child(i));
}

} // namespace

TObjektliste::TObjektliste(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Objektliste"));
    resize(380, 460);
    auto* layout = new QVBoxLayout(this);
    VTree = Named(new QTreeWidget(this), "VTree");
    VTree->setHeaderHidden(true);
    VTree->setIndentation(19);
    VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(VTree, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    CloseBtn = Named(new QPushButton(this), "CloseBtn");
    row->addWidget(CloseBtn);
    layout->addLayout(row);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(VTree, &QTreeWidget::itemDoubleClicked, this, [this] { VTreeDblClick(); });
    // Comes last because it sets the text of CloseBtn, which has to exist by then.
    FormCreate();
}

void TObjektliste::FormCreate()
{
    setWindowTitle(Lang3Q("Konfiguration", "Configuration", "Configuration"));
    CloseBtn->setText(Lang3Q("&Schliessen", "&Close", "&Fermer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);
}

void TObjektliste::Fill(TPlatine* board)
{
    // Stored before the null check, so that a null board empties the tree and is also what a later
    // refill sees.
    Board = board;
    VTree->clear();
    if (!board)
        return;
    TComponentTreeElementInfo elements;
    elements.Place = [](TFP_Element* element) {
        return TDesign::PageCaptionOf(*element) + QStringLiteral("->") + element->ElementName;
    };
    elements.RunTimeAdjustable = [](TFP_Element* element) { return element->LaufzeitEinstellbar; };
    // Components only: text labels have settings too, but are no part of the configuration.
    FillComponentTree(*board, *VTree, nullptr,
                      [](TBauteil* item) { return dynamic_cast<TIOBauteil*>(item) != nullptr; },
                      elements);
    // Colours and fonts belong to the nodes just made, so the marking is done anew after each
    // fill.
    for (int i = 0; i < VTree->topLevelItemCount(); ++i)
        MarkAdjustable(*VTree->topLevelItem(i));
    VTree->expandAll();
}

void TObjektliste::VTreeDblClick()
{
    QTreeWidgetItem* node = VTree->currentItem();
    if (!node)
        return;
    // Pointer and flag are copied out of the node because Fill below clears the tree and deletes
    // the node.
    void* object = node->data(0, kComponentTreeObjectRole).value<void*>();
    if (!object)
        return;
    const bool element = node->data(0, kComponentTreeIsElementRole).toBool();
    auto* item = static_cast<TBauteil*>(object);
    // A macro returns without a refill; an item on a board is edited through that board, one
    // without a board directly.
    if (element)
        static_cast<TFP_Element*>(object)->EditProperties();
    else if (dynamic_cast<TMakro*>(item))
        return;
    else if (item->Board)
        item->Board->EditItemProperties(*item);
    else
        item->EditProperties();
    // The settings may have given the item another label (a meter's model): the tree is
    // filled anew, on the same entry.
    Fill(Board);
    // The old pointer is only compared as an address. If no entry matches, nothing is selected
    // here.
    for (QTreeWidgetItemIterator it(VTree); *it; ++it) {
        if ((*it)->data(0, kComponentTreeObjectRole).value<void*>() == object
            && (*it)->data(0, kComponentTreeIsElementRole).toBool() == element) {
            VTree->setCurrentItem(*it);
            break;
        }
    }
}

bool TObjektliste::event(QEvent* event)
{
    if (IsHelpRequest(event)) {
        OpenHelpTopic(kHelpContext);
        return true;
    }
    return QDialog::event(event);
}
