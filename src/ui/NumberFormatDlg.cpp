/*
 * Builds and runs the modal editor of a number format. EditFormat loads the caller's TFormat into
 * the controls, shows the dialog and copies the settings back only after OK. In between, Options
 * holds the working choice: checking a mode button runs its handler, which goes through SetMode to
 * narrow Options to that mode and enable the fitting inputs. Such a change ends in DoBereich,
 * which writes the two example texts from Options and the controls. Signals already run while the
 * constructor and LoadFromFormat set values, so the order of those steps matters.
 */
#include "ui/NumberFormatDlg.h"

#include "ui/WidgetHelpers.h"
#include "platform/Help.h"
#include "platform/Context.h"
#include "platform/ModalDialogs.h"
#include "platform/MessageBox.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// The sign counts towards these 10 characters, so the examples show no sign behind a prefix that
// already fills them.
constexpr int kPrefixExampleLength = 10;
// Room for the longest case: 10 characters of prefix plus the 8 of "String" with its quotes.
constexpr int kUnformattedExampleLength = 18;

// Fixed keeps two numbers, Digits before the comma and Decimals after it. Loading and storing both
// ask here, so they agree on which fields count.
bool UsesFixedDigits(TFormatOptions o)
{
    return o.Contains(TFormatOption::Fixed);
}

// These four modes share Digits through the one input fStellen. Unformatted gets false here and
// from UsesFixedDigits, so its digit fields are left alone.
bool UsesDigitCount(TFormatOptions o)
{
    return o.Contains(TFormatOption::Float) || o.Contains(TFormatOption::Expo)
        || o.Contains(TFormatOption::Binary) || o.Contains(TFormatOption::Hexadecimal);
}

} // namespace

TFormatDlg::TFormatDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormatDlg"));
    setWindowTitle(QStringLiteral("Format"));
    // Asks for the title bar's help button; event() answers its request.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Format")), "GroupBox1");
    FixedBtn = Named(new QRadioButton(QStringLiteral("Komma &fest:")), "FixedBtn");
    Panel2 = Named(new QWidget, "Panel2");
    Label1 = Named(new TPlainLabel(QStringLiteral("Vorkomma")), "Label1");
    Label2 = Named(new TPlainLabel(QStringLiteral("Nachkomma")), "Label2");
    VK = SpinEdit("VK", 1, 12);
    NK = SpinEdit("NK", 0, 12);
    Zero = Named(new QCheckBox(QString::fromUtf8("führende &Nullen unterdrücken")), "Zero");
    FloatBtn = Named(new QRadioButton(QStringLiteral("&Fliesskomma:")), "FloatBtn");
    Panel3 = Named(new QWidget, "Panel3");
    Label3 = Named(new TPlainLabel(QStringLiteral("Stellen")), "Label3");
    fStellen = SpinEdit("fStellen", 2, 12);
    HexBtn = Named(new QRadioButton(QStringLiteral("&Hex:")), "HexBtn");
    BinBtn = Named(new QRadioButton(QStringLiteral("&Bin:")), "BinBtn");
    ExpBtn = Named(new QRadioButton(QStringLiteral("&Exp:")), "ExpBtn");
    UnformBtn = Named(new QRadioButton(QStringLiteral("&Unformatiert/$String")), "UnformBtn");
    cbPlus = Named(new QCheckBox(QStringLiteral("&Pluszeichen anzeigen")), "cbPlus");
    GroupBox3 = Named(new QGroupBox(QStringLiteral("Datenrahmen")), "GroupBox3");
    Label4 = Named(new TPlainLabel(QStringLiteral("Prefix:")), "Label4");
    Label5 = Named(new TPlainLabel(QStringLiteral("Suffix:")), "Label5");
    PrefixEdit = Named(new QLineEdit, "PrefixEdit");
    SuffixEdit = Named(new QLineEdit, "SuffixEdit");
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Formatbeispiele")), "GroupBox2");
    von = Named(new TPlainLabel(QStringLiteral("Min.")), "von");
    bis = Named(new TPlainLabel(QStringLiteral("Max.")), "bis");
    Button1 = Named(new QPushButton(QStringLiteral("&OK")), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("&Abbrechen")), "Button2");

    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    von->setFont(ExampleFont());
    bis->setFont(ExampleFont());

    // Mode buttons with the controls that belong to them.
    auto* panel2Layout = new QGridLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(Label1, 0, 0);
    panel2Layout->addWidget(VK, 0, 1);
    panel2Layout->addWidget(Label2, 0, 2);
    panel2Layout->addWidget(NK, 0, 3);
    panel2Layout->addWidget(Zero, 1, 0, 1, 4);
    auto* panel3Layout = new QHBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->addWidget(Label3);
    panel3Layout->addWidget(fStellen);
    panel3Layout->addStretch();

    auto* modes = new QGridLayout(GroupBox1);
    modes->addWidget(FixedBtn, 0, 0, Qt::AlignTop);
    modes->addWidget(Panel2, 0, 1);
    modes->addWidget(FloatBtn, 1, 0);
    // Spans rows 1 to 4, because Float, Hex, Bin and Exp share this one digit count.
    modes->addWidget(Panel3, 1, 1, 4, 1, Qt::AlignTop);
    modes->addWidget(HexBtn, 2, 0);
    modes->addWidget(BinBtn, 3, 0);
    modes->addWidget(ExpBtn, 4, 0);
    modes->addWidget(UnformBtn, 5, 0, 1, 2);

    auto* frame = new QGridLayout(GroupBox3);
    frame->addWidget(Label4, 0, 0);
    frame->addWidget(PrefixEdit, 0, 1);
    frame->addWidget(Label5, 1, 0);
    frame->addWidget(SuffixEdit, 1, 1);

    auto* examples = new QVBoxLayout(GroupBox2);
    examples->addWidget(von);
    examples->addWidget(bis);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(cbPlus);
    main->addWidget(GroupBox3);
    main->addWidget(GroupBox2);
    main->addLayout(buttons);

    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Checking a mode button, by the user or by code, runs its handler.
    const auto onChecked = [this](QRadioButton* button, void (TFormatDlg::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            // toggled also fires for the button that loses its check. Without this test that
            // button's handler could put the old mode back into Options.
            if (checked)
                (this->*handler)();
        });
    };
    onChecked(FixedBtn, &TFormatDlg::FixedBtnClick);
    onChecked(FloatBtn, &TFormatDlg::FloatBtnClick);
    onChecked(HexBtn, &TFormatDlg::HexBtnClick);
    onChecked(BinBtn, &TFormatDlg::BinBtnClick);
    onChecked(ExpBtn, &TFormatDlg::ExpBtnClick);
    onChecked(UnformBtn, &TFormatDlg::UnformBtnClick);
    connect(Zero, &QCheckBox::toggled, this, [this] { ZeroClick(); });
    // Shares Zero's handler for the sake of the refresh at its end; NoZero is merely read again
    // from the Zero box.
    connect(cbPlus, &QCheckBox::toggled, this, [this] { ZeroClick(); });
    const auto refresh = [this] { DoBereich(); };
    OnSpinChange(VK, [refresh](int) { refresh(); });
    OnSpinChange(NK, [refresh](int) { refresh(); });
    OnSpinChange(fStellen, [refresh](int) { refresh(); });
    connect(PrefixEdit, &QLineEdit::textChanged, this, refresh);
    connect(SuffixEdit, &QLineEdit::textChanged, this, refresh);

    // Starting values for inputs that LoadFromFormat leaves alone. After loading a Float format,
    // for example, switching to Fixed offers 4 digits before the comma and 2 after it.
    NK->SetValue(2);
    VK->SetValue(4);
    fStellen->SetValue(4);
    TranslateCaptions();
    cbPlus->setFocus();
}

void TFormatDlg::LoadFromFormat(const TFormat& f)
{
    // Must come before the controls are set, since their signals run DoBereich, which picks the
    // examples by Options.
    Options = f.Options;
    if (UsesFixedDigits(f.Options)) {
        VK->SetValue(f.Digits);
        NK->SetValue(f.Decimals);
    }
    if (UsesDigitCount(f.Options))
        fStellen->SetValue(f.Digits);
    SuffixEdit->setText(f.Suffix);
    PrefixEdit->setText(f.Prefix);
    // Zero first: checking cbPlus runs the handler that takes NoZero from Zero, which would
    // otherwise drop a stored NoZero before the dialog is shown.
    Zero->setChecked(f.Options.Contains(TFormatOption::NoZero));
    cbPlus->setChecked(f.ShowPlus);
    FormShow();
}

void TFormatDlg::StoreToFormat(TFormat& f) const
{
    f.Options = Options;
    // Digits has two sources: VK in Fixed mode, fStellen in the modes that share the digit count.
    // Decimals is written in Fixed mode only, so a switch to Float leaves the old value in f.
    if (UsesFixedDigits(Options)) {
        f.Digits = VK->Value();
        f.Decimals = NK->Value();
    }
    if (UsesDigitCount(Options))
        f.Digits = fStellen->Value();
    f.Suffix = SuffixEdit->text();
    f.Prefix = PrefixEdit->text();
    // Stored even in modes where DoBereich has disabled the box, so the tick survives a format
    // that shows no sign.
    f.ShowPlus = cbPlus->isChecked();
}

void TFormatDlg::FormShow()
{
    // Read the set first: each checked button's handler narrows Options to its own mode.
    const TFormatOptions shown = Options;
    const struct {
        TFormatOption mode;
        QRadioButton* button;
    } buttons[] = {
        {TFormatOption::Fixed, FixedBtn},       {TFormatOption::Float, FloatBtn},
        {TFormatOption::Hexadecimal, HexBtn},   {TFormatOption::Binary, BinBtn},
        {TFormatOption::Expo, ExpBtn},          {TFormatOption::Unformatted, UnformBtn},
    };
    // The buttons exclude each other, so if the set held several modes the last one in the table
    // would win. A button that is already checked emits nothing and its handler does not run.
    for (const auto& b : buttons) {
        if (shown.Contains(b.mode))
            b.button->setChecked(true);
    }
    Zero->setChecked(shown.Contains(TFormatOption::NoZero));
    // Needed when no control changed its state above, as then no handler has refreshed the
    // examples.
    DoBereich();
}

void TFormatDlg::SetMode(TFormatOption mode, bool fixedControls, bool digitsControl)
{
    // Read before the next line replaces the whole set. NoZero is the one option that outlives a
    // change of mode: {Fixed, NoZero} becomes {Hexadecimal, NoZero}, and going back to Fixed finds
    // the suppression still on.
    const bool noZero = Options.Contains(TFormatOption::NoZero);
    Options = TFormatOptions{mode};
    if (noZero)
        Options.Include(TFormatOption::NoZero);
    Zero->setEnabled(fixedControls);
    VK->setEnabled(fixedControls);
    NK->setEnabled(fixedControls);
    fStellen->setEnabled(digitsControl);
    DoBereich();
}

// The two flags say which inputs the mode uses: VK, NK and Zero, or fStellen. Unformatted uses
// neither group.
void TFormatDlg::FixedBtnClick() { SetMode(TFormatOption::Fixed, true, false); }
void TFormatDlg::FloatBtnClick() { SetMode(TFormatOption::Float, false, true); }
void TFormatDlg::HexBtnClick() { SetMode(TFormatOption::Hexadecimal, false, true); }
void TFormatDlg::BinBtnClick() { SetMode(TFormatOption::Binary, false, true); }
void TFormatDlg::ExpBtnClick() { SetMode(TFormatOption::Expo, false, true); }
void TFormatDlg::UnformBtnClick() { SetMode(TFormatOption::Unformatted, false, false); }

// Makes NoZero in Options follow the box. Setting the box from code comes through here too, if its
// state changes.
void TFormatDlg::ZeroClick()
{
    if (Zero->isChecked())
        Options.Include(TFormatOption::NoZero);
    else
        Options.Exclude(TFormatOption::NoZero);
    DoBereich();
}

void TFormatDlg::DoBereich()
{
    // Runs from signals during construction, before every control exists.
    if (!bis || !SuffixEdit)
        return;
    const bool signedMode = FixedBtn->isChecked() || FloatBtn->isChecked() || ExpBtn->isChecked();
    // p1 starts the smallest example and p2 the largest. With the plus sign on, a prefix "U="
    // becomes "U=-" and "U=+".
    QString p1 = PrefixEdit->text().left(kPrefixExampleLength);
    QString p2 = p1;
    if (cbPlus->isChecked() && signedMode) {
        p1 = (p1 + u'-').left(kPrefixExampleLength);
        p2 = (p2 + u'+').left(kPrefixExampleLength);
    }

    const int n = fStellen->Value();
    const int v = VK->Value();
    const int k = NK->Value();

    QString minText;
    QString maxText;
    if (Options.Contains(TFormatOption::Unformatted)) {
        const QString word = QStringLiteral("\"String\"");
        minText = (p1 + word).left(kUnformattedExampleLength);
        maxText = (p2 + word).left(kUnformattedExampleLength);
    } else if (Options.Contains(TFormatOption::Expo)) {
        // The exponent is added after LastToOne, which must get the mantissa with its last digit
        // at the end. For n = 4 the largest text is "9,999E+99".
        minText =
            LastToOne(p1 + QStringLiteral("0,") + Repeated(n - 1, '0')) + QStringLiteral("E-99");
        maxText = p2 + QStringLiteral("9,") + Repeated(n - 1, '9') + QStringLiteral("E+99");
    } else if (Options.Contains(TFormatOption::Float)) {
        minText = LastToOne(p1 + QStringLiteral("0,") + Repeated(n - 1, '0'));
        // The largest Float example has no comma: n = 4 gives "9999", the greatest number that
        // fits the digits.
        maxText = p2 + Repeated(n, '9');
    } else if (Options.Contains(TFormatOption::Fixed)) {
        // With v = 4 and k = 2 the text handed to LastToOne is "0000,00", or "0,00" under NoZero,
        // and the largest is "9999,99". With k = 0 there is no comma and the smallest text stays
        // all zeros.
        minText =
            p1 + (Options.Contains(TFormatOption::NoZero) ? QStringLiteral("0") : Repeated(v, '0'));
        if (k > 0)
            minText = LastToOne(minText + u',' + Repeated(k, '0'));
        maxText = p2 + Repeated(v, '9');
        if (k > 0)
            maxText += u',' + Repeated(k, '9');
    } else if (Options.Contains(TFormatOption::Hexadecimal)) {
        // n counts digits of the number base: n = 4 shows "0000" and "FFFF", and below for Binary
        // "0000" and "1111".
        minText = p1 + Repeated(n, '0');
        maxText = p2 + Repeated(n, 'F');
    } else if (Options.Contains(TFormatOption::Binary)) {
        minText = p1 + Repeated(n, '0');
        maxText = p2 + Repeated(n, '1');
    }
    // Unlike the prefix, the suffix is not shortened. If Options holds no mode yet, it is all that
    // appears.
    von->setText(minText + SuffixEdit->text());
    bis->setText(maxText + SuffixEdit->text());
    // Disabling keeps the tick, so it counts again when a signed mode returns.
    cbPlus->setEnabled(signedMode);
}

void TFormatDlg::TranslateCaptions()
{
    // The constructor's captions are German. Language 1 replaces them with English and 2 with
    // French; other values keep the German ones.
    const uint8_t language = Ctx().CurrentLanguage;
    if (language != 1 && language != 2)
        return;
    const bool en = language == 1;
    Button2->setText(en ? QStringLiteral("&Cancel") : QStringLiteral("&Annuler"));
    FixedBtn->setText(en ? QStringLiteral("&Fixed:") : QStringLiteral("&Fixe:"));
    FloatBtn->setText(en ? QStringLiteral("F&loat:") : QStringLiteral("F&lottante:"));
    UnformBtn->setText(QStringLiteral("&Unformated/$String"));
    Zero->setText(en ? QStringLiteral("Suppress leading zero")
                     : QString::fromUtf8("Suppression zéro d´entête"));
    Label1->setText(QStringLiteral("Digits"));
    Label2->setText(QStringLiteral("Digits"));
    Label3->setText(QStringLiteral("Digits"));
    cbPlus->setText(en ? QString::fromUtf8("Add ´+´ to positive values")
                       : QString::fromUtf8("Ajouter ´+´ aux valeurs positives"));
    GroupBox3->setTitle(en ? QStringLiteral("Data frame") : QStringLiteral("Trame"));
    // English needs no change here, as the constructor's "Prefix:" and "Suffix:" already fit.
    if (!en) {
        Label4->setText(QString::fromUtf8("Préfixe"));
        Label5->setText(QStringLiteral("Suffixe"));
    }
    GroupBox2->setTitle(en ? QStringLiteral("Format examples") : QStringLiteral("Exemples de format"));
}

bool TFormatDlg::event(QEvent* e)
{
    // The title bar's help button (and F1) open the dialog's help page.
    if (IsHelpRequest(e)) {
        // Returning true ends the event here, so QDialog does not handle the request as well.
        ShowHelp(HelpContextId);
        return true;
    }
    return QDialog::event(e);
}

bool EditFormat(TFormat& f, const QString& caption)
{
    TFormatDlg dialog;
    // Replaces the constructor's title, so it must follow construction.
    dialog.setWindowTitle(caption);
    dialog.LoadFromFormat(f);
    // Any other result leaves f exactly as the caller passed it.
    if (ShowModal(dialog) != mrOk)
        return false;
    dialog.StoreToFormat(f);
    return true;
}
