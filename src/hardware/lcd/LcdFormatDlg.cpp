/*
 * Shows the format values of one insert and writes them back. Load has to run first: it sets the
 * digit limit, opens the fields that suit the insert's type and fills the controls. The dialog
 * keeps no reference to the insert, so Cancel leaves it as it was, and after OK the caller has to
 * call Store itself.
 */
#include "hardware/lcd/LcdFormatDlg.h"

#include "hardware/lcd/LcdScreen.h"
#include "platform/Context.h"
#include "widgets/PlainText.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormatMaxTextLength = 40;

// Compares the raw number with the enum values; a number outside TInsertType matches none, so Load
// leaves all the format fields disabled for it.
bool OneOf(int32_t type, std::initializer_list<TInsertType> types)
{
    for (TInsertType t : types)
        if (type == int32_t(t))
            return true;
    return false;
}

} // namespace

TLCDFormatDLG::TLCDFormatDLG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LCDFORMATDLG"));
    gbFormat = new QGroupBox(QStringLiteral("Format"), this);
    seDigits = new TWLXSpinEdit(gbFormat);
    // Only a starting limit, which Load replaces; the range 1 to 8 of the decimals stays.
    seDigits->SetMaxValue(8);
    seDigits->SetMinValue(1);
    seDecimals = new TWLXSpinEdit(gbFormat);
    seDecimals->SetMaxValue(8);
    seDecimals->SetMinValue(1);
    cbSign = new QCheckBox(gbFormat);
    cbNoZero = new QCheckBox(gbFormat);
    cbRight = new QCheckBox(gbFormat);
    edHigh = new QLineEdit(gbFormat);
    edHigh->setMaxLength(kFormatMaxTextLength);
    edLow = new QLineEdit(gbFormat);
    edLow->setMaxLength(kFormatMaxTextLength);
    DigitsLabel = new TPlainLabel(gbFormat);
    DecimalsLabel = new TPlainLabel(gbFormat);
    HighLabel = new TPlainLabel(QStringLiteral("High:"), gbFormat);
    LowLabel = new TPlainLabel(QStringLiteral("Low:"), gbFormat);

    auto* fields = new QFormLayout(gbFormat);
    fields->addRow(DigitsLabel, seDigits);
    fields->addRow(DecimalsLabel, seDecimals);
    fields->addRow(cbSign);
    fields->addRow(cbNoZero);
    fields->addRow(cbRight);
    fields->addRow(HighLabel, edHigh);
    fields->addRow(LowLabel, edLow);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gbFormat);
    outer->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    TranslateCaptions();
}

void TLCDFormatDLG::TranslateCaptions()
{
    DigitsLabel->setText(Lang3Q("Stellen:", "Digits", "Chiffres"));
    DecimalsLabel->setText(Lang3Q("Nachkomma:", "Decimal places", "Positions décimales"));
    cbSign->setText(Lang3Q("&Vorzeichen anzeigen", "&Sign indication", "Indication de &signe"));
    cbNoZero->setText(Lang3Q("Führende &Nullen unterdrücken", "No leading &zero",
                             "Aucun &zéro principal"));
    cbRight->setText(Lang3Q("&Rechtsbündig", "Flush &right", "Á &droite"));
    CancelBtn->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
}

void TLCDFormatDLG::Load(const TInsert& insert, int maxDigits)
{
    using T = TInsertType;
    const int32_t type = insert.Type;
    // The upper limit must not fall below the lower one of 1. It is set before SetValue, so that a
    // bar of 16 digits on a 16-character display is within the range when its value arrives.
    seDigits->SetMaxValue(std::max(1, maxDigits));
    // Fixed opens digits, decimals, sign, zero suppression and alignment; Bin opens the digits and
    // both level texts, Bool the level texts alone.
    seDigits->setEnabled(
        OneOf(type, {T::Int, T::Fixed, T::Float, T::Exp, T::Hex, T::Bin, T::Bar, T::String}));
    seDecimals->setEnabled(OneOf(type, {T::Fixed}));
    const bool levels = OneOf(type, {T::Bool, T::Bin});
    edHigh->setEnabled(levels);
    edLow->setEnabled(levels);
    cbSign->setEnabled(OneOf(type, {T::Int, T::Fixed, T::Float, T::Exp}));
    cbNoZero->setEnabled(OneOf(type, {T::Int, T::Fixed, T::Float}));
    cbRight->setEnabled(OneOf(type, {T::Int, T::Fixed, T::Float, T::Exp, T::Bar}));

    setWindowTitle(InsertSourceText(insert));
    // Disabled fields are filled as well, because Store reads each control whether enabled or not;
    // one left unfilled would overwrite the insert's value with a stale one.
    seDigits->SetValue(insert.Digits);
    seDecimals->SetValue(insert.Decimals);
    cbSign->setChecked(insert.Sign);
    // The box says the reverse of the field: LeadingZeros true shows it unchecked, and Store
    // negates it back.
    cbNoZero->setChecked(!insert.LeadingZeros);
    cbRight->setChecked(insert.RightAligned);
    edLow->setText(insert.LowText);
    edHigh->setText(insert.HighText);
}

void TLCDFormatDLG::Store(TInsert& insert) const
{
    insert.Digits = seDigits->Value();
    insert.Decimals = seDecimals->Value();
    insert.Sign = cbSign->isChecked();
    insert.LeadingZeros = !cbNoZero->isChecked();
    insert.RightAligned = cbRight->isChecked();
    insert.LowText = edLow->text();
    insert.HighText = edHigh->text();
}
