/*
 * Lets the user edit a synchronisation sequence as text and shows the bytes it stands for in
 * hexadecimal. EditSyncSequence is the way in: it builds the dialog, loads the caller's text,
 * shows it modally and hands the text back on OK. The shared base class supplies the edit row, the
 * help area and the preview, while this code adds the wording and connects edit and preview.
 */
#include "ui/SyncDlg.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/ByteSequence.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The help text's opening lines, before the notation.
const std::array<QStringList, 3> kSyncHelpOpening = {
    QStringList{u"Sobald die Synchronzeichenkette empfangen wird,"_qs,
                u"werden die zuvor empfangenen Zeichen interpretiert."_qs, QString(),
                u"Für die Definition der Synchronzeichenkette "_qs, u"können Sie verwenden:"_qs,
                QString()},
    QStringList{u"When the sync. bytes are recognised"_qs,
                u"previously received data is being"_qs, u"interpreted immediately."_qs,
                QString(), u"Enter the sync. bytes in the folling format:"_qs, QString()},
    QStringList{u"Lorsque les octets de sync. sont reconnus"_qs,
                u"les données préalablement reçues"_qs,
                u"seront immédiatement interprétées."_qs, QString(),
                u"Entrez les octets de sync. aux formats suivants:"_qs, QString()},
};
const std::array<QString, 3> kSyncFrenchNotation = {u"- Valeur au format décimal: 127"_qs,
                                                u"- Valeur au format héxadécimal: $0D $10"_qs,
                                                u"Séparez les valeur avec un ESPACE."_qs};

} // namespace

TSync_Dlg::TSync_Dlg(QWidget* parent)
    : TByteSequenceDlg(u"TSync_Dlg"_qs, parent)
{
    SynchronEdit = AddSequenceEdit(Label1, u"Label1"_qs, u"SynchronEdit"_qs);
    FinishLayout();

    // The German texts go in first; TranslateCaptions then overwrites them for languages 1 and 2
    // only.
    setWindowTitle(u"Synchronzeichen definieren"_qs);
    Label1->setText(u"Definition der Synchronzeichenkette::"_qs);
    Monitor->setText(u"Synchronzeichen (HEX):"_qs);
    TranslateCaptions();
}

void TSync_Dlg::TranslateCaptions()
{
    ShowHelp(kSyncHelpOpening, kSyncFrenchNotation);
    TranslateCancel();
    switch (Ctx().CurrentLanguage) {
    case 1:
        setWindowTitle(u"Define sync. bytes"_qs);
        Monitor->setText(u"Preview sync. bytes [HEX]"_qs);
        Label1->setText(u"Sync. bytes definition:"_qs);
        break;
    case 2:
        setWindowTitle(u"Definir octets sync."_qs);
        Monitor->setText(u"Vue-préliminaire octets sync. [HEX]"_qs);
        Label1->setText(u"Définition octets sync.:"_qs);
        break;
    default:
        break;
    }
}

void TSync_Dlg::SynchronEditChange()
{
    // The preview is made from the parsed bytes, not from the typed text, so it shows how the
    // input was understood: 127 in the help's decimal notation is the byte 7F.
    ShowPreview(BytesToHexText(ParseByteSequence(SynchronEdit->text())));
}

void TSync_Dlg::FormShow()
{
    // Shows the preview for text that was loaded beforehand, without waiting for a change.
    SynchronEditChange();
}

bool EditSyncSequence(const QString& caption, QString& text, QWidget* parent)
{
    TSync_Dlg dlg(parent);
    // Has to follow construction, which sets a title of its own.
    dlg.setWindowTitle(caption);
    TByteSequenceDlg::SetSequenceText(dlg.SynchronEdit, text);
    // On any other result the caller's text is left untouched.
    if (ShowModal(dlg) != mrOk)
        return false;
    // The typed text is returned rather than the bytes, so the user's notation is kept.
    text = dlg.SynchronEdit->text();
    return true;
}
