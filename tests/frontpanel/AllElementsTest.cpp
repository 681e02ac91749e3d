// Every front-panel element class the program registers: created under its stored name, its
// record written, read into a new element of the class and written again byte for byte.

#include "ElementTestSupport.h"

#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "core/model/FormatVersion.h"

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

} // namespace
