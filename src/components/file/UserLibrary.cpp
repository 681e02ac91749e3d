#include "components/file/UserLibrary.h"

#include "components/file/FileBlock.h"
#include "components/file/UserLibraryDlg.h"
#include "components/signal/SignalSupport.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/DynamicLibrary.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Paths.h"
#include "ui/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cstring>

// --- TUserLibrary ----------------------------------------------------------------------------

const char* const TUserLibrary::Names[EntryCount] = {
    "NumInputs", "NumOutputs", "NumInputsEx", "NumOutputsEx", "CNumInputsEx",
    "CNumOutputsEx", "InputName", "OutputName", "GetInputName", "GetOutputName",
    "InitValues", "CInitValues", "Configure", "CConfigure", "SimStart", "CSimStart",
    "SimStop", "CSimStop", "Calculate", "CCalculate", "CalculateEx", "CCalculateEx"};

TUserLibrary::TUserLibrary() = default;
TUserLibrary::~TUserLibrary() = default;

void TUserLibrary::Release()
{
    m_entries.fill(nullptr);
    m_library.reset();
}

bool TUserLibrary::Load(const QString& path)
{
    Release();
    m_error.clear();
    if (path.isEmpty())
        return false;
    QString reason;
    m_library = LoadDynamicLibrary(path, &reason);
    if (!m_library) {
        m_error = Lang3Q("Die Bibliothek kann nicht geladen werden: ",
                         "The library cannot be loaded: ",
                         "La bibliothèque ne peut pas être chargée : ")
                  + reason;
        return false;
    }
    bool any = false;
    for (int e = 0; e < EntryCount; ++e) {
        void* address = m_library->Symbol(Names[e]);
        if (!address)
            address = m_library->Symbol((QByteArray("_") + Names[e]).constData());
        m_entries[size_t(e)] = address;
        any = any || address;
    }
    if (!any)
        m_error = Lang3Q("Die Bibliothek exportiert keine der Funktionen einer DLL-Komponente.",
                         "The library exports none of the functions of a DLL component.",
                         "La bibliothèque n'exporte aucune fonction d'un composant DLL.");
    return any;
}

// --- The user's agreement ------------------------------------------------------------------

namespace {

const QString kAgreedSection = QStringLiteral("UserLibraries");

QString AgreementFile()
{
    return ProgramPath(QStringLiteral("Settings\\LIBRARIES.INI"));
}

QString FullPath(const QString& file)
{
    return file.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

// As the settings file keeps it: the settings are single-byte text, a path may be any.
QString StoredPath(const QString& file)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(FullPath(file), "/"));
}

bool Agreed(const TIniFile& ini, const QString& stored)
{
    for (const QString& key : ini.ReadSection(kAgreedSection))
        if (ini.ReadString(kAgreedSection, key, QString()) == stored)
            return true;
    return false;
}

} // namespace

bool UserLibraryAgreed(const QString& file)
{
    if (Ctx().RuntimeMode)
        return true;
    if (file.isEmpty() || Ctx().ProgramFolder.isEmpty())
        return false;
    return Agreed(TIniFile(AgreementFile()), StoredPath(file));
}

bool AgreeToUserLibrary(const QString& file)
{
    if (file.isEmpty() || Ctx().ProgramFolder.isEmpty())
        return false;
    TIniFile ini(AgreementFile());
    const QString stored = StoredPath(file);
    if (Agreed(ini, stored))
        return true;
    int n = int(ini.ReadSection(kAgreedSection).size()) + 1;
    while (ini.ValueExists(kAgreedSection, QStringLiteral("File%1").arg(n)))
        ++n;
    ini.WriteString(kAgreedSection, QStringLiteral("File%1").arg(n), stored);
    const bool written = ini.UpdateFile();
    if (!written)
        ini.DiscardChanges();
    return written;
}

void AskForWaitingLibraries(const std::vector<TIOBauteil*>& components, const QString& project)
{
    QHash<QString, bool> answers;  // by full path
    for (TIOBauteil* component : components) {
        auto* dll = dynamic_cast<TBTDLL*>(component);
        if (!dll || !dll->WaitsForAgreement() || dll->Refused())
            continue;
        const QString path = FullPath(dll->LibraryFile);
        auto answer = answers.find(path);
        if (answer == answers.end()) {
            bool yes = UserLibraryAgreed(path);
            if (!yes) {
                const QString name = project.isEmpty()
                                         ? Lang3Q("(nicht gespeichert)", "(not saved)", "(non enregistré)")
                                         : QDir::toNativeSeparators(project);
                yes = MessageDlg(Lang3Q("Das Projekt \"%1\" verwendet die Bibliothek\n\"%2\".\n\n"
                                        "Beim Laden führt eine Bibliothek ihren eigenen Code mit Ihren "
                                        "Rechten aus. Laden Sie sie nur, wenn Sie ihr und der Herkunft "
                                        "des Projekts vertrauen.\n\nDie Bibliothek laden?",
                                        "The project \"%1\" uses the library\n\"%2\".\n\n"
                                        "When it is loaded, a library runs its own code with your "
                                        "rights. Load it only if you trust it and where the project "
                                        "came from.\n\nLoad the library?",
                                        "Le projet \"%1\" utilise la bibliothèque\n\"%2\".\n\n"
                                        "Au chargement, une bibliothèque exécute son propre code avec "
                                        "vos droits. Ne la chargez que si vous lui faites confiance, "
                                        "ainsi qu'à la provenance du projet.\n\nCharger la "
                                        "bibliothèque ?")
                                     .arg(name, QDir::toNativeSeparators(path)),
                                 mtWarning, mbYesNo, TBTDLL::Description.HelpContext, mrNo) == mrYes;
                // Not written (a folder without rights): loaded now, asked again next time.
                if (yes)
                    AgreeToUserLibrary(path);
            }
            answer = answers.insert(path, yes);
        }
        if (answer.value())
            dll->LoadWaitingLibrary();
        else
            dll->Refuse();
    }
}

// --- TBTDLL ----------------------------------------------------------------------------------

const TComponentDescription TBTDLL::Description{
    .Name = "TBTDLL", .Prefix = {"DLL"}, .HelpContext = 18515,
    .TypeName = {"DLL-Import", "DLL import", "Import DLL"}, .Inputs = {0, 0, kValues},
    .Outputs = {0, 0, kValues}, .Category = TPaletteCategory::AllgemeinPC};

TBTDLL::TBTDLL()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, true);
    DataVersion = 5;
}

TBTDLL::~TBTDLL() = default;

void TBTDLL::DblUserFromExt()
{
    for (int i = 0; i < kValues; ++i)
        DblUser[size_t(i)] = static_cast<double>(ExtUser[size_t(i)]);
}

void TBTDLL::ExtUserFromDbl()
{
    for (int i = 0; i < kValues; ++i)
        ExtUser.Set(size_t(i), DblUser[size_t(i)]);
}

QString TBTDLL::Text(int i) const
{
    const auto& buffer = m_texts[size_t(i)];
    return FromCp1252(buffer.data(), qsizetype(strnlen(buffer.data(), buffer.size())));
}

bool TBTDLL::Load(const QString& fileName)
{
    LibraryFile = fileName;
    const bool loaded = Library.Load(fileName);
    UpdatePins();
    if (Library.Has(TUserLibrary::InitValues))
        Library.Get<TvInit>(TUserLibrary::InitValues)(ExtOutputs.data(), ExtUser.data());
    if (Library.Has(TUserLibrary::CInitValues)) {
        DblUserFromExt();
        Library.Get<TvCInit>(TUserLibrary::CInitValues)(DblOutputs.data(), DblUser.data());
        ExtUserFromDbl();
    }
    return loaded;
}

void TBTDLL::LoadWaitingLibrary()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_refused = false;
    const TExtendedValues stored = ExtUser;
    Load(LibraryFile);
    if (m_storedValues) {
        ExtUser = stored;
        DblUserFromExt();
        UpdatePins();
    }
}

QString TBTDLL::WaitingText() const
{
    if (!m_waiting)
        return QString();
    return m_refused ? Lang3Q("Die Bibliothek ist nicht geladen: Sie haben dem Laden nicht zugestimmt.",
                              "The library is not loaded: you did not agree to load it.",
                              "La bibliothèque n'est pas chargée : vous n'avez pas accepté de la "
                              "charger.")
                     : Lang3Q("Die Bibliothek ist noch nicht geladen: Sie wird beim Start des Laufs "
                              "geladen, wenn Sie zustimmen.",
                              "The library is not loaded yet: it is loaded at the start of a run "
                              "once you agree.",
                              "La bibliothèque n'est pas encore chargée : elle sera chargée au "
                              "démarrage de l'exécution si vous l'acceptez.");
}

void TBTDLL::UpdatePins()
{
    int inputs = 0;
    int outputs = 0;
    using E = TUserLibrary;
    if (Library.Has(E::NumInputs))
        inputs = Library.Get<TvCount>(E::NumInputs)();
    if (Library.Has(E::NumOutputs))
        outputs = Library.Get<TvCount>(E::NumOutputs)();
    if (Library.Has(E::NumInputsEx))
        inputs = Library.Get<TvCountEx>(E::NumInputsEx)(ExtUser.data());
    if (Library.Has(E::NumOutputsEx))
        outputs = Library.Get<TvCountEx>(E::NumOutputsEx)(ExtUser.data());
    if (Library.Has(E::CNumInputsEx))
        inputs = Library.Get<TvCCountEx>(E::CNumInputsEx)(DblUser.data());
    if (Library.Has(E::CNumOutputsEx))
        outputs = Library.Get<TvCCountEx>(E::CNumOutputsEx)(DblUser.data());
    // The arrays hold 101 values; a library asking for more gets 101 pins.
    SetInputCount(std::min(inputs, kValues));
    SetOutputCount(std::min(outputs, kValues));
    NameInputs();
    NameOutputs();
}

void TBTDLL::NamePinsFrom(std::vector<std::unique_ptr<TBauteilPin>>& pins,
                          TUserLibrary::TEntry prefixed, TUserLibrary::TEntry terminated)
{
    const bool outputs = &pins == &Outputs;
    for (int k = 0; k < int(pins.size()); ++k) {
        TBauteilPin& pin = *pins[size_t(outputs ? int(pins.size()) - 1 - k : k)];
        std::array<char, TAVRINOL_NAME_SIZE> name{};
        if (Library.Has(prefixed)) {
            name.fill(0);
            Library.Get<TvName>(prefixed)(k, name.data());
            const int length = static_cast<uint8_t>(name[0]);
            pin.SetName(FromCp1252(name.data() + 1, std::min(length, TAVRINOL_NAME_SIZE - 1)).left(10));
        }
        if (Library.Has(terminated)) {
            name.fill(0);
            Library.Get<TvName>(terminated)(k, name.data());
            name.back() = 0;
            pin.SetName(FromCp1252(name.data(), qsizetype(strlen(name.data()))).left(10));
        }
    }
}

void TBTDLL::NameInputs()
{
    TGrundBT::NameInputs();
    NamePinsFrom(Inputs, TUserLibrary::InputName, TUserLibrary::GetInputName);
}

void TBTDLL::NameOutputs()
{
    TGrundBT::NameOutputs();
    NamePinsFrom(Outputs, TUserLibrary::OutputName, TUserLibrary::GetOutputName);
}

void TBTDLL::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, QFileInfo(FileWrites::NamePart(LibraryFile)).completeBaseName(),
                      SymbolColor);
}

void TBTDLL::WriteData(TWriter& writer)
{
    TGrundBT::WriteData(writer);
    writer.WriteString(m_waiting ? m_storedName : LibraryFile);
    for (size_t i = 0; i < ExtUser.size(); ++i)
        writer.WriteFloat(ExtUser[i]);
}

void TBTDLL::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    const int32_t stored = DataVersion;
    DataVersion = 5;
    m_storedName = reader.ReadString();
    const QString file = FindDataFile(m_storedName);
    m_storedValues = stored >= 5;
    m_refused = false;
    // Loading runs the library's code: a library the project names waits for the user's
    // agreement, with the stored pins. One that is not there loads nothing and is tried as ever.
    m_waiting = QFileInfo(file).isFile() && !UserLibraryAgreed(file);
    if (m_waiting) {
        Library.Release();
        LibraryFile = file;
    } else {
        Load(file);
    }
    if (m_storedValues) {
        for (size_t i = 0; i < ExtUser.size(); ++i)
            ExtUser.Set(i, reader.ReadFloat());
        DblUserFromExt();
        if (!m_waiting)
            UpdatePins();
    }
}

int TBTDLL::EditProperties()
{
    ExtUser.Set(100, Number);
    DblUserFromExt();
    TDLLDlg dialog(*this);
    const int result = ShowModal(dialog);
    // A waiting library the user did not choose in the dialog keeps waiting, pins and all.
    if (result == mrOk && m_waiting && !dialog.MayLoad())
        return result;
    if (result == mrOk) {
        m_waiting = false;
        if (!Load(dialog.FileName) && !LibraryFile.isEmpty())
            MessageDlg(Library.Error(), mtError, mbOK);
        if (Library.Has(TUserLibrary::CConfigure))
            ExtUserFromDbl();
        UpdatePins();
    }
    return result;
}

QString TBTDLL::GetHint() const
{
    const QString hint = FileWrites::HintWithFile(TGrundBT::GetHint(), LibraryFile);
    return m_waiting ? hint + u'\r' + WaitingText() : hint;
}

void TBTDLL::PrepareInputs(bool texts)
{
    for (int i = 0; i < InputCount; ++i) {
        const Extended level = GetInputLevel(i);
        ExtInputs.Set(size_t(i), level);
        DblInputs[size_t(i)] = static_cast<double>(level);
        if (texts) {
            // Texts longer than a buffer are cut to its 1000 characters.
            const QByteArray bytes = ToCp1252(GetInputText(i)).left(TAVRINOL_TEXT_SIZE - 1);
            auto& buffer = m_texts[size_t(i)];
            memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
            buffer[size_t(bytes.size())] = 0;
        }
    }
    ExtUser.Set(100, Number);
}

template <class Values>
void TBTDLL::Deliver(const Values& outputs, bool texts)
{
    for (int j = 0; j < OutputCount; ++j) {
        const int pin = OutputCount - 1 - j;
        if (texts) {
            m_texts[size_t(j)].back() = 0;
            SetOutputText(pin, Text(j));
        }
        SetOutputValue(pin, static_cast<Extended>(outputs[size_t(j)]));
    }
}

void TBTDLL::Calculate()
{
    using E = TUserLibrary;
    PrepareInputs(true);
    if (Library.Has(E::Calculate)) {
        Library.Get<TvCall>(E::Calculate)(ExtInputs.data(), ExtOutputs.data(), ExtUser.data());
        Deliver(ExtOutputs, false);
    }
    if (Library.Has(E::CCalculate)) {
        DblUserFromExt();
        Library.Get<TvCCall>(E::CCalculate)(DblInputs.data(), DblOutputs.data(), DblUser.data());
        Deliver(DblOutputs, false);
        ExtUserFromDbl();
    }
    if (Library.Has(E::CalculateEx)) {
        Library.Get<TvCallEx>(E::CalculateEx)(ExtInputs.data(), ExtOutputs.data(),
                                              ExtUser.data(), TextPointers.data());
        Deliver(ExtOutputs, true);
    }
    if (Library.Has(E::CCalculateEx)) {
        DblUserFromExt();
        Library.Get<TvCCallEx>(E::CCalculateEx)(DblInputs.data(), DblOutputs.data(),
                                                DblUser.data(), TextPointers.data());
        Deliver(DblOutputs, true);
        ExtUserFromDbl();
    }
}

void TBTDLL::CallAround(TUserLibrary::TEntry ext, TUserLibrary::TEntry dbl)
{
    PrepareInputs(false);
    if (Library.Has(ext)) {
        Library.Get<TvCall>(ext)(ExtInputs.data(), ExtOutputs.data(), ExtUser.data());
        Deliver(ExtOutputs, false);
    }
    if (Library.Has(dbl)) {
        DblUserFromExt();
        Library.Get<TvCCall>(dbl)(DblInputs.data(), DblOutputs.data(), DblUser.data());
        Deliver(DblOutputs, false);
        ExtUserFromDbl();
    }
}

void TBTDLL::SimReset()
{
    for (int i = 0; i < kValues; ++i)
        TextPointers[size_t(i)] = m_texts[size_t(i)].data();
    CallAround(TUserLibrary::SimStart, TUserLibrary::CSimStart);
}

void TBTDLL::SimEnd()
{
    CallAround(TUserLibrary::SimStop, TUserLibrary::CSimStop);
}
