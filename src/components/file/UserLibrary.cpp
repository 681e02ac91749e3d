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
#include <optional>
#include <utility>

#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A user library larger than this is none: no component's library comes near it, and reading a
// larger file to check its content would hold a run's start for more than a second (SHA-256
// here reads about 100 MB a second).
constexpr qint64 kMaxLibraryBytes = qint64(64) << 20;

// Why the judged file can be no library this program loads (empty when it may be one): no ELF
// shared object of this program's word size, or, where its content is read for an agreement
// (bounded), larger than any library. Only its first bytes are read.
QString NoLibraryReason(const TJudgedFile& file, bool bounded)
{
    ElfW(Ehdr) header {};
    const bool shared =
        ::pread(file.Handle(), &header, sizeof header, 0) == ssize_t(sizeof header)
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0
        && header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
        && header.e_type == ET_DYN;
    if (!shared)
        return Lang3Q("\"%1\" ist keine gemeinsame Bibliothek (ELF).",
                      "\"%1\" is no shared library (ELF).",
                      "\"%1\" n'est pas une bibliothèque partagée (ELF).")
            .arg(QDir::toNativeSeparators(file.RealPath()));
    const qint64 size = file.Status().st_size;
    if (bounded && size > kMaxLibraryBytes)
        return Lang3Q("\"%1\" ist mit %2 MB zu groß für eine Bibliothek (höchstens %3 MB).",
                      "\"%1\" is too large for a library: %2 MB (at most %3 MB).",
                      "\"%1\" est trop grand pour une bibliothèque : %2 Mo (au plus %3 Mo).")
            .arg(QDir::toNativeSeparators(file.RealPath()), QString::number(size >> 20),
                 QString::number(kMaxLibraryBytes >> 20));
    return QString();
}

// In a compiled program: the file of the stored name's last part beside the program, where its
// compile put the library; never a link there, nor a name outside the program's folder.
TJudgedFile OpenBesideProgram(const QString& path)
{
    return TJudgedFile::Open(ProgramPath(FileWrites::NamePart(path)), TJudgeRule::Named,
                             TNameLinks::Refuse);
}

QString NotAgreedText(const QString& file, TAgreement agreement)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (agreement == TAgreement::Changed)
        return Lang3Q("Die Bibliothek \"%1\" wird nicht geladen: Sie hat sich geändert (Inhalt, "
                      "Größe, Zeit, Besitzer oder Rechte), seit Sie dem Laden zugestimmt haben. "
                      "Wählen Sie sie erneut mit \"DLL importieren...\", wenn Sie ihr vertrauen.",
                      "The library \"%1\" is not loaded: it has changed (content, size, time, "
                      "owner or permissions) since you agreed to load it. Choose it again with "
                      "\"Import DLL...\" if you trust it.",
                      "La bibliothèque \"%1\" n'est pas chargée : elle a changé (contenu, "
                      "taille, date, propriétaire ou droits) depuis que vous avez accepté de la "
                      "charger. "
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

bool TUserLibrary::Load(const QString& path, TAgreements* agreements)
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
        // Opened once, judged, agreed to as it is, and loaded through that open file. A compiled
        // program takes the file of that name beside it, as its compile put it there.
        const bool compiled = Ctx().RuntimeMode;
        const TJudgedFile file = compiled ? OpenBesideProgram(path) : OpenLibraryFile(path);
        if (!file.IsOpen()) {
            m_missing = file.Missing();
            m_error = NotLoadableText(file.Reason());
            return false;
        }
        // A compiled program reads nothing of its library for an agreement: no bound on its size.
        if (const QString why = NoLibraryReason(file, !compiled); !why.isEmpty()) {
            m_error = NotLoadableText(why);
            return false;
        }
        if (!compiled) {
            const TAgreement agreement = agreements ? agreements->Of(file) : UserLibraryAgreement(file);
            if (agreement != TAgreement::Agreed) {
                m_error = NotAgreedText(file.RealPath(), agreement);
                return false;
            }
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

// A time as the system keeps it, to the nanosecond, as text.
QString Stamp(const struct timespec& time)
{
    return QStringLiteral("%1.%2")
        .arg(qint64(time.tv_sec))
        .arg(qint64(time.tv_nsec), 9, 10, QLatin1Char('0'));
}

bool IsStamp(const QString& text)
{
    const qsizetype dot = text.indexOf(u'.');
    bool secondsOk = false;
    bool nanosOk = false;
    text.left(dot).toLongLong(&secondsOk);
    text.mid(dot + 1).toLongLong(&nanosOk);
    return dot > 0 && secondsOk && nanosOk;
}

} // namespace

// One agreement as the settings file keeps it: "<SHA-256> <owner> <mode> <size> <modified>
// <changed> <real path>", the times as seconds and nanoseconds, the path percent-encoded (the
// settings are single-byte text; a path may be any). Kept before without size and times:
// "<SHA-256> <owner> <mode> <real path>".
struct TAgreedFile {
    QByteArray hash;
    uint owner = 0;
    uint mode = 0;
    qint64 size = -1;  // -1: kept without size and times
    QString modified;
    QString changed;
    QString path;

    // The open file as the system tells of it; its content's hash when given.
    static TAgreedFile Of(const TJudgedFile& file, const QByteArray& hash = QByteArray())
    {
        const struct stat& status = file.Status();
        return {hash, uint(file.Owner()), uint(file.Mode()), qint64(status.st_size),
                Stamp(status.st_mtim), Stamp(status.st_ctim), file.RealPath()};
    }
    static TAgreedFile Parse(const QString& stored)
    {
        const QStringList parts = stored.split(u' ');
        TAgreedFile agreed;
        if ((parts.size() != 4 && parts.size() != 7) || parts[0].size() != 64)
            return agreed;  // an older entry, by path alone: agreed to no more
        bool ok[3] = {false, false, true};
        agreed.hash = parts[0].toLatin1();
        agreed.owner = parts[1].toUInt(&ok[0]);
        agreed.mode = parts[2].toUInt(&ok[1], 8);
        if (parts.size() == 7) {
            agreed.size = parts[3].toLongLong(&ok[2]);
            agreed.modified = parts[4];
            agreed.changed = parts[5];
            ok[2] = ok[2] && agreed.size >= 0 && IsStamp(agreed.modified) && IsStamp(agreed.changed);
        }
        agreed.path = QUrl::fromPercentEncoding(parts.last().toLatin1());
        if (!ok[0] || !ok[1] || !ok[2])
            agreed.hash.clear();
        return agreed;
    }
    QString Stored() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(QString::fromLatin1(hash), QString::number(owner), QString::number(mode, 8),
                 QString::number(size), modified, changed,
                 QString::fromLatin1(QUrl::toPercentEncoding(path, "/")));
    }
    // Whether the file, as the system tells of it, may be the one agreed to, so that its
    // content is worth reading: owner, mode, size and times alike (an agreement kept without
    // size and times: owner, mode and where it lies).
    bool MayBe(const TAgreedFile& file) const
    {
        if (hash.isEmpty() || owner != file.owner || mode != file.mode)
            return false;
        if (size < 0)
            return path == file.path && file.size <= kMaxLibraryBytes;
        return size == file.size && modified == file.modified && changed == file.changed;
    }
};

namespace {

// Agreements that the settings file could not keep hold until the program ends.
std::vector<TAgreedFile>& SessionAgreements()
{
    static std::vector<TAgreedFile> agreed;
    return agreed;
}

} // namespace

// A file looked up in one start: which file, as it was then, and the answer.
struct TAgreements::TLookup {
    dev_t device;
    ino_t node;
    TAgreedFile file;
    TAgreement agreement;
};

TAgreements::TAgreements()
    : m_agreed(SessionAgreements())
{
    if (Ctx().ProgramFolder.isEmpty())
        return;
    const TIniFile ini(AgreementFile());
    for (const QString& key : ini.ReadSection(kAgreedSection))
        m_agreed.push_back(TAgreedFile::Parse(ini.ReadString(kAgreedSection, key, QString())));
}

TAgreements::~TAgreements() = default;

TAgreement TAgreements::Of(const TJudgedFile& file)
{
    if (!file.IsOpen())
        return TAgreement::None;
    const TAgreedFile now = TAgreedFile::Of(file);
    const struct stat& status = file.Status();
    for (const TLookup& looked : m_looked)
        if (looked.device == status.st_dev && looked.node == status.st_ino
            && looked.file.Stored() == now.Stored())
            return looked.agreement;
    // Read only where an agreement may be to this very file, and then once.
    TAgreement agreement = TAgreement::None;
    std::optional<QByteArray> hash;
    for (const TAgreedFile& agreed : m_agreed) {
        if (agreed.MayBe(now)) {
            if (!hash)
                hash = file.ContentHash().toHex();
            if (!hash->isEmpty() && *hash == agreed.hash) {
                agreement = TAgreement::Agreed;
                break;
            }
        }
        if (agreed.path == now.path)
            agreement = TAgreement::Changed;
    }
    m_looked.push_back({status.st_dev, status.st_ino, now, agreement});
    return agreement;
}

TAgreement UserLibraryAgreement(const TJudgedFile& file)
{
    TAgreements agreements;
    return agreements.Of(file);
}

bool AgreeToUserLibrary(const TJudgedFile& file)
{
    // A file of a size no library has is not read for an agreement.
    if (!file.IsOpen() || file.Status().st_size > kMaxLibraryBytes)
        return false;
    const QByteArray hash = file.ContentHash().toHex();
    if (hash.isEmpty())
        return false;
    const TAgreedFile now = TAgreedFile::Of(file, hash);
    if (Ctx().ProgramFolder.isEmpty()) {
        SessionAgreements().push_back(now);
        return false;
    }
    TIniFile ini(AgreementFile());
    // The file's earlier agreement (another content, owner, mode, size or time; or one kept
    // without size and times) gives way to this one.
    const QStringList keys = ini.ReadSection(kAgreedSection);
    QString key;
    for (const QString& k : keys) {
        const TAgreedFile a = TAgreedFile::Parse(ini.ReadString(kAgreedSection, k, QString()));
        if (a.size >= 0 && a.MayBe(now) && a.hash == now.hash)
            return true;
        if (key.isEmpty() && (a.path == now.path || a.hash.isEmpty()))
            key = k;
    }
    // A new agreement's key is chosen by the write, in the file as it is then: two agreements
    // made at once get two keys.
    if (key.isEmpty())
        ini.AddToList(kAgreedSection, QStringLiteral("File"), now.Stored());
    else
        ini.WriteString(kAgreedSection, key, now.Stored());
    const bool written = ini.UpdateFile() != TIniFile::TSave::Failed;
    if (!written) {
        ini.DiscardChanges();
        SessionAgreements().push_back(now);
    }
    return written;
}

void LoadWaitingLibraries(const std::vector<TIOBauteil*>& components, const QString& project)
{
    QStringList notLoaded;
    std::optional<TAgreements> agreements;  // read at the first library that waits
    for (TIOBauteil* component : components) {
        auto* dll = dynamic_cast<TBTDLL*>(component);
        if (!dll || !dll->WaitsForAgreement())
            continue;
        if (!agreements)
            agreements.emplace();
        QString why;
        if (dll->LoadWaitingLibrary(&why, &*agreements) || why.isEmpty() || dll->Told())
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

bool TBTDLL::LoadWaitingLibrary(QString* why, TAgreements* agreements)
{
    if (!m_waiting)
        return true;
    // Loaded apart first: a library that cannot be loaded leaves the stored pins as they are.
    TUserLibrary library;
    if (!library.Load(LibraryFile, agreements)) {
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
    // What the library's C settings routine set in its copy of the user values is taken on
    // OK; in a run it was taken at once (TDLLDlg::ConfigureClick).
    const bool running = Ctx().SimRunning;
    if (m_waiting && !dialog.Chosen()) {
        // The library the project names, on the user's OK: loaded when he agreed to it (the
        // dialog then listed it), else it keeps waiting with its stored pins.
        if (dialog.Library().IsLoaded()) {
            if (!running && dialog.Library().Has(TUserLibrary::CConfigure))
                ExtUserFromDbl();
            QString why;
            if (!LoadWaitingLibrary(&why) && !why.isEmpty())
                MessageDlg(why, mtError, mbOK);
        }
        return result;
    }
    m_waiting = false;
    m_notLoaded.clear();
    // OK loads the library anew, so that one rebuilt under the same name is taken. In a run
    // the library goes on as it stands unless the person imported one: loading it anew would
    // start it afresh, its user values too, in the middle of the run.
    if (!running || dialog.Chosen() || !Library.IsLoaded() || dialog.FileName != LibraryFile) {
        if (!Load(dialog.FileName) && !LibraryFile.isEmpty())
            MessageDlg(Library.Error(), mtError, mbOK);
    }
    if (!running && Library.Has(TUserLibrary::CConfigure))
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
