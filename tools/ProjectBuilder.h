#pragma once
// What the programs that build a project in code share: the application with the registered
// classes, a board bound to a front panel, components placed on a grid, wires between pins and
// the saved project file.

#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "frontpanel/FrontPanel.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/Fonts.h"
#include "shell/Composition.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/RegisterClasses.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

class TProjectBuilder {
    // Before the application: offscreen unless told otherwise, the stand-in fonts.
    static bool Prepare()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        SetUpFonts(TFontScope::StandInsOnly);
        return true;
    }

    // First made, last gone: everything below needs the application.
    [[maybe_unused]] bool m_prepared;
    QApplication m_app;
    int m_columnWidth;
    int m_rowHeight;

public:
    // Columns and rows of the placing grid, in board units.
    TProjectBuilder(int& argc, char** argv, int columnWidth, int rowHeight)
        : m_prepared(Prepare()), m_app(argc, argv), m_columnWidth(columnWidth), m_rowHeight(rowHeight)
    {
        RegisterComponentClasses(ClassRegistry());
        RegisterFrontPanelElements(ElementRegistry());
        // The program's wiring: the board writes the components' elements through the
        // front-panel hooks.
        InstallHooks();
        Panel = std::make_unique<TFrontplatte>();
        m_project.MainBoard = &Board;
        m_project.FrontPanel = Panel.get();
        m_project.BindBoard(Board);
    }

    // The window outlives the board: the elements' links go back first.
    ~TProjectBuilder()
    {
        for (TIOBauteil* component : m_linked) {
            component->Link->Component = nullptr;
            component->SetLink(nullptr);
        }
    }
    TProjectBuilder(const TProjectBuilder&) = delete;
    TProjectBuilder& operator=(const TProjectBuilder&) = delete;

    std::unique_ptr<TFrontplatte> Panel;
    TPlatine Board;

    TDesign& Design() const { return *Panel->RootDesign(); }

    template <class T>
    T* Place(int column, int row)
    {
        std::unique_ptr<T> c = NewObject<T>();
        c->X = 1000 + column * m_columnWidth;
        c->Y = 1000 + row * m_rowHeight;
        c->LayoutPins();
        return static_cast<T*>(Board.AddComponent(std::move(c)));
    }

    // The front-panel element of a placed component, named as the program names it, set up by
    // setup (place, texts) and then linked both ways.
    template <class E, class C, class F>
    E* AddElement(C* component, F&& setup)
    {
        auto* element = static_cast<E*>(Design().AddElement(component->ElementClass()));
        element->ElementName = component->Prefix() + QString::number(component->Number);
        element->Component = component;
        setup(*element);
        component->SetLink(element);
        m_linked.push_back(component);
        return element;
    }

    // A wire from an output to an input in a later column: out along the output's row to its
    // lane, along the lane to the input's row, then in to the input.
    void Wire(const TBauteilPin& from, const TBauteilPin& to, int lane)
    {
        const int x = from.X + 20 * lane;
        if (from.Y == to.Y) {
            Board.AddWire(QPoint(from.X, from.Y), QPoint(to.X, to.Y));
            return;
        }
        Board.AddWire(QPoint(from.X, from.Y), QPoint(x, from.Y));
        Board.AddWire(QPoint(x, from.Y), QPoint(x, to.Y));
        Board.AddWire(QPoint(x, to.Y), QPoint(to.X, to.Y));
    }

    // Whether every input is driven by the output its wire was drawn from (tool is the name in
    // the messages).
    bool WiredAsBuilt(const std::vector<std::pair<const TBauteilPin*, const TBauteilPin*>>& wires,
                      const char* tool)
    {
        int32_t nets = 0;
        Board.NumberNets(nullptr, nets);
        Board.ResolveWireNets();
        bool all = true;
        for (const auto& [from, to] : wires)
            if (to->Source() != from) {
                std::fprintf(stderr, "%s: input %s is not wired as built\n", tool, qPrintable(to->Name()));
                all = false;
            }
        return all;
    }

    // Writes the project (tool is the name in the messages); false when it cannot be written.
    bool Save(const QString& fileName, const char* tool)
    {
        const QByteArray bytes = m_project.ProjectBytes();
        if (!WriteWholeFile(fileName, bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(fileName));
            return false;
        }
        std::printf("%s: %lld bytes\n", qPrintable(fileName), static_cast<long long>(bytes.size()));
        return true;
    }

private:
    TProjectFiles m_project;
    std::vector<TIOBauteil*> m_linked;  // components given an element by AddElement
};
