#pragma once
// The number format of one LCD insert: digits, decimals, sign, leading zeros, alignment and
// the texts of a high and a low level. Which fields are open depends on the insert's type.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TInsert;
class TWLXSpinEdit;

class TLCDFormatDLG : public QDialog {
public:
    explicit TLCDFormatDLG(QWidget* parent = nullptr);

    QGroupBox* gbFormat = nullptr;
    QLabel* DigitsLabel = nullptr;
    TWLXSpinEdit* seDigits = nullptr;
    QLabel* DecimalsLabel = nullptr;
    TWLXSpinEdit* seDecimals = nullptr;
    QCheckBox* cbSign = nullptr;
    QCheckBox* cbNoZero = nullptr;
    QCheckBox* cbRight = nullptr;
    QLabel* HighLabel = nullptr;
    QLineEdit* edHigh = nullptr;
    QLabel* LowLabel = nullptr;
    QLineEdit* edLow = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Captions the dialog with the insert's source text, opens the fields its type uses and
    // shows its values; the digits go up to maxDigits.
    void Load(const TInsert& insert, int maxDigits);
    // The fields back into the insert.
    void Store(TInsert& insert) const;

private:
    void TranslateCaptions();
};
