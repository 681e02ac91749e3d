#include "components/file/UserLibrary.h"

#include "components/file/FileBlock.h"
#include "components/file/UserLibraryDlg.h"
#include "components/signal/SignalSupport.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/DynamicLibrary.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Paths.h"
#include "ui/Formats.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstring>
#include <utility>

// --- TUserLibrary ----------------------------------------------------------------------------

const char* const TUserLibrary::Names[EntryCount] = {
    "NumInputs", "NumOutputs", "NumInputsEx", "NumOutputsEx", "CNumInputsEx",
    "CNumOutputsEx", "InputName", "OutputName", "GetInputName", "GetOutputName",
    "InitValues", "CInitValues", "Configure", "CConfigure", "SimStart", "CSimStart",
    "SimStop", "CSimStop", "Calculate", "CCalculate", "CalculateEx", "CCalculateEx"};

TUserLibrary::TUserLibrary() = default;
TUserLibrary::~TUserLibrary() = default;

TUserLibrary::TUserLibrary(TUserLibrary&& other) noexcept
    : m_library(std::move(other.m_library))
    , m_entries(std::exchange(other.m_entries, {}))
    , m_error(std::move(other.m_error))
    , m_missing(other.m_missing)
{
}

TUserLibrary& TUserLibrary::operator=(TUserLibrary&& other) noexcept
{
    if (this != &other) {
        Release();
        m_library = std::move(other.m_library);
        m_entries = std::exchange(other.m_entries, {});
        m_error = std::move(other.m_error);
        m_missing = other.m_missing;
    }
    return *this;
}

void TUserLibrary::Release()
{
    m_entries.fill(nullptr);
    m_library.reset();
}

namespace {

QString NotLoadableText(const QString& reason)
{
    return Lang3Q("Die Bibliothek kann nicht geladen werden: ", "The library cannot be loaded: ",
                  "La bibliothèque ne peut pas être chargée : ")
           + reason;
}

QString NotAgreedText(const QString& file, TAgreement agreement)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (agreement == TAgreement::Changed)
        return Lang3Q("Die Bibliothek \"%1\" wird nicht geladen: Sie hat sich geändert (Inhalt, "
                      "Besitzer oder Rechte), seit Sie dem Laden zugestimmt haben. Wählen Sie sie "
                      "erneut mit \"DLL importieren...\", wenn Sie ihr vertrauen.",
                      "The library \"%1\" is not loaded: it has changed (content, owner or "
                      "permissions) since you agreed to load it. Choose it again with \"Import "
                      "DLL...\" if you trust it.",
                      "La bibliothèque \"%1\" n'est pas chargée : elle a changé (contenu, "
                      "propriétaire ou droits) depuis que vous avez accepté de la charger. "
                      "Choisissez-la de nouveau avec \"Importer DLL...\" si vous lui faites "
                      "confiance.")
            .arg(shown);
    return Lang3Q("Die Bibliothek \"%1\" wird nicht geladen: Sie haben dem Laden dieser Datei "
                  "nicht zugestimmt. Beim Laden führt eine Bibliothek ihren eigenen Code mit Ihren "
                  "Rechten aus; wählen Sie sie mit \"DLL importieren...\", wenn Sie ihr und der "
                  "Herkunft des Projekts vertrauen.",
                  "The library \"%1\" is not loaded: you did not agree to load this file. When it "
                  "is loaded, a library runs its own code with your rights; choose it with "
                  "\"Import DLL...\" if you trust it and where the project came from.",
                  "La bibliothèque \"%1\" n'est pas chargée : vous n'avez pas accepté de charger "
                  "ce fichier. Au chargement, une bibliothèque exécute son propre code avec vos "
                  "droits ; choisissez-la avec \"Importer DLL...\" si vous lui faites confiance, "
                  "ainsi qu'à la provenance du projet.")
        .arg(shown);
}

} // namespace

bool TUserLibrary::Load(const QString& path)
{
    Release();
    m_error.clear();
    m_missing = false;
    if (path.isEmpty())
        return false;
    QString reason;
    if (LibraryLoaderInstalled()) {
        m_library = LoadDynamicLibrary(path, &reason);
    } else {
        // Opened once, judged, agreed to as it is, and loaded through that open file.
        const TJudgedFile file = OpenLibraryFile(path);
        if (!file.IsOpen()) {
            m_missing = file.Missing();
            m_error = NotLoadableText(file.Reason());
            return false;
        }
        const TAgreement agreement = Ctx().RuntimeMode ? TAgreement::Agreed : UserLibraryAgreement(file);
        if (agreement != TAgreement::Agreed) {
            m_error = NotAgreedText(file.RealPath(), agreement);
            return false;
        }
        m_library = LoadLibraryFile(file, &reason);
    }
    if (!m_library) {
        m_error = NotLoadableText(reason);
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

// One agreement as the settings file keeps it: "<SHA-256> <owner> <mode> <real path>", the
// path percent-encoded (the settings are single-byte text; a path may be any).
struct TAgreedFile {
    QByteArray hash;
    uint owner = 0;
    uint mode = 0;
    QString path;

    static TAgreedFile Of(const TJudgedFile& file)
    {
        return {file.ContentHash().toHex(), uint(file.Owner()), uint(file.Mode()), file.RealPath()};
    }
    static TAgreedFile Parse(const QString& stored)
    {
        const QStringList parts = stored.split(u' ');
        TAgreedFile agreed;
        if (parts.size() != 4 || parts[0].size() != 64)
            return agreed;  // an older entry, by path alone: agreed to no more
        bool ownerOk = false;
        bool modeOk = false;
        agreed.hash = parts[0].toLatin1();
        agreed.owner = parts[1].toUInt(&ownerOk);
        agreed.mode = parts[2].toUInt(&modeOk, 8);
        agreed.path = QUrl::fromPercentEncoding(parts[3].toLatin1());
        if (!ownerOk || !modeOk)
            agreed.hash.clear();
        return agreed;
    }
    QString Stored() const
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(QString::fromLatin1(hash), QString::number(owner), QString::number(mode, 8),
                 QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    }
    bool SameFileAs(const TAgreedFile& other) const
    {
        return !hash.isEmpty() && hash == other.hash && owner == other.owner && mode == other.mode;
    }
};

// Agreements that the settings file could not keep hold until the program ends.
std::vector<TAgreedFile>& SessionAgreements()
{
    static std::vector<TAgreedFile> agreed;
    return agreed;
}

} // namespace

TAgreement UserLibraryAgreement(const TJudgedFile& file)
{
    if (!file.IsOpen())
        return TAgreement::None;
    const TAgreedFile now = TAgreedFile::Of(file);
    std::vector<TAgreedFile> agreed = SessionAgreements();
    if (!Ctx().ProgramFolder.isEmpty()) {
        const TIniFile ini(AgreementFile());
        for (const QString& key : ini.ReadSection(kAgreedSection))
            agreed.push_back(TAgreedFile::Parse(ini.ReadString(kAgreedSection, key, QString())));
    }
    bool changed = false;
    for (const TAgreedFile& a : agreed) {
        if (a.SameFileAs(now))
            return TAgreement::Agreed;
        changed = changed || a.path == now.path;
    }
    return changed ? TAgreement::Changed : TAgreement::None;
}

bool AgreeToUserLibrary(const TJudgedFile& file)
{
    if (!file.IsOpen())
        return false;
    const TAgreedFile now = TAgreedFile::Of(file);
    if (Ctx().ProgramFolder.isEmpty()) {
        SessionAgreements().push_back(now);
        return false;
    }
    TIniFile ini(AgreementFile());
    // The file's earlier agreement (another content, owner or mode) gives way to this one.
    const QStringList keys = ini.ReadSection(kAgreedSection);
    QString key;
    for (const QString& k : keys) {
        const TAgreedFile a = TAgreedFile::Parse(ini.ReadString(kAgreedSection, k, QString()));
        if (a.SameFileAs(now))
            return true;
        if (key.isEmpty() && (a.path == now.path || a.hash.isEmpty()))
            key = k;
    }
    if (key.isEmpty()) {
        int n = int(keys.size()) + 1;
        while (ini.ValueExists(kAgreedSection, QStringLiteral("File%1").arg(n)))
            ++n;
        key = QStringLiteral("File%1").arg(n);
    }
    ini.WriteString(kAgreedSection, key, now.Stored());
    const bool written = ini.UpdateFile();
    if (!written) {
        ini.DiscardChanges();
        SessionAgreements().push_back(now);
    }
    return written;
}

void LoadWaitingLibraries(const std::vector<TIOBauteil*>& components, const QString& project)
{
    QStringList notLoaded;
    for (TIOBauteil* component : components) {
        auto* dll = dynamic_cast<TBTDLL*>(component);
        if (!dll || !dll->WaitsForAgreement())
            continue;
        QString why;
        if (dll->LoadWaitingLibrary(&why) || why.isEmpty() || dll->Told())
            continue;
        dll->SetNotLoaded(why);
        notLoaded << dll->Designator() + Lang3Q(": ", ": ", " : ") + why;
    }
    if (notLoaded.isEmpty())
        return;
    // Told once the run is going: a run never waits for a person.
    const QString name = project.isEmpty()
                             ? Lang3Q("(nicht gespeichert)", "(not saved)", "(non enregistré)")
                             : QDir::toNativeSeparators(project);
    MessageBoxAfterStep(Lang3Q("Der Lauf beginnt ohne diese Bibliotheken des Projekts \"%1\":",
                               "The run starts without these libraries of the project \"%1\":",
                               "L'exécution démarre sans ces bibliothèques du projet \"%1\" :")
                                .arg(name)
                            + QStringLiteral("\n\n") + notLoaded.join(QStringLiteral("\n\n")),
                        QString(), mtWarning);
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
    StartLibrary();
    return loaded;
}

void TBTDLL::StartLibrary()
{
    UpdatePins();
    if (Library.Has(TUserLibrary::InitValues))
        Library.Get<TvInit>(TUserLibrary::InitValues)(ExtOutputs.data(), ExtUser.data());
    if (Library.Has(TUserLibrary::CInitValues)) {
        DblUserFromExt();
        Library.Get<TvCInit>(TUserLibrary::CInitValues)(DblOutputs.data(), DblUser.data());
        ExtUserFromDbl();
    }
}

bool TBTDLL::LoadWaitingLibrary(QString* why)
{
    if (!m_waiting)
        return true;
    // Loaded apart first: a library that cannot be loaded leaves the stored pins as they are.
    TUserLibrary library;
    if (!library.Load(LibraryFile)) {
        if (why)
            *why = library.Missing() ? QString() : library.Error();
        return false;
    }
    m_waiting = false;
    m_notLoaded.clear();
    const TExtendedValues stored = ExtUser;
    Library = std::move(library);
    StartLibrary();
    if (m_storedValues) {
        ExtUser = stored;
        DblUserFromExt();
        UpdatePins();
    }
    return true;
}

QString TBTDLL::WaitingText() const
{
    if (!m_waiting)
        return QString();
    if (!m_notLoaded.isEmpty())
        return m_notLoaded;
    return Lang3Q("Die Bibliothek ist noch nicht geladen: Sie wird beim Start des Laufs geladen, "
                  "wenn Sie dieser Datei zugestimmt haben.",
                  "The library is not loaded yet: it is loaded at the start of a run once you "
                  "have agreed to this file.",
                  "La bibliothèque n'est pas encore chargée : elle sera chargée au démarrage de "
                  "l'exécution si vous avez accepté ce fichier.");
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
    m_storedValues = stored >= 5;
    m_notLoaded.clear();
    // Loading runs the library's code: reading loads none. A library the project names waits,
    // with the stored pins, for a run's start or the user's word in the dialog.
    Library.Release();
    // A name with a control character is looked for nowhere: loading refuses it as it stands.
    LibraryFile = VisibleName(m_storedName) == m_storedName ? FindDataFile(m_storedName) : m_storedName;
    m_waiting = !m_storedName.isEmpty();
    if (m_storedValues) {
        for (size_t i = 0; i < ExtUser.size(); ++i)
            ExtUser.Set(i, reader.ReadFloat());
        DblUserFromExt();
    }
}

int TBTDLL::EditProperties()
{
    ExtUser.Set(100, Number);
    DblUserFromExt();
    TDLLDlg dialog(*this);
    const int result = ShowModal(dialog);
    if (result != mrOk)
        return result;
    if (m_waiting && !dialog.Chosen()) {
        // The library the project names, on the user's OK: loaded when he agreed to it (the
        // dialog then listed it), else it keeps waiting with its stored pins.
        if (dialog.Library().IsLoaded()) {
            if (dialog.Library().Has(TUserLibrary::CConfigure))
                ExtUserFromDbl();
            QString why;
            if (!LoadWaitingLibrary(&why) && !why.isEmpty())
                MessageDlg(why, mtError, mbOK);
        }
        return result;
    }
    m_waiting = false;
    m_notLoaded.clear();
    if (!Load(dialog.FileName) && !LibraryFile.isEmpty())
        MessageDlg(Library.Error(), mtError, mbOK);
    if (Library.Has(TUserLibrary::CConfigure))
        ExtUserFromDbl();
    UpdatePins();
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
