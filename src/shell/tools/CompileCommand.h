#pragma once
// The compile command: turns the open project into a program of its own. It copies this
// program under the chosen name into the chosen folder, writes the project beside it as
// "comp.mod", copies the settings and the data files that the components name, and writes the
// device settings anew. A program not named "tavrinol40" starts in compiled-program mode on
// that "comp.mod" (see MainWindow).
//
// The compile writes only into a folder of the user's own that no one else may write, reached
// and judged entry by entry, never through a link another may have put there; it fills a new
// folder through its descriptor and puts it in place when it is done (whole, or where the
// folder at the name cannot be replaced whole, entry by entry inside it), so that the compiled
// folder holds only what the compile wrote (CompiledFolder.h). Data files go beside the program under their own
// names, as PathInFolder gives them (a name holding a control character is refused). A name the
// compile writes itself (the program, "comp.mod", the language file, "Settings" ...) or one that
// Qt or the system's loader reads beside a program is never taken by one, and of two data files
// of one name the second is refused; the user is told which files collide
// (CompiledProgramNames.h). Each data file is opened once, judged by what was opened and copied
// from that opening. A file the project names outside its folder and the program's Data folder,
// a private file (no other user can read it, by its mode or a folder above it), a hidden one and
// a large one go along only when the user agrees to the one question that lists them all, with
// their size. Data files larger together than that bound are copied while a progress window
// shows how far, and the user may stop the compile there.

#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/OpenedFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TCompiledFolder;
class TCompiler;
class TDesign;
class TFP_Element;
class TFrontplatte;
class TIOBauteil;
class TJudgedFile;
class TPlatine;
class TProjectFiles;

// The data files a component names that a compiled program needs beside it.
QStringList CompileDataFiles(const TIOBauteil& component);
// The program's own files a component needs beside the compiled program, found in the program
// folder: the maker's files of a device, the browser engine's module.
QStringList CompileProgramFiles(const TIOBauteil& component);
// The files a front-panel element names that a compiled program needs beside it.
QStringList CompileElementFiles(const TFP_Element& element);

// Writes the device settings of the board's hardware anew into fileName (sections of an older
// file go); the older file stays whole when the new one cannot be written. Not written (failed,
// or waiting for the file's turn) with *error.
TIniFile::TSave WriteHardwareSettingsFile(TPlatine& board, const QString& fileName,
                                          QString* error, TLinkPolicy links = TLinkPolicy::Follow);

class TCompileCommand {
public:
    TCompileCommand(TCompiler& window, TProjectFiles& project, TPlatine& mainBoard);
    ~TCompileCommand();

    // The running program (copied as the compiled one) and the program folder it comes from.
    QString ExecutableFile;
    QString ProgramFolder;
    TFrontplatte* FrontPanel = nullptr;
    // Starts the compiled program, the file written as it was opened and judged; empty:
    // started detached through that open file.
    std::function<bool(const TJudgedFile& program)> StartProgram;
    // The main window's status label ("Compilation..." while it works, "---" after it).
    std::function<void(const QString& text)> OnStatusText;
    // A data file above this size is asked about; data files above it together are copied with
    // the progress window and its Cancel button.
    qint64 LargeFileBytes = 100 * 1000 * 1000;

    // Fills the window for the open project: folder and program name.
    void Prepare();
    // The compile buttons; start: run the program afterwards. True when the program was made.
    bool CompileButtonClick(bool start);
    // True when the folder may be written: the way to it judged (missing folders above it made
    // for the user alone, where he may make them), nothing at its name or a folder of the
    // user's that no one else may write, and when one stood there (not one that holds the
    // project, this program or the user's home folder), the user agreed to the question that
    // names its owner and what becomes of it.
    bool PrepareTargetFolder(const QString& folder);
    // Everything into the new folder of the folder PrepareTargetFolder judged (program: a path
    // in it, TCompiledFolder::PathOf), which is then put in place; false when it stopped on an
    // error or was stopped, and the folder at the name stays as it was.
    bool CompileProject(const QString& program);
    // Copies one file with its status line; false (line "*** FEHLER ***") when it failed. A
    // copy that cannot be written is told at the end and makes the compile fail.
    bool CopyCompileFile(const QString& source, const QString& destination);
    // The same from a file opened before (not open: the source is missing). With copy given,
    // the copy is made by it (false with the reason; *cancelled when the user stopped it).
    bool CopyCompileFile(const TOpenedFile& source, const QString& destination,
                         const std::function<bool(QString* reason, bool* cancelled)>& copy = {});

    // The status lines (the window's list).
    QStringList StatusLines() const;

private:
    // Ends the compile with the status line "Abgebrochen.", removes the new folder with all it
    // got and says so, and tells the error (when not empty).
    bool Abort(const QString& error);
    // The lines that say where what stood at the folder's name was kept.
    void AddKeptLines();
    void AddLine(const QString& line);
    void AppendToLine(const QString& text);
    // A file to go beside the program.
    struct TDataFile {
        QString target;     // in the program's folder; empty: the name is none (PathInFolder)
        QString name;       // its name there (the source's, shown, when it is none)
        QString shown;      // the source as the user is told it
        QString collision;  // not copied: the file or the compile's own file of that name
        bool readBeside = false;  // not copied: a name Qt or the loader reads beside it
        TOpenedFile file;   // opened once when planned: what is judged is what is copied
        qint64 size = 0;    // of the opened file
        // Why it is asked about (outside the project's and the Data folder, private, hidden);
        // empty: it goes along without a question.
        QStringList concerns;
        bool declined = false;  // asked about, and the user said no
    };
    // The data files of the board (macros' boards included), the user libraries among them, and
    // their programs' own files.
    void CollectBoardFiles(TPlatine& board, QStringList& named, QStringList& libraries,
                           QStringList& own);
    // The element files of a front-panel page and of every page nested in it.
    void CollectDesignFiles(const TDesign& design, QStringList& named);
    // What goes beside program in folder, each file with its name, collisions found.
    void PlanDataFiles(const QString& folder, const QString& program);
    // Asks once whether the files asked about go along; No declines them all.
    void AskAboutDataFiles();
    // Copies the planned files; a collision, a name that is none and a declined file get their
    // lines. False when the user stopped it.
    bool CopyDataFiles();

    TCompiler& m_window;
    TProjectFiles& m_project;
    TPlatine& m_mainBoard;
    std::unique_ptr<TCompiledFolder> m_folder;  // judged by PrepareTargetFolder
    std::vector<TDataFile> m_dataFiles;
    QStringList m_collisions;
    QStringList m_readBeside;  // data files refused for a name Qt or the loader reads
    QStringList m_noNames;     // data files whose name is none in a folder
    QStringList m_failures;  // copies that could not be written, with the reason
};
