// Class registry: creation by stored class name.
#include "core/TestGate.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"

#include <vector>

#include <gtest/gtest.h>

namespace {


// Checks that a class registry turns a stored class name into an object and refuses names it
// cannot serve. The fixture fills a registry of its own with the base classes and two test
// classes; the tests create objects by name, register names twice, ask for unknown names in three
// languages and list described components. The small classes supply the cases: one that clashes
// over a name, one that is no board item, and components whose descriptions do or do not carry
// their own class name.
class TOtherGate : public TTestGate {
public:
    TV_CLASS_NAME(TOtherGate)
};

// Stored by name but not a board item (like a device class).
class TTestDevice : public TPersistentObject {
public:
    TV_CLASS_NAME(TTestDevice)
};

// Described components of two palette categories, and one whose description names another
// class.
class TCounterPart : public TIOBauteil {
public:
    TV_CLASS_NAME(TCounterPart)
    static const TComponentDescription Description;
    TCounterPart() { Describe(Description); }
};
// The registry hands out the address of this object, and the tests compare addresses, so it needs
// static storage and must not be replaced by a copy.
const TComponentDescription TCounterPart::Description{
    .Name = "TCounterPart", .HelpContext = 1, .TypeName = {"Zähler"},
    .Category = TPaletteCategory::Zaehler};

class TGatePart : public TIOBauteil {
public:
    TV_CLASS_NAME(TGatePart)
    static const TComponentDescription Description;
    TGatePart() { Describe(Description); }
};
const TComponentDescription TGatePart::Description{
    .Name = "TGatePart", .HelpContext = 1, .TypeName = {"Gatter"},
    .Category = TPaletteCategory::Gatter};

class TMisnamedPart : public TIOBauteil {
public:
    TV_CLASS_NAME(TMisnamedPart)
    static const TComponentDescription Description;
};
// The name belongs to TGatePart, which makes RegisterComponent throw. The class is never created
// here, so it needs no constructor that calls Describe.
const TComponentDescription TMisnamedPart::Description{.Name = "TGatePart"};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        // Supplies "TBauteil" and "TIOBauteil", which the tests create by name without registering
        // them.
        RegisterCoreBaseClasses(registry);
        registry.RegisterClass<TTestGate>();
        registry.RegisterClass<TTestDevice>();
    }
    // The language test leaves CurrentLanguage at 2, so the context is reset for whatever runs
    // next.
    void TearDown() override { ResetContext(); }
    // A member and not the shared ClassRegistry(), because each test gets a new fixture object and
    // so starts from the same registrations.
    TClassRegistry registry;
};

TEST_F(RegistryTest, CreatesTheRegisteredClassByName)
{
    for (const char* name : {"TBauteil", "TIOBauteil", "TTestGate", "TTestDevice"}) {
        SCOPED_TRACE(name);
        auto object = registry.CreateByName(QString::fromLatin1(name));
        ASSERT_TRUE(object);
        EXPECT_STREQ(name, object->ClassName());
    }

    // A component made by name is complete: pins from its constructor, label its type name.
    auto item = registry.CreateBoardItem(QStringLiteral("TTestGate"));
    // The item comes back as a general board item; the cast gives null for another class, and the
    // assertion stops the test before gate is used.
    auto* gate = dynamic_cast<TTestGate*>(item.get());
    ASSERT_NE(nullptr, gate);
    EXPECT_EQ(2, gate->InputCount);
    EXPECT_EQ(QStringLiteral("Test"), gate->GetLabel());
    EXPECT_EQ(QStringLiteral("Test"), gate->GetHint());
}

TEST_F(RegistryTest, RegisteringAgainAndNameClashes)
{
    const int count = registry.Count();
    registry.RegisterClass<TTestGate>();
    // The explicit name equals the one the class registers under by itself, so the count must stay
    // the same.
    registry.RegisterClass<TTestGate>("TTestGate");
    EXPECT_EQ(count, registry.Count());

    // Another class under a taken name throws, and the next check shows that the first
    // registration still stands.
    EXPECT_THROW(registry.RegisterClass<TOtherGate>("TTestGate"), std::logic_error);
    EXPECT_STREQ("TTestGate", registry.CreateByName(QStringLiteral("TTestGate"))->ClassName());

    // The same class may stand under a second name (older names of a class).
    registry.RegisterClass<TTestGate>("TOldGate");
    // The object reports its present class name and not the older name it was asked for.
    EXPECT_STREQ("TTestGate", registry.CreateByName(QStringLiteral("TOldGate"))->ClassName());
}

TEST_F(RegistryTest, UnknownNamesFailInTheCurrentLanguage)
{
    EXPECT_TRUE(registry.IsRegistered(QStringLiteral("TTestGate")));
    EXPECT_FALSE(registry.IsRegistered(QStringLiteral("ttestgate"))); // case-sensitive
    EXPECT_FALSE(registry.IsRegistered(QString()));

    struct Case {
        uint8_t language;
        const char* text;
    };
    const Case cases[] = {
        {0, "Klasse ttestgate nicht gefunden"},
        {1, "Class ttestgate not found"},
        {2, "Classe ttestgate introuvable"},
    };
    for (const Case& c : cases) {
        // The message follows the language in force when the lookup fails, so it is switched
        // before each call.
        Ctx().CurrentLanguage = c.language;
        try {
            registry.CreateByName(QStringLiteral("ttestgate"));
            ADD_FAILURE() << "no error";
        } catch (const EClassNotFound& e) {
            EXPECT_STREQ(c.text, e.what());
            // The requested name is also kept apart from the translated text, so callers need not
            // parse the message.
            EXPECT_EQ(QStringLiteral("ttestgate"), e.ClassName());
        }
    }
}

TEST_F(RegistryTest, BoardItemsOnly)
{
    // A registered class that is no board item fails with the same exception as an unknown name.
    EXPECT_THROW(registry.CreateBoardItem(QStringLiteral("TTestDevice")), EClassNotFound);
    EXPECT_THROW(registry.CreateBoardItem(QStringLiteral("TMissing")), EClassNotFound);
    auto item = registry.CreateBoardItem(QStringLiteral("TBauteil"));
    EXPECT_STREQ("TBauteil", item->ClassName());
}

TEST_F(RegistryTest, ComponentsCarryTheirDescriptionsByPaletteCategory)
{
    // Registered in the opposite order to the palette rows, so that the two listings below give
    // different orders.
    registry.RegisterComponent<TCounterPart>();
    registry.RegisterComponent<TGatePart>();
    registry.RegisterComponent<TCounterPart>(); // again: harmless, listed once
    EXPECT_THROW(registry.RegisterComponent<TMisnamedPart>(), std::logic_error);

    EXPECT_EQ(&TGatePart::Description, registry.DescriptionOf(QStringLiteral("TGatePart")));
    EXPECT_EQ(nullptr, registry.DescriptionOf(QStringLiteral("TTestGate"))); // plain class
    EXPECT_EQ(nullptr, registry.DescriptionOf(QStringLiteral("TMissing")));
    EXPECT_STREQ("TGatePart", registry.CreateByName(QStringLiteral("TGatePart"))->ClassName());

    const std::vector<const TComponentDescription*> order{&TCounterPart::Description,
                                                          &TGatePart::Description};
    // Registration order, with neither the repeated class nor the one that threw.
    EXPECT_EQ(order, registry.Components());

    // Categories in palette row order: "Gatter" (row 2) before "Zähler" (row 4).
    const auto groups = registry.ComponentsByCategory();
    // Categories without components are left out. The assertion also guards the access to
    // groups[1].
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(TPaletteCategory::Gatter, groups[0].Category);
    EXPECT_EQ(std::vector{&TGatePart::Description}, groups[0].Components);
    EXPECT_EQ(TPaletteCategory::Zaehler, groups[1].Category);
    EXPECT_EQ(QStringLiteral("Zähler"), PaletteCategoryName(groups[1].Category));
}

TEST_F(RegistryTest, FreshRegistriesAreIndependent)
{
    TClassRegistry other;
    EXPECT_EQ(0, other.Count());
    EXPECT_FALSE(other.IsRegistered(QStringLiteral("TTestGate")));
    // The shared registry is one object, so repeated calls must return the same address.
    EXPECT_EQ(&ClassRegistry(), &ClassRegistry());
}

} // namespace
