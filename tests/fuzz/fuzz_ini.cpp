// An INI file (settings, colour-free options, front-panel settings): every section and key
// through every typed reader, then changes (a key written, a history list pushed, a key and a
// section taken away) written back after another writer changed the file meanwhile, so that
// they are merged into the file as that writer left it.

#include "FuzzSupport.h"

#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QFile>

namespace {

TFuzzReader keys("keys with values");
TFuzzReader merged("changes merged into a file another writer changed");
TFuzzReader pushed("a list pushed onto the file's own list");

const QString kHistory = QStringLiteral("History");
const QString kEntry = QStringLiteral("D");
const QString kPushed = QStringLiteral("C:\\Fuzz\\pushed.prj");
const QString kOther = QStringLiteral("OtherWriter");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    const QString name = WriteFuzzInput(data, size, ".ini");
    QStringList sections;
    {
        TIniFile ini(name);
        sections = ini.ReadSections();
        for (const QString& section : sections) {
            ini.ReadSectionValues(section);
            for (const QString& key : ini.ReadSection(section)) {
                if (!ini.ReadString(section, key, QString()).isEmpty())
                    keys.Reached();
                ini.ReadInteger(section, key, 0);
                ini.ReadFloat(section, key, 0.0);
                ini.ReadBool(section, key, false);
            }
        }
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral(" value "));
        ini.PushToList(kHistory, kEntry, 4, kPushed);
        ini.DeleteKey(QStringLiteral("Options"), QStringLiteral("X"));
        if (!sections.isEmpty())
            ini.EraseSection(sections.last());
        // Another writer adds a section of its own meanwhile.
        QFile other(name);
        if (other.open(QIODevice::Append))
            other.write(QStringLiteral("\r\n[%1]\r\nKey=1\r\n").arg(kOther).toLatin1());
        other.close();
        ini.UpdateFile();
    }
    const TIniFile after(name);
    if (after.SectionExists(kOther)
        && after.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QString()) == QStringLiteral(" value "))
        merged.Reached();
    if (after.ReadString(kHistory, kEntry + u'1', QString()) == kPushed
        && !after.ReadString(kHistory, kEntry + u'2', QString()).isEmpty())
        pushed.Reached();
    boxes.Clear();
    return 0;
}
