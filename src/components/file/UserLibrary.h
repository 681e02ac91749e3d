#pragma once
// A component of the user's own: a shared library exporting the entry points of
// UserLibraryInterface.h. The component asks it for its pins, calls it at the start of a run,
// in every step and at the end, and hands it arrays of input, output and user values and the
// text buffers. A library that cannot be loaded leaves the component without pins and calls.
//
// Loading a library runs its code, so a library that a project names is loaded only once the
// user agreed to that file (asked at the start of a run, remembered in the program's settings)
// or chose it in the dialog; a compiled program loads the one beside it. Until then the
// component keeps the pins and values the project stores and writes them back unchanged, and
// a run treats it as a component without a library.

#include "components/file/UserLibraryInterface.h"
#include "core/model/GrundBT.h"

#include <array>
#include <memory>
#include <vector>

class TDynamicLibrary;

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
    // Releases the library before, then loads this one and resolves its entry points. False
    // (with Error) when it cannot be loaded or exports none of them.
    bool Load(const QString& path);
    void Release();
    bool Has(TEntry e) const { return m_entries[e] != nullptr; }
    template <class F>
    F Get(TEntry e) const
    {
        return reinterpret_cast<F>(m_entries[e]);
    }
    // Why the last Load failed, in the current language; empty after a success.
    const QString& Error() const { return m_error; }

private:
    std::unique_ptr<TDynamicLibrary> m_library;
    std::array<void*, EntryCount> m_entries{};
    QString m_error;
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

// Whether the library file may be loaded without asking: in a compiled program always, in the
// editor once the user agreed to its full path (Settings/LIBRARIES.INI, section
// "UserLibraries").
bool UserLibraryAgreed(const QString& file);
// Remembers the user's agreement to the file; false when the settings cannot be written.
bool AgreeToUserLibrary(const QString& file);

class TBTDLL;
// Before a run: asks once for each library that components wait to load (naming the library
// and the project) and loads it into them when the user agrees; a refused one is not asked
// for again until the project is read anew.
void AskForWaitingLibraries(const std::vector<TIOBauteil*>& components, const QString& project);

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
    // The library the project names waits for the user's agreement (not loaded); Refused: the
    // user said no at a run's start.
    bool WaitsForAgreement() const { return m_waiting; }
    bool Refused() const { return m_refused; }
    void Refuse() { m_refused = true; }
    // Loads the waiting library as reading would have: initialisation, then the stored values.
    void LoadWaitingLibrary();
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
    bool m_refused = false;
    bool m_storedValues = false;   // the record held the user values
    QString m_storedName;          // the name as the record holds it, written back while waiting
};
