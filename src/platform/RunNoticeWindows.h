#pragma once
// For tests of the message-box layer's boxes as windows (MessageBox.h): an OK box raised while a
// run is going is queued, shown by the event loop beside the windows and waits for nobody, so
// the run goes on stepping while it stands open; any other box waits for its answer in a modal
// box of its own. A headless session prints them instead; these let a test show them as windows
// on the offscreen platform, as a user under a display would see them.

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

// For its lifetime a box that waits for its answer stands as a modal window on the offscreen
// platform too, in its own event loop: the test must close it (or see it closed).
class TScopedModalBoxWindows {
public:
    TScopedModalBoxWindows();
    ~TScopedModalBoxWindows();
    TScopedModalBoxWindows(const TScopedModalBoxWindows&) = delete;
    TScopedModalBoxWindows& operator=(const TScopedModalBoxWindows&) = delete;

private:
    bool m_previous;
};
