/*
 * Edits a command sequence held in Steps, with the list widget as a mere view of it. Each edit
 * changes Steps first and then has FillList rebuild all lines, so that a row number is also an
 * index into Steps. The caller fills Steps, the loop count and the clock choice before showing the
 * dialog and reads them back afterwards. Cancelling does not restore Steps, so the caller has to
 * work on a copy.
 */
#include "hardware/i2c/I2cDlg.h"

#include "hardware/i2c/I2cSequence.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "ui/Formats.h"
#include "widgets/PlainText.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

TI2C_Dlg::TI2C_Dlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("I2C MASTER"));
    setWindowTitle(QStringLiteral("I2C MASTER"));
    // A compiled program has no help pages.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);

    gbSequence = new QGroupBox(QStringLiteral("I2C COMMAND SEQUENCE"), this);
    lbSteps = new QListWidget(gbSequence);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    lbSteps->setFont(courier);
    lbSteps->setMinimumSize(240, 300);
    auto* buttonColumn = new QVBoxLayout;
    // Tags 0 to 10 are the step codes themselves and 11 to 13 the editing buttons. A further step
    // code would collide with kDeleteTag, so the tags and the size of Buttons have to move along
    // with kStepCount.
    for (int tag = 0; tag < int(Buttons.size()); ++tag) {
        const QString text = tag < i2c::kStepCount ? i2c::StepButtonText(tag)
                             : tag == kDeleteTag   ? QStringLiteral("DELETE")
                             : tag == kUpTag       ? QStringLiteral("UP")
                                                   : QStringLiteral("DOWN");
        auto* button = new QPushButton(text, gbSequence);
        button->setProperty("tag", tag);
        Buttons[size_t(tag)] = button;
        if (tag == kDeleteTag)
            buttonColumn->addSpacing(8);
        buttonColumn->addWidget(button);
        // The tag is captured by value, as the loop variable is gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
    }
    buttonColumn->addStretch(1);
    auto* sequence = new QHBoxLayout(gbSequence);
    sequence->addWidget(lbSteps, 1);
    sequence->addLayout(buttonColumn);

    LoopsLabel = new TPlainLabel(QStringLiteral("Loops:"), this);
    seLoops = new TWLXSpinEdit(this);
    seLoops->SetMaxValue(i2c::kMaxLoops);
    // The same range, 1 to kMaxLoops, to which Unroll clamps the count.
    seLoops->SetMinValue(1);
    seLoops->setMinimumWidth(80);
    cbInternalClock = new QCheckBox(QStringLiteral("Internal CLK"), this);
    auto* options = new QHBoxLayout;
    options->addWidget(LoopsLabel);
    options->addWidget(seLoops);
    options->addSpacing(16);
    options->addWidget(cbInternalClock);
    options->addStretch(1);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(gbSequence, 1);
    outer->addLayout(options);
    outer->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TI2C_Dlg::SetInternalClock(bool on)
{
    cbInternalClock->setChecked(on);
}

bool TI2C_Dlg::InternalClock() const
{
    return cbInternalClock->isChecked();
}

void TI2C_Dlg::SetLoops(int32_t loops)
{
    seLoops->SetValue(loops);
}

int32_t TI2C_Dlg::Loops() const
{
    return seLoops->Value();
}

int TI2C_Dlg::SelectedLine() const
{
    // Qt gives -1 when no row is current. The check against Steps also keeps the result a valid
    // index if the list and the steps ever differ in length.
    const int row = lbSteps->currentRow();
    return row >= 0 && size_t(row) < Steps.size() ? row : -1;
}

void TI2C_Dlg::FormShow()
{
    FillList(Steps.empty() ? -1 : 0);
}

void TI2C_Dlg::FillList(int selected)
{
    // Clearing loses the current row, so each caller passes the one to select afterwards; -1
    // selects none.
    lbSteps->clear();
    for (int32_t step : Steps)
        lbSteps->addItem(i2c::StepText(step));
    lbSteps->setCurrentRow(selected);
}

void TI2C_Dlg::InsertStep(int32_t step, int line)
{
    // The new step goes in front of the selected one, which stays selected one row further down,
    // so that several clicks in a row appear in the order clicked. With B selected in A B, adding
    // X gives A X B with B still selected. Without a selection the step is appended and nothing
    // gets selected, so the next one is appended too.
    if (line >= 0) {
        Steps.insert(Steps.begin() + line, step);
        FillList(line + 1);
    } else {
        Steps.push_back(step);
        FillList(-1);
    }
}

void TI2C_Dlg::ButtonClick(int tag)
{
    const int line = SelectedLine();
    // Codes 0 to 8 are the bus commands, which may occur any number of times.
    if (tag >= 0 && tag <= i2c::kNoAcknowledge) {
        InsertStep(tag, line);
        return;
    }
    if (tag == i2c::kLoopStart || tag == i2c::kLoopEnd) {
        const auto marker = std::find(Steps.begin(), Steps.end(), int32_t(tag));
        // A marker not yet in the list is inserted like a command. One already there moves only if
        // a line is selected; otherwise the click has no effect.
        if (marker == Steps.end()) {
            InsertStep(tag, line);
        } else if (line >= 0) {
            // The marker moves to the selected line.
            Steps.erase(marker);
            const int at = std::min(line, int(Steps.size()));
            Steps.insert(Steps.begin() + at, tag);
            FillList(at);
        }
        return;
    }
    // The editing buttons need a selected line.
    if (line < 0)
        return;
    switch (tag) {
    case kDeleteTag:
        Steps.erase(Steps.begin() + line);
        // The selection stays on the same row, now the following step. Deleting the last of three
        // selects row 1, and deleting the only step gives -1.
        FillList(std::min(line, int(Steps.size()) - 1));
        break;
    case kUpTag:
        if (line > 0) {
            std::swap(Steps[size_t(line)], Steps[size_t(line - 1)]);
            FillList(line - 1);
        }
        break;
    case kDownTag:
        if (line + 1 < int(Steps.size())) {
            std::swap(Steps[size_t(line)], Steps[size_t(line + 1)]);
            FillList(line + 1);
        }
        break;
    default:
        break;
    }
}

bool TI2C_Dlg::event(QEvent* e)
{
    // The request counts as handled in a compiled program too, so that QDialog does not act on it.
    if (IsHelpRequest(e)) {
        if (!Ctx().RuntimeMode)
            ShowHelp(kHelpContext);
        return true;
    }
    return QDialog::event(e);
}

void TI2C_Dlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, such as on restoring a minimized window;
    // refilling then would throw the user's selection back to the first line.
    if (!e->spontaneous())
        FormShow();
}
