#pragma once
// The front-panel element of the logic analyser: a frame that the analyser window fills. It
// gives the window ten hotkeys, the settings file keys, a property dialog (channel names and
// colours, background, hotkeys, hint), the published page with its controls, and stores its
// own size. Its background colour is the display's colour.

#include "frontpanel/FP_Element.h"
#include "frontpanel/WindowDock.h"

#include <QPointer>

class TMyAnalyser;

class TFP_Analyser : public TFP_Element {
public:
    FP_CLASS_NAME(TFP_Analyser)

    explicit TFP_Analyser(QWidget* owner = nullptr);
    ~TFP_Analyser() override;

    // Docks a window into the element (it becomes a child that fills it); nullptr undocks.
    // The user can drag the window out to float and back in; it ends with the element.
    void SetWindow(TMyAnalyser* window);
    TMyAnalyser* Window() const { return m_window; }
    TWindowDock* Dock() const { return m_dock; }

    // Hotkey actions: 1 "= T+", 2 "= T-", 3 "= SYS", 4 "= TME", 5 "= EXT", 6 "= TGD",
    // 7 "= TGS", 8 "= TRG" on press; 9 "= PRT" on release.
    void HotkeyPressed(int32_t action);
    void HotkeyReleased(int32_t action);
    static QStringList ActionNames();

    void WriteElementData(TWriter& writer) override;
    void ReadElementData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void SaveSettings(TIniFile& ini, const QString& path) override;
    bool LoadSettings(TIniFile& ini, const QString& path, bool checkOnly) override;
    void SetHintergrundFarbe(int32_t color) override;
    void WriteWebElement(QStringList& lines) override;
    void WriteWebSnapshot(QStringList& lines) override;
    void WriteWebImageMap(QStringList& lines) override;
    void WebAction(int32_t action) override;
    void WebSubmit(const QString& value) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the docked window into the frame (a floating one keeps its place).
    void FitWindow();
    TMyAnalyser* m_window = nullptr;
    QPointer<TWindowDock> m_dock;
};
