#pragma once
// The spin edit: the library's mask edit with a spin button at its right edge, stepping by
// `LineSize` (arrows, keys, wheel) and `PageSize` (Page Up/Down) between `MinValue` and
// `MaxValue`; leaving the field clamps what was typed. The mask edit parses and formats the
// number: integers by default, or one of the float kinds (mkFloat, mkFixed, mkNumber,
// mkCurrency) chosen with SetMaskType; a `Suffix` (a unit) follows the number. Custom buttons
// stand left of the spin button.

#include "widgets/MaskEdit.h"
#include "widgets/SpinButton.h"
#include "widgets/WLXObject.h"

class TWLXCustomSpinEdit : public TWLXCustomMaskEdit {
    // For the dialogs that look their spin edits up by type.
    Q_OBJECT

public:
    explicit TWLXCustomSpinEdit(QWidget* parent = nullptr);

    // 0 LineSize, 1 PageSize, 2 MinValue, 3 MaxValue, 4 Value; other indexes read 0.
    int GetIntegerProp(int index) const;
    void SetIntegerProp(int index, int value);
    int LineSize() const { return GetIntegerProp(0); }
    int PageSize() const { return GetIntegerProp(1); }
    int MinValue() const { return GetIntegerProp(2); }
    int MaxValue() const { return GetIntegerProp(3); }
    int Value() const { return GetIntegerProp(4); }
    void SetLineSize(int v) { SetIntegerProp(0, v); }
    void SetPageSize(int v) { SetIntegerProp(1, v); }
    void SetMinValue(int v) { SetIntegerProp(2, v); }
    void SetMaxValue(int v) { SetIntegerProp(3, v); }
    void SetValue(int v) { SetIntegerProp(4, v); }
    // The value of any kind, and the steps as numbers (a float kind steps by fractions too).
    double FloatValue() const;
    void SetFloatValue(double value);
    double LineStep() const { return m_lineStep; }
    void SetLineStep(double value) { m_lineStep = value; }

    // Typing allowed; stepping works either way.
    bool EditorEnabled = true;
    int SpinBtnWidth() const { return m_spinBtnWidth; }
    void SetSpinBtnWidth(int value);   // -1: as wide as the text area is high
    TWLXSpinButton* SpinButton() const { return m_spin; }
    // Passed through to the spin button: its repeat interval, its face (index 0) and hot arrow
    // colour (1; any other index reads clNone), and its diagonal split.
    int Interval() const;
    void SetInterval(int value);
    int32_t SpinBtnColor(int index) const;
    void SetSpinBtnColor(int index, int32_t value);
    bool SpinBtnDiag() const;
    void SetSpinBtnDiag(bool value);

    TNotifyEvent OnSpinBtnUpClick, OnSpinBtnDownClick;

    // "BorderStyle" of older form data: "bsSingle" gives the sunken edit frame, any other none.
    void ReadLegacyBorderStyle(const QString& identifier);

    void StepUp(double step);
    void StepDown(double step);

protected:
    bool CanEdit(const QString& text) const override;
    void AdjustTextRect(TWLXRect& rect) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool IntegerKind() const;
    // The number the text shows (0 for a text that is none, which the mask edit reports).
    double TextNumber() const;
    void SetClampedValue(double value);

    TWLXSpinButton* m_spin;
    int m_spinBtnWidth = -1;
    double m_value = 0;
    double m_lineStep = 1;
    double m_pageStep = 10;
};

class TWLXSpinEdit : public TWLXCustomSpinEdit {
public:
    using TWLXCustomSpinEdit::TWLXCustomSpinEdit;
};
