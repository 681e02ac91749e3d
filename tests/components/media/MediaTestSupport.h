#pragma once
// Shared by the media tests: the component fixture, elements linked to their components as
// the application core links them, and a browser view of the test's own.

#include "components/ComponentTestSupport.h"
#include "components/LinkedElement.h"

#include "components/media/RegisterMedia.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/elements/media/BrowserControl.h"

#include <QStringList>
#include <QWidget>

#include <memory>

using MediaFixture = TComponentTest<RegisterMediaComponents, true>;

// A browser view that records what it is told; the test decides when it is busy and which
// page it shows.
class TFakeBrowserControl : public TBrowserControl {
public:
    explicit TFakeBrowserControl(QWidget* parent, QStringList* log)
        : m_widget(new QWidget(parent)), m_log(log)
    {
    }
    ~TFakeBrowserControl() override { delete m_widget; }

    QWidget* Widget() override { return m_widget; }
    void Navigate(const QString& address) override { *m_log << QStringLiteral("go ") + address; }
    void Refresh() override { *m_log << QStringLiteral("refresh"); }
    void GoForward() override { *m_log << QStringLiteral("forward"); }
    void GoBack() override { *m_log << QStringLiteral("back"); }
    bool Busy() const override { return busy; }
    QString LocationURL() const override { return url; }
    QString LocationName() const override { return title; }
    void SetSilent(bool s) override { silent = s; }

    bool busy = false;
    bool silent = false;
    QString url, title;

private:
    QWidget* m_widget;
    QStringList* m_log;
};

// Makes fake views for its lifetime; `last` is the one made last, `log` what they were told.
struct TFakeBrowsers {
    TFakeBrowsers()
    {
        SetBrowserControlFactory([this](QWidget* parent) {
            last = new TFakeBrowserControl(parent, &log);
            ++made;
            return last;
        });
    }
    ~TFakeBrowsers() { SetBrowserControlFactory(nullptr); }
    TFakeBrowserControl* last = nullptr;
    int made = 0;
    QStringList log;
};
