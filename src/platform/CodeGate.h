#pragma once
// The one place where this program loads code, starts programs and hands files and addresses
// to the desktop. A library or a program is taken only as a judged open file
// (platform/JudgedFile.h) and loaded or started through that very file, so that no one can
// put another file under its name in between. It alone sets the environment, and only the
// variables it names. A check of the build (tools/checks/CodeGate.cpp) refuses every call that
// loads code, starts a program or sets the environment in any other object of the shipped
// targets.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QUrl;
class TDynamicLibrary;
class TJudgedFile;
class TJudgedFolder;

// How long a loaded library stays: until its handle goes, or for the rest of the process (a
// module whose code may still run when the program ends).
enum class TLibraryLife { Handle, Process };

// Loads the judged file as a shared library through its open file. nullptr with *error (the
// loader's reason, naming the file by its real path) when it does not load.
std::unique_ptr<TDynamicLibrary> LoadLibraryFile(const TJudgedFile& file, QString* error,
                                                 TLibraryLife life = TLibraryLife::Handle);
// Lets Qt look for plugins in its own plugin folder alone, not in the program's folder or the
// folders QT_PLUGIN_PATH names (the search paths of every plugin kind). Called before the
// application object is made and once more after it, since making it adds the program's folder.
void KeepQtPluginsInQtsFolder();
// The variables of the environment this program sets; no other is set.
enum class TEnvironmentVariable {
    NoWebEngineSandbox,   // WebEngine's helper process runs without its sandbox
};
// Sets the variable to value, for this process and the programs it starts.
void SetEnvironmentVariable(TEnvironmentVariable variable, const QByteArray& value);
// Loads a library by its bare file name from the system's library folders, as the dynamic
// linker searches them (a maker's library installed for the system). A name with a folder or
// a control character is refused.
std::unique_ptr<TDynamicLibrary> LoadInstalledLibrary(const QString& bareName, QString* error,
                                                      TLibraryLife life = TLibraryLife::Handle);

// Starts the judged program detached from this one, in folder (empty: the current one), with
// the arguments after its own name; its input is empty, its output this program's. False with
// *error when it could not be started.
bool StartDetachedProgram(const TJudgedFile& program, const QStringList& arguments,
                          const QString& folder, QString* error);
// The same in the judged open folder, whatever its name has come to mean meanwhile.
bool StartDetachedProgram(const TJudgedFile& program, const QStringList& arguments,
                          const TJudgedFolder& folder, QString* error);

// A program started as a child of this one (the web-server program); whoever started it ends
// it (End) and so reaps it.
class TChildProgram {
public:
    explicit TChildProgram(qint64 pid) : m_pid(pid) {}
    ~TChildProgram();
    TChildProgram(const TChildProgram&) = delete;
    TChildProgram& operator=(const TChildProgram&) = delete;

    qint64 Pid() const { return m_pid; }
    bool Running();
    // Asks it to end and waits up to graceMs, then ends it hard.
    void End(int graceMs);

private:
    qint64 m_pid;
    bool m_ended = false;
};
// handed: descriptors the child gets as 3, 4 ... (the media process's socket); a child handed
// descriptors gets no other one of this program's above its standard ones, also none that this
// program was itself given open by whoever started it.
std::unique_ptr<TChildProgram> StartChildProgram(const TJudgedFile& program,
                                                 const QStringList& arguments, QString* error,
                                                 const std::vector<int>& handed = {});

// Runs the judged program and gives its standard output when it ends with 0 within
// timeoutMs; nothing when it fails, and it is ended when it takes longer.
std::optional<QByteArray> ProgramOutput(const TJudgedFile& program, const QStringList& arguments,
                                        int timeoutMs);

// Hands an address or a local file to the desktop's default application.
bool OpenWithDesktop(const QUrl& url);

// Splits a command line into arguments as a shell would (quotes kept together).
QStringList SplitCommandLine(const QString& line);
