/*
 * Builds the nodes of one board and calls itself for the inner board of each macro block, so the
 * nesting of the nodes follows that of the macros. Any other item has to pass isOfClass and can
 * then give up to two nodes, one for itself and one for its linked front-panel element. Whether a
 * run is active is read once per board and narrows both kinds.
 */
#include "core/board/PlatineTree.h"

#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "platform/Context.h"

std::vector<TComponentTreeNode> CollectComponentTree(TPlatine& board,
                                                     const std::function<bool(TBauteil*)>& isOfClass,
                                                     const TComponentTreeElementInfo& elements)
{
    std::vector<TComponentTreeNode> nodes;
    const bool running = Ctx().SimRunning;
    // Counts down with an unsigned index: 3 items give 2, 1, 0, and an empty board skips the loop.
    for (size_t i = board.CircuitItems().size(); i-- > 0;) {
        TBauteil* item = board.CircuitItems()[i].get();
        if (auto* macro = dynamic_cast<TMakro*>(item)) {
            TComponentTreeNode node;
            node.Text = macro->MacroName() + QStringLiteral(" (") + macro->Designator() + u')';
            if (TPlatine* inner = macro->InnerBoard())
                node.Children = CollectComponentTree(*inner, isOfClass, elements);
            if (!node.Children.empty())
                nodes.push_back(std::move(node));
            continue;
        }
        if (!isOfClass(item))
            continue;
        auto* component = dynamic_cast<TIOBauteil*>(item);
        // During a run only run-time adjustable components remain; an item that is no TIOBauteil
        // drops out.
        if (item->Editable && (!running || (component && component->RunTimeAdjustable))) {
            TComponentTreeNode node;
            node.Item = item;
            if (auto* pin = dynamic_cast<TBTPin*>(item))
                node.Text = QStringLiteral("Pin ") + pin->PinName() + QStringLiteral(" (")
                    + pin->Designator() + u')';
            else if (component)
                node.Text = component->GetLabel() + QStringLiteral(" (") + component->Designator()
                    + u')';
            else
                node.Text = QString::fromLatin1(item->ClassName());
            nodes.push_back(std::move(node));
        }
        // Independent of Editable, so a component that gave no node itself can still show its
        // element.
        if (component && component->Link) {
            TFP_Element* element = component->Link;
            // Without the callback no element counts as settable during a run.
            const bool settable = !running
                || (elements.RunTimeAdjustable && elements.RunTimeAdjustable(element));
            if (settable) {
                const QString place = elements.Place ? elements.Place(element) : QString();
                TComponentTreeNode node;
                node.Item = item;
                node.Element = element;
                node.Text = component->GetLabel() + QStringLiteral(" (") + component->Designator()
                    + QStringLiteral(") (") + place + u')';
                nodes.push_back(std::move(node));
            }
        }
    }
    return nodes;
}
