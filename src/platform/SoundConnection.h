#pragma once
// The program's one connection to the sound server (PulseAudio's protocol), on a thread of its
// own: the media's sound (platform/SoundRelay.h), the sound modules' sounds
// (platform/SoundSample.h) and the audio inputs' recording (platform/SoundCapture.h) all go on it.
// The window's thread never waits for the server, whatever it does (silent, stopped, ended,
// absent): it hands what it wants to the connection's thread, and is answered by a timer of its
// own; only threads of the program's that may wait (the relay's) wait for the connection, at
// most 2 s.
//
// The connection is made when something first needs it, and made anew once it was lost (the
// server ended) or never made (no server, or one that did not answer within 2 s) when something
// needs it and its last try is a second past: a server started after the first sound, or started
// again, is found by the next medium, sound or recording. No sound server is started for it.

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

// On the connection's thread (or with it locked): a stream on it ends, none of its callbacks
// called any more; null after.
void EndSoundStream(pa_stream*& stream);

// What the server is to the program.
enum class TSoundServerAnswer {
    Answers,
    Absent,   // none, or it ended
    Silent,   // it takes the connection and does not answer
};

// The server's devices, asked where the window never waits.
struct TSoundDevices {
    TSoundServerAnswer server = TSoundServerAnswer::Absent;
    QStringList outputs;              // the sinks' descriptions
    QStringList inputs;               // the sources' descriptions (no sink's monitor), by index
    std::vector<std::string> inputNames;   // the same sources' names, for recording
};

class TSoundConnection {
public:
    // Made at its first use (its thread started, nothing asked of the server), and kept for the
    // program's life: relay threads may still use it at the program's end.
    static TSoundConnection& Get();
    TSoundConnection(const TSoundConnection&) = delete;
    TSoundConnection& operator=(const TSoundConnection&) = delete;

    // From any thread, never waiting: has the connection made where it is not and its last try
    // is a second past. False when the server is known not to answer and no try is due: what
    // needs it then goes without.
    bool Demand();
    // From any thread: whether a try to connect is under way.
    bool Connecting() const;
    // From any thread, never waiting: the connection's thread runs work soon, its lock held.
    void Run(std::function<void()> work);
    // From any thread, never waiting and without allocating (a step's): the connection's thread
    // calls every listener soon.
    void Nudge();
    // On the connection's thread: listener is called at each nudge and after each decision
    // (the server answered, was given up or lost). For the connection's life.
    void Listen(std::function<void()> listener);
    // On the connection's thread (or with it locked): the context while the server answers,
    // else null.
    pa_context* Context() const { return m_ready ? m_context : nullptr; }

    // For a thread that may wait: the connection, made where it is not (as Demand), waited for
    // until the server answered or was given up, or stopped() holds (asked again at each
    // Interrupt). With Answers, *context holds a reference the caller lets go (locked).
    TSoundServerAnswer Await(const std::function<bool()>& stopped, pa_context** context);
    // Every Await asks its stopped() again.
    void Interrupt();
    // Locks the connection for a scope: its thread calls nothing meanwhile. Not in the window's
    // thread, whose work goes through Run.
    class TLocked {
    public:
        TLocked();
        ~TLocked();
        TLocked(const TLocked&) = delete;
        TLocked& operator=(const TLocked&) = delete;
    };
    pa_threaded_mainloop* Loop() const { return m_loop; }

    // From the window's thread: the server's devices, answered in the window's thread once it
    // answered or was given up (no devices then), never before this call returns. Asks made
    // while one is asked share its answer.
    void AskDevices(std::function<void(const TSoundDevices&)> answered);

    // For tests, whose sound servers come and go: the connection is let go (as lost), and the
    // next need makes it anew at once.
    void ForgetForTesting();

private:
    TSoundConnection();
    // On the connection's thread.
    void Woken();
    // Lets go of the connection there is (lost, or never answered).
    void LetGo();
    void Connect();
    void Decided(TSoundServerAnswer answer);
    // Lists the devices (their answer for the window), or answers at once without a server.
    void ListDevices();
    void ListDone(int which);
    void EndListing(TSoundServerAnswer answer);
    // For the window to take.
    void Listed(std::shared_ptr<TSoundDevices> devices);
    static void OnState(pa_context* context, void* self);
    // The window's thread: answers the asks once the devices are listed.
    void LookForDevices();

    pa_threaded_mainloop* m_loop = nullptr;
    int m_wake = -1;   // an eventfd the connection's thread watches
    // The connection's thread alone (and Context, read with the connection locked).
    pa_context* m_context = nullptr;
    bool m_ready = false;
    pa_time_event* m_trying = nullptr;   // the deadline of a connection not yet answered
    std::vector<std::function<void()>> m_listeners;
    bool m_listing = false;
    pa_operation* m_listOps[2] = {nullptr, nullptr};   // sinks, sources
    pa_time_event* m_listDeadline = nullptr;
    TSoundDevices m_listed;

    mutable std::mutex m_mutex;   // what follows, taken after the connection's lock, never before
    std::condition_variable m_decided;
    bool m_connecting = false;
    TSoundServerAnswer m_answer = TSoundServerAnswer::Absent;
    bool m_tried = false;
    std::chrono::steady_clock::time_point m_lastTry;
    std::vector<std::function<void()>> m_work;
    bool m_devicesWanted = false;
    std::shared_ptr<TSoundDevices> m_devices;   // listed, not yet taken by the window

    // The window's thread alone.
    std::vector<std::function<void(const TSoundDevices&)>> m_asked;
};
