/*
 * Builds a dialog with two text fields for the bytes sent before and after a value, and shows the
 * resulting frame as hexadecimal text. The constructor creates the fields through the base class
 * and sets German captions, which TranslateCaptions then replaces for other languages. The preview
 * is worked out from the current text of both fields, so no parsed bytes are kept. EditFrameTexts
 * fills the fields, runs the dialog modally and copies the texts back.
 */
#include "ui/FrameDlg.h"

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
const std::array<QStringList, 3> kFrameHelpOpening = {
    QStringList{u"Für Pre-/Suffix können Sie verwenden:"_qs, QString()},
    QStringList{u"Enter Prefix and Suffix in the following format:"_qs, QString()},
    QStringList{u"Saisissez le Préfixe et le Suffixe aux formats suivants:"_qs, QString()},
};
const std::array<QString, 3> kFrameFrenchNotation = {u"- Valeur décimale: 127"_qs,
                                                u"- Valeur héxadécimale: $0D $10"_qs,
                                                u"Séparez les valeurs avec un ESPACE."_qs};

} // namespace

TFrame_Dlg::TFrame_Dlg(QWidget* parent)
    : TByteSequenceDlg(u"TFrame_Dlg"_qs, parent)
{
    // The labels get their objects here, so both calls must come before any caption is set.
    PrefixEdit = AddSequenceEdit(Label1, u"Label1"_qs, u"PrefixEdit"_qs);
    SuffixEdit = AddSequenceEdit(Label2, u"Label2"_qs, u"SuffixEdit"_qs);
    FinishLayout();

    setWindowTitle(u"Übertragung einrahmen"_qs);
    Label1->setText(u"Präfix (wird vor dem Wert gesendet)"_qs);
    Label2->setText(u"Suffix (wird nach dem Wert gesendet)"_qs);
    Monitor->setText(u"Übertragungsvorschau (HEX):"_qs);
    TranslateCaptions();
}

void TFrame_Dlg::TranslateCaptions()
{
    ShowHelp(kFrameHelpOpening, kFrameFrenchNotation);
    TranslateCancel();
    switch (Ctx().CurrentLanguage) {
    case 1:
        setWindowTitle(u"Frame parameters"_qs);
        Monitor->setText(u"Preview [HEX]"_qs);
        Label1->setText(u"Prefix (send before data)"_qs);
        Label2->setText(u"Suffix (send after data)"_qs);
        break;
    case 2:
        setWindowTitle(u"Paramètres trame"_qs);
        Monitor->setText(u"Vue-péliminaire [HEX]"_qs);
        break;
    // Any other language value keeps the captions already in place.
    default:
        break;
    }
}

void TFrame_Dlg::PrefixEditChange()
{
    QString line = BytesToHexText(ParseByteSequence(PrefixEdit->text()));
    // The placeholder stands where the value will be sent, between the two byte sequences.
    line += Lang3Q(" <Wert>", " <Data>", " <Donnée>");
    line += BytesToHexText(ParseByteSequence(SuffixEdit->text()));
    ShowPreview(line);
}

void TFrame_Dlg::FormShow()
{
    PrefixEditChange();
}

bool EditFrameTexts(const QString& caption, QString& prefix, QString& suffix, QWidget* parent)
{
    TFrame_Dlg dlg(parent);
    // Must follow construction, since the constructor sets a title of its own.
    dlg.setWindowTitle(caption);
    TByteSequenceDlg::SetSequenceText(dlg.PrefixEdit, prefix);
    TByteSequenceDlg::SetSequenceText(dlg.SuffixEdit, suffix);
    // Any result but OK leaves the caller's strings untouched.
    if (ShowModal(dlg) != mrOk)
        return false;
    prefix = dlg.PrefixEdit->text();
    suffix = dlg.SuffixEdit->text();
    return true;
}
