#pragma once
// The boxes of a run (MessageBox.h) beyond what every caller of the message-box layer uses: the
// counts shown after the steps, a peer's questions, and for tests the boxes as windows. An OK
// box raised while a run is going is queued, shown by the event loop beside the windows and
// waits for nobody, so the run goes on stepping while it stands open; any other box waits for
// its answer in a modal box of its own. A headless session prints them instead; the scopes at
// the end let a test show them as windows on the offscreen platform, as a user under a display
// would see them.

// Writes the failures told beyond the boxes of a run to standard error (each type and caption
// once) and shows in the last box how many there were: the run control calls it once a second
// and at the stop, so that such a failure costs its step no more than its count.
void ShowRunNoticeCounts();

// For its lifetime a question comes from a peer (the published page's request being carried
// out): nobody at the screen caused it, so during a run it is answered as nobody chose.
class TScopedPeerRequest {
public:
    TScopedPeerRequest();
    ~TScopedPeerRequest();
    TScopedPeerRequest(const TScopedPeerRequest&) = delete;
    TScopedPeerRequest& operator=(const TScopedPeerRequest&) = delete;

private:
    bool m_previous;
};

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
