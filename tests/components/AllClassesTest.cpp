// Every component class the program registers is fully described, behaves as its description
// says, and survives a save and reload of a board that holds one object of each.

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "frontpanel/elements/indicators/RegisterIndicatorElements.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <set>
#include <stdexcept>

namespace {

// Components that can stand on a board by themselves (macro blocks need an inner board).
QStringList PlaceableComponents(const TClassRegistry& registry)
{
    QStringList names;
    for (const QString& name : registry.Names()) {
        // TIOBauteil would pass the cast below, being the base that the cast asks for, so it has
        // to be left out by name.
        if (name == u"TIOBauteil" || name == u"TMakro")
            continue;
        // One object of each remaining class is made just to learn its type. Registered classes
        // that are not components fail the cast and drop out.
        auto object = registry.CreateByName(name);
        if (dynamic_cast<TIOBauteil*>(object.get()))
            names << name;
    }
    return names;
}

} // namespace

// The names go through three steps in one order: registry to board, board to bytes, bytes to a
// second board. Comparing the class names at both ends shows a component that was lost, doubled or
// read back as another class. The registry is the shared one, as ReadCircuit is handed none; the
// other tests fill one of their own.
TEST(AllClasses, EveryComponentSurvivesSaveAndReload)
{
    ResetContext();
    TClassRegistry& registry = ClassRegistry();
    RegisterComponentClasses(registry);
    const QStringList names = PlaceableComponents(registry);
    // With no names at all, the two lists at the end would both be empty and compare equal, so a
    // registry that was hardly filled has to stop the test here.
    ASSERT_GT(names.size(), 80);

    TPlatine board;
    int x = 0;
    for (const QString& name : names) {
        auto item = registry.CreateBoardItem(name);
        // PlaceableComponents let through only names whose object is a TIOBauteil, so the cast
        // needs no check. release() gives up the item, and the new pointer owns it until the board
        // takes it.
        std::unique_ptr<TIOBauteil> component(static_cast<TIOBauteil*>(item.release()));
        component->MoveBy(x, 0);
        x += 20;
        board.AddComponent(std::move(component));
    }

    QByteArray data;
    {
        // The block ends the writer and its buffer before the same bytes are opened for reading.
        // The writer's second argument has to match the reader's below.
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, true);
        board.WriteCircuit(writer, false);
    }

    TPlatine copy;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    ASSERT_NO_THROW(copy.ReadCircuit(reader, 44));
    // A class that reads less than it wrote could still load without an exception; the bytes left
    // over show it.
    EXPECT_TRUE(reader.AtEnd());

    QStringList readBack;
    for (const auto& item : copy.CircuitItems())
        if (auto* c = dynamic_cast<TIOBauteil*>(item.get()))
            readBack << QString::fromLatin1(c->ClassName());
    // The comparison covers the order too: components have to come back in the order in which they
    // were added.
    EXPECT_EQ(readBack, names);
}

// Each description is first checked by itself and then against a live object in each of the three
// languages. The counts at the end tie the classes visited here to the registry's own lists, so
// that none is passed over unnoticed.
TEST(AllClasses, EveryComponentClassIsDescribedAndFollowsItsDescription)
{
    ResetContext();
    BuildTranslationTable(); // type names built from translated words
    TClassRegistry registry;
    RegisterComponentClasses(registry);

    // The model's own bases and the macro classes are no palette components.
    const std::set<QString> bases{QStringLiteral("TIOBauteil"), QStringLiteral("TGrundBT"),
                                  QStringLiteral("TMakro"), QStringLiteral("TBTPin")};
    int described = 0;
    for (const QString& name : registry.Names()) {
        SCOPED_TRACE(name.toStdString());
        // The temporary object lives until the end of the condition, which is long enough to test
        // the cast's result for null.
        if (bases.count(name) || !dynamic_cast<TIOBauteil*>(registry.CreateByName(name).get()))
            continue;
        const TComponentDescription* d = registry.DescriptionOf(name);
        // Stops the test instead of noting a failure, because the description is dereferenced from
        // here on.
        ASSERT_NE(nullptr, d) << "registered without a description";
        EXPECT_EQ(QString(), DescriptionFault(*d));
        ++described;

        for (int language = 0; language < 3; ++language) {
            SCOPED_TRACE(language);
            // Set before the object is made, so that texts a class takes in its constructor are in
            // this language as well.
            Ctx().CurrentLanguage = uint8_t(language);
            auto item = registry.CreateBoardItem(name);
            const auto& c = dynamic_cast<const TIOBauteil&>(*item);
            EXPECT_EQ(d->Prefix.In(language), c.Prefix());
            EXPECT_EQ(d->HelpContext, c.HelpContext);
            EXPECT_EQ(d->TypeName.In(language), c.GetTypeName());
            // The counts are settled before the names: the loops below stop at the shorter of
            // names and pins, so they never index past the pins.
            ASSERT_EQ(d->Inputs.Default, c.InputCount);
            ASSERT_EQ(d->Outputs.Default, c.OutputCount);
            const QStringList inputs = ExpandPinNames(d->InputNames);
            for (int i = 0; i < inputs.size() && i < c.InputCount; ++i)
                EXPECT_EQ(inputs[i], c.Inputs[size_t(i)]->Name()) << "input " << i;
            const QStringList outputs = ExpandPinNames(d->OutputNames);
            for (int i = 0; i < outputs.size() && i < c.OutputCount; ++i)
                EXPECT_EQ(outputs[i], c.Outputs[size_t(i)]->Name()) << "output " << i;
        }
    }
    // A class that has a description but was skipped above, as a base or as no TIOBauteil, makes
    // this count fall short.
    EXPECT_EQ(size_t(described), registry.Components().size());

    // Every described class stands in exactly one palette category.
    size_t grouped = 0;
    for (const auto& group : registry.ComponentsByCategory()) {
        EXPECT_FALSE(PaletteCategoryName(group.Category).isEmpty());
        grouped += group.Components.size();
    }
    // A class in no category lowers the sum, and one listed in two categories raises it.
    EXPECT_EQ(registry.Components().size(), grouped);
    FreeTranslationTable();
    // The loop leaves the shared context in language 2, which a later test would otherwise start
    // with.
    ResetContext();
}

// Checks the pairing in both directions: the full set of elements leaves no component without one,
// and a partial set has to be noticed, by the list as well as by the exception.
TEST(AllClasses, EveryComponentsElementIsRegistered)
{
    ResetContext();
    TClassRegistry registry;
    RegisterComponentClasses(registry);
    TElementRegistry elements;
    RegisterFrontPanelElements(elements);
    // Joined into one text, so that a failure prints the unpaired names and not just their number.
    EXPECT_EQ(elements.UnpairedComponents(registry).join(u' ').toStdString(), "");
    EXPECT_NO_THROW(elements.CheckComponentElements(registry));

    // With the indicator folder alone the duo LED's element (the front panel's own folder) is
    // unknown, the meter's is not, and the check fails naming the duo LED.
    TElementRegistry indicators;
    RegisterIndicatorElements(indicators);
    const QStringList unpaired = indicators.UnpairedComponents(registry);
    EXPECT_FALSE(unpaired.contains(QStringLiteral("TBTZeiger: TMeter")));
    EXPECT_TRUE(unpaired.contains(QStringLiteral("TBTDuoLED: TDuoLED")));
    try {
        indicators.CheckComponentElements(registry);
        // Reached only when the check returns normally, which here is the failure.
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("TBTDuoLED: TDuoLED"), std::string::npos);
    }
}
