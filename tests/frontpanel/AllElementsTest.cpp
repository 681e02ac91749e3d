// Every front-panel element class the program registers: created under its stored name, its
// record written, read into a new element of the class and written again byte for byte.

#include "ElementTestSupport.h"

#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "core/model/FormatVersion.h"
#include "frontpanel/Sizer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/OwnerDrawButton.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

#include <memory>

namespace {

class AllElementsTest : public FrontPanelTest {};

TEST_F(AllElementsTest, EveryElementIsCreatedAndReadBackByteForByte)
{
    TElementRegistry registry;
    RegisterFrontPanelElements(registry);
    ASSERT_GT(registry.Count(), 40);
    QWidget page;
    for (const QString& name : registry.Names()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<TFP_Element> created(registry.CreateElement(name, &page));
        // A class that lacks a stored name of its own would be entered under its base's.
        EXPECT_EQ(QString::fromLatin1(created->ClassName()), name);

        created->Hint = name;
        created->ElementIndex = 7;
        const QByteArray bytes = BytesOf([&](TWriter& w) { created->WriteElementData(w); }, true);
        ASSERT_FALSE(bytes.isEmpty());
        std::unique_ptr<TFP_Element> read(registry.CreateElement(name, &page));
        EXPECT_EQ(0, ReadBytes(
                         bytes,
                         [&](TReader& r) {
                             read->ReadElementData(r, FormatVersion::kCurrent);
                         },
                         true));
        EXPECT_EQ(read->Hint, name);
        EXPECT_EQ(BytesOf([&](TWriter& w) { read->WriteElementData(w); }, true).toHex().toStdString(),
                  bytes.toHex().toStdString());
    }
}

// A double-click on the selection frame of every element class while the panel is edited: its
// settings open and go while the focus is on a control of theirs, answered at once, after the
// events waiting, or after the element was double-clicked again meanwhile (a second settings
// dialog asked for while the first stands). Nothing runs on what a dialog frees as it goes (the
// sanitizers stop it), and the standing dialog is not closed from within.
TEST_F(AllElementsTest, EveryElementDoubleClickedInEditModeOpensAndClosesItsSettings)
{
    TElementRegistry registry;
    RegisterFrontPanelElements(registry);
    enum TTiming { AtOnce, AfterEvents, AskedAgain };
    for (const QString& name : registry.Names()) {
        for (const TTiming timing : {AtOnce, AfterEvents, AskedAgain}) {
            SCOPED_TRACE(testing::Message() << name.toStdString() << " timing " << int(timing));
            QWidget page;
            page.resize(400, 300);
            auto* sizer = new TSizer(&page);
            TFP_Element* element = registry.CreateElement(name, sizer);
            element->move(6, 6);
            sizer->Element = element;
            sizer->setGeometry(50, 50, element->width() + 12, element->height() + 12);
            page.show();
            const auto doubleClick = [sizer] {
                QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(sizer->mapToGlobal(QPoint(2, 2))),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(sizer, &click);
            };
            TScopedDialogResponder dialogs;
            int depth = 0;
            std::function<int(QDialog&)> answer = [&](QDialog& d) {
                ++depth;
                d.show();
                QApplication::setActiveWindow(&d);
                // The focus on a button that draws itself (a colour row's swatch) where there is
                // one, else where the dialog put it, else on its last control.
                QWidget* target = nullptr;
                for (QWidget* w : d.findChildren<QWidget*>())
                    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&d)
                        && (!target || !qobject_cast<TOrvinCustomButton*>(target)))
                        target = w;
                if (!qobject_cast<TOrvinCustomButton*>(target) && d.focusWidget())
                    target = d.focusWidget();
                if (target)
                    target->setFocus();
                if (timing == AfterEvents)
                    QCoreApplication::processEvents();
                if (timing == AskedAgain && depth == 1) {
                    dialogs.Answer(answer);
                    doubleClick();
                }
                --depth;
                return int(mrCancel);
            };
            dialogs.Answer(answer);
            doubleClick();
            // A page's properties belong to the window, not to a frame of its own.
            if (name != QLatin1String("TDesign")) {
                EXPECT_GE(dialogs.Count(), 1) << "no dialog opened";
            }
        }
    }
}

} // namespace
