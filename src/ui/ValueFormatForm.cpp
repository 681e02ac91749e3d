/*
 * Builds a modal form in code, keeps the user's choice as bits in Flags and shows the smallest and
 * largest number that the choice can express. FormCreate makes the widgets, wires them and then
 * sets the start values; FormShow later turns Flags back into checked buttons. A checked button
 * runs its click handler, which enables the matching spin edits, rewrites the format bits and
 * calls UpdatePreview. Flags must therefore be set before FormShow runs, and it is read again once
 * the dialog has closed.
 */
#include "ui/ValueFormatForm.h"

#include "ui/WidgetHelpers.h"
#include "platform/Context.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormat_Dlg::TFormat_Dlg(QWidget* parent)
    : QDialog(parent)
{
    FormCreate();
}

void TFormat_Dlg::FormCreate()
{
    setObjectName(QStringLiteral("Format_Dlg"));
    setWindowTitle(QStringLiteral("Zahlenwert formatieren"));

    // The widgets are made without a parent here. The layouts installed on GroupBox1, GroupBox2
    // and the dialog further down adopt them, so a widget left out of every layout would have no
    // owner and would not appear.
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Ausgabeformat")), "GroupBox1");
    FixedBtn = Named(new QRadioButton(QStringLiteral("Komma &fest:")), "FixedBtn");
    FloatBtn = Named(new QRadioButton(QStringLiteral("&Komma")), "FloatBtn");
    // The German caption is split: the button carries "Komma" with the shortcut and this label
    // carries the second word. The other two languages put the whole caption on the button and
    // clear the label.
    FloatLabel = Named(new TPlainLabel(QString::fromUtf8("fließend:")), "FloatLabel");
    ExpBtn = Named(new QRadioButton(QStringLiteral("&wissenschaftliche Exponentialdarstellung")),
                   "ExpBtn");
    Label1 = Named(new TPlainLabel(QStringLiteral("Vorkomma")), "Label1");
    Label2 = Named(new TPlainLabel(QStringLiteral("Nachkomma")), "Label2");
    Label3 = Named(new TPlainLabel(QStringLiteral("Stellen")), "Label3");
    VK = SpinEdit("VK", 1, 12);
    NK = SpinEdit("NK", 0, 12);
    Zero = Named(new QCheckBox(QString::fromUtf8("führende &Nullen unterdrücken")), "Zero");
    // The minimum of 2 matters to the preview, which writes n - 1 zeros after the comma and turns
    // the last character into "1". With n = 2 that gives "0,1"; with n = 1 the comma itself would
    // be overwritten.
    fStellen = SpinEdit("fStellen", 2, 12);
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Bereich")), "GroupBox2");
    von = Named(new TPlainLabel, "von");
    bis = Named(new TPlainLabel, "bis");
    OkBtn = Named(new QPushButton(QStringLiteral("&OK")), "OkBtn");
    CancelBtn = Named(new QPushButton(QStringLiteral("&Abbrechen")), "CancelBtn");

    von->setFont(ExampleFont());
    bis->setFont(ExampleFont());

    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(FixedBtn, 0, 0);
    group->addWidget(Label1, 0, 1);
    group->addWidget(VK, 0, 2);
    group->addWidget(Label2, 0, 3);
    group->addWidget(NK, 0, 4);
    group->addWidget(Zero, 1, 1, 1, 4);
    auto* floatCaption = new QHBoxLayout;
    floatCaption->addWidget(FloatBtn);
    floatCaption->addWidget(FloatLabel);
    floatCaption->addStretch();
    group->addLayout(floatCaption, 2, 0);
    group->addWidget(Label3, 2, 1);
    group->addWidget(fStellen, 2, 2);
    group->addWidget(ExpBtn, 3, 0, 1, 5);

    auto* range = new QVBoxLayout(GroupBox2);
    range->addWidget(von);
    range->addWidget(bis);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OkBtn);

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(GroupBox2);
    main->addLayout(buttons);

    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // In a radio group a change emits toggled twice, once for the button going off and once for
    // the one going on. Acting on the "on" signal alone runs one handler per change, whether it
    // came from a click or from setChecked.
    connect(FixedBtn, &QRadioButton::toggled, this, [this](bool on) { if (on) FixedBtnClick(); });
    connect(FloatBtn, &QRadioButton::toggled, this, [this](bool on) { if (on) FloatBtnClick(); });
    connect(ExpBtn, &QRadioButton::toggled, this, [this](bool on) { if (on) ExpBtnClick(); });
    connect(Zero, &QCheckBox::toggled, this, [this] { ZeroClick(); });
    const auto refresh = [this] { UpdatePreview(); };
    OnSpinChange(VK, [refresh](int) { refresh(); });
    OnSpinChange(NK, [refresh](int) { refresh(); });
    OnSpinChange(fStellen, [refresh](int) { refresh(); });

    // The captions set above are German and stay in force for any language number other than 1 and
    // 2.
    switch (Ctx().CurrentLanguage) {
    case 1:
        setWindowTitle(QStringLiteral("Format value"));
        GroupBox1->setTitle(QStringLiteral("Output format"));
        GroupBox2->setTitle(QStringLiteral("Range"));
        FixedBtn->setText(QStringLiteral("&Fixed"));
        FloatBtn->setText(QStringLiteral("&Float"));
        ExpBtn->setText(QStringLiteral("&Scientific format"));
        Zero->setText(QStringLiteral("Suppress leading zero"));
        CancelBtn->setText(QStringLiteral("&Cancel"));
        break;
    case 2:
        setWindowTitle(QStringLiteral("Valeur format"));
        GroupBox1->setTitle(QStringLiteral("Format sortie"));
        GroupBox2->setTitle(QStringLiteral("Gamme"));
        FixedBtn->setText(QStringLiteral("&Fixe"));
        FloatBtn->setText(QStringLiteral("&Flottante"));
        ExpBtn->setText(QStringLiteral("&Format scientifique"));
        Zero->setText(QString::fromUtf8("Supprimer zéro d´entête"));
        CancelBtn->setText(QStringLiteral("&Annuler"));
        break;
    default:
        break;
    }
    if (Ctx().CurrentLanguage == 1 || Ctx().CurrentLanguage == 2) {
        Label1->setText(QStringLiteral("Digits"));
        Label2->setText(QStringLiteral("Digits"));
        Label3->setText(QStringLiteral("Digits"));
        FloatLabel->clear();
    }

    // The start values are set after the handlers are connected, while Flags is still 0. A refresh
    // at this point finds no format bit and leaves both preview labels empty until FormShow.
    NK->SetValue(2);
    VK->SetValue(4);
    fStellen->SetValue(4);
}

void TFormat_Dlg::FormShow()
{
    // Works on a copy because checking a button runs its handler, which clears the other format
    // bits in Flags. If several bits are set, the last one tested wins: 0x05 first checks
    // FixedBtn, then FloatBtn, and Flags ends as 0x04.
    const uint8_t shown = Flags;
    if (shown & FlagFixed)
        FixedBtn->setChecked(true);
    if (shown & FlagFloat)
        FloatBtn->setChecked(true);
    if (shown & FlagExpo)
        ExpBtn->setChecked(true);
    // The format handlers leave FlagNoZero alone, so the box can be set after them. The toggled
    // signal comes only if the state really changes.
    Zero->setChecked(shown & FlagNoZero);
    // Needed even after the handlers above: buttons that already had the right state emit nothing,
    // so no handler would have refreshed the labels.
    UpdatePreview();
}

void TFormat_Dlg::FixedBtnClick()
{
    Zero->setEnabled(true);
    VK->setEnabled(true);
    NK->setEnabled(true);
    fStellen->setEnabled(false);
    // Sets one format bit and clears the two others, leaving FlagNoZero untouched: 0x06 becomes
    // 0x07 by the OR and 0x03 after the mask. This keeps the three formats exclusive in Flags.
    Flags = uint8_t((Flags | FlagFixed) & ~(FlagFloat | FlagExpo));
    UpdatePreview();
}

void TFormat_Dlg::FloatBtnClick()
{
    // Leading zeros and separate digit counts apply to fixed notation alone, so here just the
    // total digit count stays editable. The disabled controls keep their values for a later switch
    // back.
    Zero->setEnabled(false);
    VK->setEnabled(false);
    NK->setEnabled(false);
    fStellen->setEnabled(true);
    Flags = uint8_t((Flags | FlagFloat) & ~(FlagFixed | FlagExpo));
    UpdatePreview();
}

void TFormat_Dlg::ExpBtnClick()
{
    // The scientific preview is a constant text, so none of the number controls has an effect on
    // it and all are disabled.
    Zero->setEnabled(false);
    VK->setEnabled(false);
    NK->setEnabled(false);
    fStellen->setEnabled(false);
    Flags = uint8_t((Flags | FlagExpo) & ~(FlagFixed | FlagFloat));
    UpdatePreview();
}

void TFormat_Dlg::ZeroClick()
{
    // Touches just the zero bit, so the chosen format survives. The bit also stays set while
    // another format is active and takes effect again on the return to fixed notation.
    Flags = Zero->isChecked() ? uint8_t(Flags | FlagNoZero) : uint8_t(Flags & ~FlagNoZero);
    UpdatePreview();
}

void TFormat_Dlg::UpdatePreview()
{
    // bis is the last of the widgets used here to be created. Once it is non-null, von and the
    // three spin edits exist too, so this one test covers them all.
    if (!bis)
        return;
    QString w1 = QStringLiteral("von");
    QString w2 = QStringLiteral("bis");
    if (Ctx().CurrentLanguage == 1) {
        w1 = QStringLiteral("from");
        w2 = QStringLiteral("to");
    } else if (Ctx().CurrentLanguage == 2) {
        w1 = QStringLiteral("depuis");
        w2 = QString::fromUtf8("jusqu´à");
    }
    const int n = fStellen->Value();
    // The format bits are tested in a fixed order: scientific, floating, fixed. With none set, the
    // labels keep their present text.
    if (Flags & FlagExpo) {
        von->setText(QStringLiteral("-1.234567890E+/-99"));
        bis->setText(QStringLiteral(" 1.234567890E+/-99"));
    } else if (Flags & FlagFloat) {
        // With n = 4 the lower line ends in "0,000", which LastToOne turns into "0,001"; the upper
        // line below shows "9999".
        von->setText(LastToOne(w1 + QStringLiteral("  +/- 0,") + Repeated(n - 1, '0')));
        bis->setText(w2 + QStringLiteral("    +/- ") + Repeated(n, '9'));
    } else if (Flags & FlagFixed) {
        // Suppressed leading zeros leave a single "0" before the comma. With VK = 4 and NK = 2 the
        // lower limit reads "0000,01", or "0,01" with suppression; the upper limit is "9999,99"
        // either way.
        const QString integer =
            (Flags & FlagNoZero) ? QStringLiteral("0") : Repeated(VK->Value(), '0');
        von->setText(LastToOne(w1 + QStringLiteral("  +/- ") + integer + u','
                               + Repeated(NK->Value(), '0')));
        bis->setText(w2 + QStringLiteral("    +/- ") + Repeated(VK->Value(), '9') + u','
                     + Repeated(NK->Value(), '9'));
    }
}
