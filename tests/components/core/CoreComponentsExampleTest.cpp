// The example project: it opens with its LEDs on the front panel and its circuit runs.
#include "components/core/SimulationStop.h"
#include "core/board/BoardHooks.h"
#include "shell/Composition.h"
#include "core/board/Platine.h"
#include "components/core/CoreComponents.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "core/model/ClassRegistry.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/Led.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <set>

namespace {

// Collects, in board order, the items that are a T or derive from it. The board keeps ownership,
// so the pointers are good only while it exists.
template <class T>
std::vector<T*> ItemsOfClass(TPlatine& board)
{
    std::vector<T*> list;
    for (const auto& item : board.CircuitItems()) {
        if (auto* c = dynamic_cast<T*>(item.get()))
            list.push_back(c);
    }
    return list;
}

TEST(CoreComponentsExample, LoadsAndRuns)
{
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    RegisterFrontPanelElements(ElementRegistry());
    const QString path = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../../examples/Example.prj"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 5);
    // The length is passed because the header contains zero bytes, which would otherwise end the
    // string early. The fourth byte, 0x2c, is 44, the version ReadProjectHeader returns below.
    EXPECT_EQ(bytes.left(5), QByteArray("\x02\x00\x00\x2c\x00", 5));
    EXPECT_TRUE(TProjectFiles::CheckProjectHeader(bytes.left(5)));

    InstallHooks();
    // Declared outside the block so that the panel outlives the board and the project that refer
    // to it.
    auto panel = std::make_unique<TFrontplatte>();
    {
        TPlatine board;
        TProjectFiles project;
        project.MainBoard = &board;
        project.FrontPanel = panel.get();
        project.BindBoard(board);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer, true);
        const uint8_t version = project.ReadProjectHeader(reader);
        EXPECT_EQ(version, 44);
        project.ReadProjectBody(reader, version);

        const std::vector<TBTLed*> leds = ItemsOfClass<TBTLed>(board);
        ASSERT_EQ(leds.size(), 4u);
        // Stops here if a link is missing or of another type, because the static_cast in the step
        // loop relies on it.
        for (TBTLed* led : leds)
            ASSERT_NE(dynamic_cast<TPLED*>(led->Link), nullptr);
        const std::vector<TBTTestpunkt*> points = ItemsOfClass<TBTTestpunkt>(board);
        ASSERT_EQ(points.size(), 1u);
        ASSERT_EQ(ItemsOfClass<TBTTaktgeber>(board).size(), 2u);

        // Several hundred steps with a 50-ms tick between step pairs: every LED and the sum
        // change.
        board.StartSimulation();
        std::vector<std::set<bool>> ledStates(leds.size());
        std::set<double> sums;
        // 300 steps give 150 ticks, or 7.5 s of clock time. A set keeps distinct values, so two
        // entries for an LED mean it was seen both on and off.
        for (int step = 0; step < 300; ++step) {
            if (step % 2 == 0)
                board.TickClockedObjects();
            board.SimStep();
            for (size_t i = 0; i < leds.size(); ++i)
                ledStates[i].insert(static_cast<TPLED*>(leds[i]->Link)->Eingeschaltet);
            sums.insert(double(points[0]->Value));
        }
        board.EndSimulation();
        for (size_t i = 0; i < leds.size(); ++i)
            EXPECT_EQ(ledStates[i].size(), 2u) << i;
        EXPECT_EQ(sums, (std::set<double>{0.0, 5.0, 10.0}));
        // Unlinks both sides while both objects exist: the board goes at the end of this block,
        // the panel after it. The back pointer is cleared first, as it is reached through the link
        // that SetLink then drops.
        for (TBTLed* led : leds) {
            led->Link->Component = nullptr;
            led->SetLink(nullptr);
        }
    }
    panel.reset();
    ResetBoardHooks();
    ResetContext();
}

} // namespace
