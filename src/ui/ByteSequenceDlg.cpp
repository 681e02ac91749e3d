/*
 * Builds the frame shared by the byte-sequence dialogs and leaves the contents to the derived
 * class. The constructor places the help text and the buttons; AddSequenceEdit and AddToFrame then
 * append to m_inner, and FinishLayout appends the preview, so the order of calls is the order on
 * the screen. Typing in an edit and showing the dialog both end in the derived class's FormShow.
 */
#include "ui/ByteSequenceDlg.h"

#include "platform/Context.h"
#include "ui/ByteSequence.h"
#include "widgets/PlainText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kMaxEditLength = 200;
}

TByteSequenceDlg::TByteSequenceDlg(const QString& objectName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    QFont f(u"MS Sans Serif"_qs);
    f.setPixelSize(11);
    setFont(f);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(u"Bevel1"_qs);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);

    Memo1 = new QPlainTextEdit(Bevel1);
    Memo1->setObjectName(u"Memo1"_qs);
    // A disabled widget takes no focus, so the Tab key passes over the help text.
    Memo1->setEnabled(false);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setBackgroundRole(QPalette::Button);
    Memo1->viewport()->setAutoFillBackground(false);

    // The preview widgets are created here but get their place in the layout only in FinishLayout,
    // once the edits stand above them.
    Monitor = new TPlainLabel(Bevel1);
    Monitor->setObjectName(u"Monitor"_qs);
    MonitorMemo = new QPlainTextEdit(Bevel1);
    MonitorMemo->setObjectName(u"MonitorMemo"_qs);
    MonitorMemo->setEnabled(false);
    MonitorMemo->setReadOnly(true);
    MonitorMemo->setFixedHeight(48);

    Button1 = new QPushButton(u"&Abbrechen"_qs, this);
    Button1->setObjectName(u"Button1"_qs);
    Button2 = new QPushButton(u"&OK"_qs, this);
    Button2->setObjectName(u"Button2"_qs);
    Button2->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);

    m_inner = new QVBoxLayout(Bevel1);
    m_inner->addWidget(Memo1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1, 1);
    layout->addLayout(buttons);
    resize(340, 380);
}

void TByteSequenceDlg::ShowHelp(const std::array<QStringList, 3>& opening,
                                const std::array<QString, 3>& frenchNotation)
{
    // Keeps the index inside the three-element arrays: a language number above 2 reads as French,
    // one below 0 as German.
    const int language = std::clamp(int(Ctx().CurrentLanguage), 0, 2);
    QStringList lines = opening[size_t(language)];
    switch (language) {
    case 1:
        lines << u"- Text constants in quotation marks: \"Hello\""_qs
              << u"- Byte value in decimal format: 127"_qs
              << u"- Byte value in hexadecimal format: $0D $10"_qs << QString()
              << u"Separate values with SPACE."_qs;
        break;
    case 2:
        lines << u"- Texte entre parenthèses: \"Hello\""_qs << frenchNotation[0]
              << frenchNotation[1] << QString() << frenchNotation[2];
        break;
    default:
        lines << u"  - Textkonstanten in Anführungszeichen z.B.\"HALLO\""_qs
              << u"  - Bytewerte als Zahl z.B. 127"_qs
              << u"  - Bytewerte in Hexdarstellung z.B. $0D $10"_qs << QString()
              << u"Trennen Sie Werte mit Leerzeichen."_qs;
        break;
    }
    Memo1->setPlainText(lines.join(u'\n'));
}

// The new label goes back to the caller through the reference, the edit as the return value.
QLineEdit* TByteSequenceDlg::AddSequenceEdit(QLabel*& label, const QString& labelName,
                                             const QString& editName)
{
    label = new TPlainLabel(Bevel1);
    label->setObjectName(labelName);
    auto* edit = new QLineEdit(Bevel1);
    edit->setObjectName(editName);
    edit->setMaxLength(kMaxEditLength);
    label->setBuddy(edit);
    // textChanged also fires when code sets the text. A derived class that fills an edit while
    // still building gets FormShow at once, so whatever FormShow reads must exist by then.
    connect(edit, &QLineEdit::textChanged, this, [this] { FormShow(); });
    m_inner->addWidget(label);
    m_inner->addWidget(edit);
    return edit;
}

void TByteSequenceDlg::AddToFrame(QWidget* widget, int stretch)
{
    widget->setParent(Bevel1);
    // The help text has stretch 1, so a widget added with 0 gets no share of the spare height,
    // while one added with 1 shares it equally.
    m_inner->addWidget(widget, stretch);
}

void TByteSequenceDlg::FinishLayout()
{
    m_inner->addWidget(Monitor);
    m_inner->addWidget(MonitorMemo);
}

void TByteSequenceDlg::ShowPreview(const QString& line)
{
    MonitorMemo->clear();
    // At three characters per byte, as BytesToHexText writes them, 255 characters show exactly 85
    // bytes.
    MonitorMemo->appendPlainText(line.left(kMaxPreviewLength));
}

void TByteSequenceDlg::TranslateCancel()
{
    Button1->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
}

void TByteSequenceDlg::SetSequenceText(QLineEdit* edit, const QString& text)
{
    // The limit has to be raised before setText, because QLineEdit cuts a text longer than its
    // maximum. A stored text of 250 characters sets the limit to 250; one of 40 leaves it at 200.
    edit->setMaxLength(std::max<int>(kMaxEditLength, int(text.size())));
    edit->setText(text);
}

void TByteSequenceDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show event and not just the first, so FormShow must be repeatable.
    FormShow();
}
