#pragma once
// For tests of the message-box layer's boxes of a run (MessageBox.h): an OK box raised while a
// run is going is queued, shown by the event loop beside the windows and waits for nobody, so
// the run goes on stepping while it stands open. A headless session prints it instead; this
// lets a test show such boxes as windows on the offscreen platform and watch them.

// For its lifetime the boxes of a run are shown as windows on the offscreen platform too (they
// wait for nobody); those still open are closed at its end.
class TScopedRunNoticeWindows {
public:
    TScopedRunNoticeWindows();
    ~TScopedRunNoticeWindows();
    TScopedRunNoticeWindows(const TScopedRunNoticeWindows&) = delete;
    TScopedRunNoticeWindows& operator=(const TScopedRunNoticeWindows&) = delete;

private:
    bool m_previous;
};
