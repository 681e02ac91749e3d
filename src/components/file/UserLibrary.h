#pragma once
// A component of the user's own: a shared library exporting the entry points of
// UserLibraryInterface.h. The component asks it for its pins, calls it at the start of a run,
// in every step and at the end, and hands it arrays of input, output and user values and the
// text buffers. A library that cannot be loaded leaves the component without pins and calls.
//
// Loading a library runs its code, so reading a project loads none: a library the project
// names waits with the pins and values the project stores (and writes them back unchanged),
// and a run treats it as a component without a library until it is loaded at a run's start or
// on the user's word in the dialog. Only a file the user agreed to is loaded (chosen in the
// dialog; the agreement is bound to the file's content, owner and mode), opened once, judged
// (platform/JudgedFile.h) and loaded through that open file; a compiled program loads only the
// one its compile put beside it, judged the same way. What no library can be (no ELF shared
// object, a size no library has) is refused after its first bytes, before its content is read.

#include "components/file/UserLibraryInterface.h"
#include "core/model/GrundBT.h"

#include <array>
#include <memory>
#include <vector>

class TAgreements;
class TDynamicLibrary;
class TJudgedFile;

// A loaded user library and its entry points.
class TUserLibrary {
public:
    enum TEntry {
        NumInputs, NumOutputs, NumInputsEx, NumOutputsEx, CNumInputsEx, CNumOutputsEx,
        InputName, OutputName, GetInputName, GetOutputName, InitValues, CInitValues,
        Configure, CConfigure, SimStart, CSimStart, SimStop, CSimStop, Calculate, CCalculate,
        CalculateEx, CCalculateEx, EntryCount
    };
    static const char* const Names[EntryCount];

    TUserLibrary();
    ~TUserLibrary();
    TUserLibrary(TUserLibrary&&) noexcept;
    TUserLibrary& operator=(TUserLibrary&&) noexcept;
    // Releases the library before, then loads this one and resolves its entry points: the file
    // judged as it is opened, agreed to by the user (looked up in agreements when given), and
    // loaded through that open file. A compiled program takes only the file of that name
    // beside it, not through a link, and asks for no agreement. False (with Error) when any of
    // it fails or it exports none of the entry points.
    bool Load(const QString& path, TAgreements* agreements = nullptr);
    void Release();
    bool Has(TEntry e) const { return m_entries[e] != nullptr; }
    template <class F>
    F Get(TEntry e) const
    {
        return reinterpret_cast<F>(m_entries[e]);
    }
    bool IsLoaded() const { return m_library != nullptr; }
    // Why the last Load failed, in the current language; empty after a success.
    const QString& Error() const { return m_error; }
    // True when the last Load failed because nothing exists under the name.
    bool Missing() const { return m_missing; }

private:
    std::unique_ptr<TDynamicLibrary> m_library;
    std::array<void*, EntryCount> m_entries{};
    QString m_error;
    bool m_missing = false;
};

// The 101 80-bit values of one array as the library reads them: 10 bytes apart, packed.
class TExtendedValues {
public:
    Extended operator[](size_t i) const { return TvGetExtended(m_values.data(), int(i)); }
    void Set(size_t i, Extended value) { TvSetExtended(m_values.data(), int(i), value); }
    TvExtended* data() { return m_values.data(); }
    static constexpr size_t size() { return TAVRINOL_USER_VALUES; }

private:
    std::array<TvExtended, TAVRINOL_USER_VALUES> m_values{};
};
static_assert(sizeof(TvExtended) == 10 && sizeof(TExtendedValues) == 10 * TAVRINOL_USER_VALUES);

// The user's agreement to a library file, kept in Settings/LIBRARIES.INI (section
// "UserLibraries") for the file as it is: its content (SHA-256), owner, mode, size and times.
// A file that changed in any of them is agreed to no more. A file is read (hashed) only where
// its owner, mode, size and times match an agreement, so a file never agreed to costs an open.
enum class TAgreement { Agreed, Changed, None };
TAgreement UserLibraryAgreement(const TJudgedFile& file);
// Remembers the user's agreement to the open file; false when it is larger than any library or
// the settings cannot be written (an agreement then holds until the program ends); a write that
// waits for the settings file's turn is made when it comes.
bool AgreeToUserLibrary(const TJudgedFile& file);

struct TAgreedFile;
// The agreements as one run's start reads them: the settings read once, and each file looked
// up (hashed) once however many components name it.
class TAgreements {
public:
    TAgreements();
    ~TAgreements();
    TAgreements(const TAgreements&) = delete;
    TAgreements& operator=(const TAgreements&) = delete;
    TAgreement Of(const TJudgedFile& file);

private:
    struct TLookup;
    std::vector<TAgreedFile> m_agreed;
    std::vector<TLookup> m_looked;
};

class TBTDLL;
// At a run's start: loads into the components the libraries they wait for that the user agreed
// to (in a compiled program, the one beside it), and tells once, after the start and without
// holding the run up, which were not loaded and why: the run goes on without them.
void LoadWaitingLibraries(const std::vector<TIOBauteil*>& components, const QString& project);

class TBTDLL : public TGrundBT {
public:
    TV_CLASS_NAME(TBTDLL)
    TBTDLL();
    ~TBTDLL() override;
    static const TComponentDescription Description;
    static constexpr int kValues = TAVRINOL_USER_VALUES;

    QString LibraryFile;
    TUserLibrary Library;
    TExtendedValues ExtInputs, ExtOutputs, ExtUser;
    std::array<double, kValues> DblInputs{}, DblOutputs{}, DblUser{};
    std::array<char*, kValues> TextPointers{};

    // Loads the library (see TUserLibrary::Load), updates the pins and runs the library's
    // initialisation. False when it could not be loaded.
    bool Load(const QString& fileName);
    // The library the project names waits to be loaded (a run's start, the dialog); Told: a
    // run's start could not load it and said why.
    bool WaitsForAgreement() const { return m_waiting; }
    bool Told() const { return !m_notLoaded.isEmpty(); }
    // Loads the waiting library as reading the record would have: initialisation, then the
    // stored values. When it cannot be loaded the component keeps waiting, its pins as they
    // were, and *why says why (empty for a file that does not exist).
    bool LoadWaitingLibrary(QString* why = nullptr, TAgreements* agreements = nullptr);
    // Remembers why a run's start did not load the waiting library (its hint and dialog say it).
    void SetNotLoaded(const QString& why) { m_notLoaded = why; }
    // Why the component has no library while it waits (current language).
    QString WaitingText() const;
    void UpdatePins();
    // The text in buffer i.
    QString Text(int i) const;

    void Paint(TCanvas& canvas) override;
    void WriteData(TWriter& writer) override;
    void ReadData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    QString GetHint() const override;
    void Calculate() override;
    void SimReset() override;
    void SimEnd() override;
    void NameInputs() override;
    void NameOutputs() override;

    void DblUserFromExt();
    void ExtUserFromDbl();

private:
    // After a library was loaded into Library: pins and the library's initialisation.
    void StartLibrary();
    void PrepareInputs(bool texts);
    // Output j from the top takes value(j).
    template <class Values>
    void Deliver(const Values& outputs, bool texts);
    // The start and end calls: register form, then standard form.
    void CallAround(TUserLibrary::TEntry ext, TUserLibrary::TEntry dbl);
    void NamePinsFrom(std::vector<std::unique_ptr<TBauteilPin>>& pins, TUserLibrary::TEntry prefixed,
                      TUserLibrary::TEntry terminated);

    std::array<std::array<char, TAVRINOL_TEXT_SIZE>, kValues> m_texts{};
    bool m_waiting = false;
    QString m_notLoaded;           // why a run's start did not load the waiting library
    bool m_storedValues = false;   // the record held the user values
    QString m_storedName;          // the name as the record holds it, written back while waiting
};
