#pragma once
// A front-panel window of the test's own on fresh program and front-panel state, with a
// temporary program folder.

#include "DesignTestSupport.h"
#include "core/board/BoardHooks.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/WindowParts.h"
#include "platform/Context.h"
#include "shell/Composition.h"
#include "shell/mainwindow/RegisterElements.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

class FrontPanelWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ResetFrontPanelState();
        BuildTranslationTable();
        RegisterTestElements();
        // The program's start enters the real element classes before the window is made.
        RegisterFrontPanelElements(ElementRegistry());
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + u'/';
        InstallHooks();
        NewWindow();
    }
    void TearDown() override
    {
        window.reset();
        ResetBoardHooks();
        ResetFrontPanelState();
        ResetContext();
    }

    // A new window in place of the one before.
    virtual void NewWindow()
    {
        window.reset();
        window = std::make_unique<TFrontplatte>();
        root = window->RootDesign();
    }

    QTemporaryDir dir;
    std::unique_ptr<TFrontplatte> window;
    TDesign* root = nullptr;
};
