/*
 * Checks the label with its links, twinkling and accelerator, the caret shapes, the spin edit
 * inside windows and dialogs, and the system information. Effects on the outside are caught by
 * replaceable hooks: a recorder stands in for the function that opens link targets, and made-up
 * register tables stand in for the processor's cpuid. What a label paints is judged by counting
 * dark pixels in an image of its host. Timer steps and key presses are triggered directly, so no
 * test has to wait for the event loop.
 */
#include "widgets/Caret.h"
#include "widgets/EffectText.h"
#include "widgets/Label.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinEdit.h"
#include "widgets/SysInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <map>
#include <utility>

// ---- label ---------------------------------------------------------------------------------

namespace {

// Replaces the global opener of link targets for its own lifetime and notes what would have been
// opened. The member initializer saves the previous function before the constructor body
// overwrites it, and the destructor puts it back. The lambda holds this, so the object must stay
// where it was created and must not be copied.
struct OpenRecorder {
    std::function<bool(const QString&)> saved = TWLXCustomSimpleLabel::ShellOpen();
    QStringList opened;
    // What the opener reports back; false plays a target that could not be opened.
    bool answer = true;
    OpenRecorder()
    {
        TWLXCustomSimpleLabel::ShellOpen() = [this](const QString& target) {
            opened << target;
            return answer;
        };
    }
    ~OpenRecorder() { TWLXCustomSimpleLabel::ShellOpen() = saved; }
};

QImage Render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Only DrawChildren is passed, without the window background, so the white fill stays and dark
    // pixels can come only from what the widgets paint.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int DarkPixels(const QImage& image)
{
    // Anything darker than mid grey counts, which leaves out the pale edges of smoothed text.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

TEST(LabelTest, LinkTargetsAndAFailedInternetLink)
{
    // An @ in the caption adds mailto: only in internet mode. A Jump text takes the place of the
    // caption and loses its outer blanks.
    const struct {
        const char* name;
        TWLXJumpModes mode;
        QString caption, jump, target;
    } cases[] = {
        {"mail address", TWLXJumpModes::jmInternet, "info@example.org", "", "mailto:info@example.org"},
        {"web address", TWLXJumpModes::jmInternet, "example.org", "", "example.org"},
        {"jump wins, trimmed", TWLXJumpModes::jmInternet, "a@b", "  http://x/  ", "http://x/"},
        {"application: no mailto", TWLXJumpModes::jmApplication, "a@b", "", "a@b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder per case starts with an empty list and restores the opener before the
        // next one saves it.
        OpenRecorder open;
        TWLXSimpleLabel label;
        label.SetCaption(c.caption);
        label.Jump = c.jump;
        label.SetJumpMode(c.mode);
        label.Click();
        EXPECT_EQ(open.opened, QStringList{c.target});
    }
    OpenRecorder open;
    open.answer = false;
    TWLXSimpleLabel label;
    label.SetCaption(QStringLiteral("nowhere"));
    label.SetJumpMode(TWLXJumpModes::jmInternet);
    label.Click();
    // A failed link switches itself off: the mode falls back to jmNone and the label is disabled,
    // so the same target is not tried again.
    EXPECT_EQ(label.JumpMode(), TWLXJumpModes::jmNone);
    EXPECT_FALSE(label.isEnabled());
    // No link: the ordinary click.
    int clicks = 0;
    label.OnClick = [&](void*) { ++clicks; };
    // Click is called directly and reaches OnClick although the label is still disabled. The
    // recorder keeps its single entry from the failed attempt.
    label.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(open.opened.size(), 1);
}

TEST(LabelTest, LinkLookComesAndGoes)
{
    TWLXSimpleLabel label;
    label.SetFontColor(0x00FF00);
    label.SetJumpMode(TWLXJumpModes::jmInternet);
    EXPECT_EQ(label.FontColor(), label.InActiveColor);
    EXPECT_TRUE(label.font().underline());
    // Neither this colour nor the one set before the link comes back afterwards: leaving the link
    // mode sets the colour to 0 and removes the underline.
    label.SetFontColor(0x123456);
    label.SetJumpMode(TWLXJumpModes::jmNone);
    EXPECT_EQ(label.FontColor(), 0);
    EXPECT_FALSE(label.font().underline());
}

TEST(LabelTest, AutoSizeFollowsTheCaptionUnlessALayoutPlacesIt)
{
    TWLXSimpleLabel label;
    label.SetCaption(QStringLiteral("short"));
    const int shortWidth = label.width();
    label.SetCaption(QStringLiteral("a much longer caption"));
    EXPECT_GT(label.width(), shortWidth);
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* placed = new TWLXSimpleLabel;
    // The layout makes host the parent of the label, so both are deleted with host. From here on
    // the layout decides the size, and a new caption must leave 77 by 33 alone.
    layout->addWidget(placed);
    placed->resize(77, 33);
    placed->SetCaption(QStringLiteral("a much longer caption"));
    EXPECT_EQ(placed->size(), QSize(77, 33));
}

TEST(LabelTest, EndEllipsisShortensOneLine)
{
    TWLXSimpleLabel label;
    // With automatic sizing the label would grow with its caption and there would be nothing to
    // shorten.
    label.SetAutoSize(false);
    label.SetCaption(QStringLiteral("a caption much too long for its label"));
    label.SetOptions(loEndEllipsis);
    EXPECT_TRUE(label.TextFlags() & DT_END_ELLIPSIS);
    EXPECT_TRUE(label.TextFlags() & DT_SINGLELINE);
    const QString shown = label.DisplayText(60);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The limit of 60 pixels includes the ellipsis itself.
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(shown), 60);
    // Shortening applies to a single line only, so a multi-line label returns its whole caption.
    label.SetMultiLine(true);
    EXPECT_EQ(label.DisplayText(60), label.Caption());
}

TEST(LabelTest, TwinklePhasesAndTheirColours)
{
    QWidget host;
    host.resize(120, 40);
    auto* label = new TWLXSimpleLabel(&host);
    label->SetCaption(QStringLiteral("BLINK"));
    QFont f = label->font();
    // The larger font gives strokes thick enough to count as dark after smoothing.
    f.setPixelSize(20);
    label->setFont(f);
    label->SetTwinkle(true);
    ASSERT_NE(label->TwinkleTimer(), nullptr);
    // Twinkling starts in the visible phase, so the text must show before the first tick.
    const int visible = DarkPixels(Render(host));
    EXPECT_GT(visible, 0);
    label->TwinkleInVisible = 300;
    // The tick is called by hand instead of waiting for the timer. It changes the phase and gives
    // the timer the duration of the phase that now begins, here 300.
    label->TwinkleTick();
    EXPECT_FALSE(label->TwinkleVisiblePhase());
    EXPECT_EQ(label->TwinkleTimer()->Interval(), 300);
    EXPECT_EQ(DarkPixels(Render(host)), 0);   // clNone: nothing in the invisible phase
    // With a colour set, the invisible phase paints the text in it. The value is dark in either
    // byte order, so DarkPixels finds it.
    label->TwinkleColor = 0x000080;
    EXPECT_GT(DarkPixels(Render(host)), 0);
    // Stopped during the invisible phase, the label must return to the visible one, or its text
    // would stay hidden.
    label->SetTwinkle(false);
    EXPECT_TRUE(label->TwinkleVisiblePhase());
    EXPECT_EQ(label->TwinkleTimer(), nullptr);
}

TEST(LabelTest, EmptyTransparentLabelShowsAFrameOnlyAtDesignTime)
{
    QWidget host;
    host.resize(60, 40);
    auto* label = new TWLXSimpleLabel(&host);
    label->SetAutoSize(false);
    label->setGeometry(5, 5, 40, 20);
    // With no caption there is nothing to paint; the same label gets its frame once DesignMode is
    // set.
    EXPECT_EQ(DarkPixels(Render(host)), 0);
    label->DesignMode = true;
    EXPECT_GT(DarkPixels(Render(host)), 0);
}

TEST(LabelTest, AcceleratorFocusesOnlyAControlThatCanTakeTheFocus)
{
    QWidget window;
    auto* label = new TWLXSimpleLabel(&window);
    auto* target = new QLineEdit(&window);
    target->move(0, 30);
    label->SetCaption(QStringLiteral("&Name"));
    label->SetFocusControl(target);
    window.show();
    // hasFocus() is true only in the active window, so the window has to be shown and activated
    // first.
    QApplication::setActiveWindow(&window);
    target->setEnabled(false);
    // The letter matches, but a disabled control cannot take the focus, so the key counts as not
    // handled and stays free for others.
    EXPECT_FALSE(label->DialogChar(u'n'));
    target->setEnabled(true);
    EXPECT_FALSE(label->DialogChar(u'x'));
    // The caption has a capital N and the key is a small n: case does not matter.
    EXPECT_TRUE(label->DialogChar(u'n'));
    EXPECT_TRUE(target->hasFocus());
    label->SetShowAccelChar(false);
    EXPECT_FALSE(label->DialogChar(u'n'));
}

// ---- caret ---------------------------------------------------------------------------------

TEST(CaretTest, ShapeFollowsTheStyleWhenItIsCreated)
{
    QWidget owner;
    TWLXCaret caret(&owner);
    // Index 0 is the width and index 1 the height. The 13 of index 4 turns up only as the height
    // of the default style, which is one pixel wide.
    caret.SetWordProp(4, 13);
    caret.SetWordProp(0, 7);
    caret.SetWordProp(1, 9);
    const struct {
        TWLXCaretStyles style;
        QSize size;
    } cases[] = {
        {TWLXCaretStyles::csDefault, {1, 13}}, {TWLXCaretStyles::csBlock, {7, 9}}, {TWLXCaretStyles::csUnderBlock, {7, 9}},
        {TWLXCaretStyles::csUnder, {7, 1}},    {TWLXCaretStyles::csOver, {7, 1}},
    };
    for (const auto& c : cases) {
        // Setting Style alone changes nothing visible; CreateShape reads it together with the
        // sizes.
        caret.Style = c.style;
        caret.CreateShape();
        EXPECT_EQ(caret.ShapeSize(), c.size) << int(c.style);
    }
    // Shown once, a changed style waits for the next creation.
    caret.Style = TWLXCaretStyles::csDefault;
    // The old shape must go first, otherwise Show would keep it and the default style would not be
    // used.
    caret.DestroyShape();
    caret.Show();
    caret.Style = TWLXCaretStyles::csBlock;
    caret.Show();
    EXPECT_EQ(caret.ShapeSize(), QSize(1, 13));
    // A picture stretched to the caret size.
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    caret.Style = TWLXCaretStyles::csBitmap;
    caret.CaretBmpMode = TWLXCaretBitmap::cbStretch;
    caret.SetBitmap(picture);
    caret.CreateShape();
    EXPECT_EQ(caret.ShapeImage().size(), QSize(7, 9));
    // The bottom right pixel of 7 by 9 is red only if the 3 by 3 picture was stretched over the
    // whole shape.
    EXPECT_EQ(caret.ShapeImage().pixel(6, 8), qRgb(255, 0, 0));
}

TEST(CaretTest, ShowAssignAndPosition)
{
    QWidget owner;
    TWLXCaret caret(&owner);
    caret.DesignMode = true;
    // At design time Show has no effect.
    caret.Show();
    EXPECT_FALSE(caret.Shown());
    TWLXCaret other(&owner);
    other.BlinkRate = 333;
    other.SetWordProp(0, 5);
    other.SetWordProp(1, 6);
    other.SetWordProp(2, 9);
    other.Style = TWLXCaretStyles::csOver;
    caret.Assign(other);
    EXPECT_EQ(caret.BlinkRate, 333);
    EXPECT_EQ(caret.Width(), 5);
    EXPECT_EQ(caret.Height(), 6);
    EXPECT_EQ(caret.Style, TWLXCaretStyles::csOver);
    // Assign copies blink rate, size and style, but the picture index of the target stays 0.
    EXPECT_EQ(caret.ImageIndex(), 0);
    // Without the owner's focus the caret stays where it was.
    caret.SetPos(10, 10);
    EXPECT_EQ(caret.Pos(), QPoint(0, 0));
}

// ---- spin edit's older settings ------------------------------------------------------------

TEST(SpinEditTest, OlderFormSettings)
{
    TWLXSpinEdit spin;
    // The older setting is a name and is translated into the bevel: bsNone becomes a standard
    // bevel without a border, bsSingle the Windows frame.
    spin.ReadLegacyBorderStyle(QStringLiteral("bsNone"));
    EXPECT_EQ(spin.Bevel().Mode(), TWLXBevelMode::bmStandard) << "no frame";
    EXPECT_EQ(spin.Bevel().StandardStyle(), TWLXBorderStyle::lsNone);
    spin.ReadLegacyBorderStyle(QStringLiteral("bsSingle"));
    EXPECT_EQ(spin.Bevel().Mode(), TWLXBevelMode::bmWindows) << "the sunken edit frame";
    // AutoSize is on: the height follows the font.
    QFont f = spin.font();
    f.setPixelSize(30);
    spin.setFont(f);
    const QFontMetrics fm(f);
    // The multiplication comes before the integer division, so a text height of 35 gives 175 / 4 =
    // 43, plus 5 makes 48.
    EXPECT_EQ(spin.height(), std::max(fm.height(), fm.boundingRect(QStringLiteral("Qp")).height()) * 5 / 4 + 5);
    spin.SetAutoSize(false);
    spin.resize(80, 21);
    f.setPixelSize(10);
    spin.setFont(f);
    // Without AutoSize a new font must not touch the height.
    EXPECT_EQ(spin.height(), 21);
    // A custom button stands left of the spin button and takes room from the text.
    spin.CustomButtons().Add();
    const QRect button = spin.CustomButtons().Items(0).Button()->geometry();
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the column where
    // the neighbour starts.
    EXPECT_EQ(button.right() + 1, spin.SpinButton()->geometry().left());
    // The text area ends where the buttons begin (after the edits' one-pixel gap before custom
    // buttons): it lost exactly the custom button and the spin button.
    EXPECT_EQ(spin.SpinButton()->geometry().right() + 1 - spin.TextAreaRect().Right,
              spin.SpinButton()->width() + 16 + 1);
}

TEST(SpinEditTest, EnterMovesTheFocusWithTabOnEnter)
{
    QWidget window;
    auto* spin = new TWLXSpinEdit(&window);
    // Created after the spin edit, this field follows it in the tab order and is where the focus
    // should go.
    auto* next = new QLineEdit(&window);
    next->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    spin->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent delivers at once and leaves ownership with the caller, so the same event on the
    // stack can be sent twice.
    QApplication::sendEvent(spin, &enter);
    EXPECT_TRUE(spin->hasFocus());
    spin->TabOnEnter = true;
    QApplication::sendEvent(spin, &enter);
    EXPECT_TRUE(next->hasFocus());
}

TEST(SpinEditTest, EscapeAndEnterReachTheDialogsButtons)
{
    // The dialog handles these keys itself: Escape rejects it and Return clicks the default
    // button. That works only if the spin edit passes on the keys it has no use for.
    for (const auto& [key, accepted] : {std::pair{Qt::Key_Escape, false}, {Qt::Key_Return, true}}) {
        QDialog dialog;
        auto* spin = new TWLXSpinEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->move(0, 40);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        spin->setFocus();
        QTest::keyClick(spin, key);
        // The result alone would not do, since a dialog that never closed also reports Rejected.
        EXPECT_FALSE(dialog.isVisible()) << key;
        EXPECT_EQ(dialog.result(), accepted ? QDialog::Accepted : QDialog::Rejected) << key;
    }
}

// ---- system information --------------------------------------------------------------------

TEST(SysInfoTest, FieldsHaveValuesOfTheirKind)
{
    TWLXSysInfo info;
    const std::map<int, QString> patterns = {
        {0, ".+"}, {1, "\\(Unbekannt\\)"}, {3, "\\d+\\.\\d+"}, {6, "0 %"}, {7, "0 %"}, {8, "0 %"},
        {9, "\\d{1,3} %"}, {10, ".+"}, {11, ".+/"}, {12, ".+"}, {13, ".+"}, {14, ".+"}, {15, ".*"},
    };
    for (const auto& [index, pattern] : patterns) {
        // The group makes the anchors hold for the whole pattern, so a value with extra text
        // around it does not match.
        const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(pattern));
        EXPECT_TRUE(re.match(info.GetStringProp(index)).hasMatch())
            << index << ": " << info.GetStringProp(index).toStdString();
    }
    EXPECT_GT(info.GetMemoryProp(1), 0);
    EXPECT_LE(info.GetMemoryProp(2), info.GetMemoryProp(1));
    EXPECT_GE(info.GetProcessorNumber(), 1);
    EXPECT_GT(info.GetIntegerProp(10), 0);
    EXPECT_GT(info.GetIntegerProp(11), 0);
    EXPECT_GT(info.GetIntegerProp(12), 0);
    // The bounds are one day in minutes, in both directions.
    EXPECT_GE(info.GetIntegerProp(9), -24 * 60);
    EXPECT_LE(info.GetIntegerProp(9), 24 * 60);
    EXPECT_EQ(info.GetIntegerProp(5), 0);
    EXPECT_FALSE(info.GetLocaleProp(15).isEmpty());   // decimal separator
    EXPECT_EQ(info.GetLocaleProp(17), QStringLiteral("Hallo"));
    // An index without a field of its own gives the same text as 17.
    EXPECT_EQ(info.GetLocaleProp(99), QStringLiteral("Hallo"));
    EXPECT_FALSE(info.Environment().isEmpty());
    // Settings of the desktop are never written.
    const bool numLock = info.GetBooleanProp(0);
    // The call must be without effect, so the value read before still stands.
    info.SetBooleanProp(0, !numLock);
    EXPECT_EQ(info.GetBooleanProp(0), numLock);
}

TEST(SysInfoTest, MemoryFiguresComeFromMeminfo)
{
    const QString meminfo = QStringLiteral("MemTotal:         524288 kB\nMemFree:  1000 kB\nMemAvailable:     131072 kB\n"
                                           "CommitLimit:     800000 kB\nCommitted_AS:    300000 kB\n"
                                           "VmallocTotal:   34359738367 kB\nVmallocUsed:       40000 kB\n");
    // Index 2 takes MemAvailable and not MemFree. Two figures are differences: 34359738367 - 40000
    // = 34359698367 for index 4 and 800000 - 300000 = 500000 for index 6. The address space
    // exceeds 32 bits, hence int64_t.
    const std::pair<int, int64_t> cases[] = {{1, 524288}, {2, 131072}, {3, 34359738367}, {4, 34359698367},
                                             {5, 800000}, {6, 500000}, {7, 0}};
    for (const auto& [index, value] : cases)
        EXPECT_EQ(TWLXSysInfo::MemoryFrom(meminfo, index), value) << index;
    // In use are 524288 - 131072 = 393216 kB, which is 75 % of the total. An empty text has a
    // total of 0 and must give 0 % without dividing by it.
    EXPECT_EQ(TWLXSysInfo::MemoryLoadFrom(meminfo), QStringLiteral("75 %"));
    EXPECT_EQ(TWLXSysInfo::MemoryLoadFrom(QString()), QStringLiteral("0 %"));
}

namespace {

using R = TWLXCPUInfoObject::Registers;
// Global because FakeCpuid is a plain function and cannot carry its table with it.
std::map<uint32_t, R> g_leaves;

bool FakeCpuid(uint32_t leaf, R& out)
{
    const auto it = g_leaves.find(leaf);
    // A leaf without an entry reads as four zero registers, yet the call still counts as
    // successful.
    out = it == g_leaves.end() ? R{} : it->second;
    return true;
}

bool NoCpuid(uint32_t, R&)
{
    return false;
}

// Packs four characters with the first in the lowest byte, as cpuid returns text: "Fast" becomes
// 0x74736146. The cast to uint8_t keeps characters above 127 from spreading sign bits. Four bytes
// are always read, so the text must have that many.
uint32_t Chars(const char* four)
{
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

} // namespace

TEST(SysInfoTest, ProcessorIdentification)
{
    {
        // If cpuid is refused, the object must stay empty and all its flags false.
        TWLXCPUInfoObject none(&NoCpuid);
        EXPECT_FALSE(none.ExistCPUInfo);
        EXPECT_TRUE(none.IDString.isEmpty());
        EXPECT_FALSE(none.FPU || none.MMX || none.AMD3DNow);
    }
    // The standard feature bits for FPU, time stamp counter, CMPXCHG8B, CMOV and MMX. Bits 1 and 9
    // stay clear, so the virtual mode and APIC flags must be false.
    const uint32_t features = 1u << 0 | 1u << 4 | 1u << 8 | 1u << 15 | 1u << 23;
    const uint32_t signature = 0x00000F4Au;   // family 15, model 4, stepping 10
    // Bit 11 is SYSCALL and bit 31 is 3DNow!. Bit 16, conditional moves for the FPU, is left clear
    // on purpose to be checked as false.
    const uint32_t extended = 1u << 11 | 1u << 31;
    for (const char* vendor : {"GenuineIntel", "AuthenticAMD"}) {
        SCOPED_TRACE(vendor);
        // The table must be filled before the object is constructed, because the constructor does
        // the querying. Registers are listed as EAX, EBX, ECX, EDX, and cpuid spreads the vendor
        // name over EBX, EDX, ECX, hence the offsets 0, 8, 4. Leaves 0x80000003 and 0x80000004 are
        // announced but have no entry, so they read as zeros and the name ends after "Fast Chip".
        g_leaves = {
            {0, {1, Chars(vendor), Chars(vendor + 8), Chars(vendor + 4)}},
            {1, {signature, 0, 0, features}},
            {0x80000000u, {0x80000004u, 0, 0, 0}},
            {0x80000001u, {0, 0, 0, extended}},
            {0x80000002u, {Chars("Fast"), Chars(" Chi"), Chars("p\0\0\0"), 0}},
        };
        TWLXCPUInfoObject cpu(&FakeCpuid);
        const bool amd = QString::fromLatin1(vendor) == QLatin1String("AuthenticAMD");
        EXPECT_TRUE(cpu.ExistCPUInfo);
        EXPECT_EQ(cpu.IDString, QString::fromLatin1(vendor));
        EXPECT_EQ(cpu.Family, 15);
        EXPECT_EQ(cpu.Model, 4);
        EXPECT_EQ(cpu.Stepping, 10);
        EXPECT_TRUE(cpu.FPU && cpu.TimeStampCoutner && cpu.CMP_XCHG_8B && cpu.Cond_MOVE_Instruct && cpu.MMX);
        EXPECT_FALSE(cpu.VirtualModeExtensions || cpu.APIC);
        // Both vendors get identical registers, so the difference comes from the vendor name
        // alone: the extended flags and the processor name are taken over only for AuthenticAMD.
        EXPECT_EQ(cpu.AMD3DNow, amd);
        EXPECT_EQ(cpu.SysCallAndSysRet, amd);
        EXPECT_FALSE(cpu.FPCond_MOVE_Instruct);
        EXPECT_EQ(cpu.CPUName, amd ? QStringLiteral("Fast Chip") : QString());
    }
}
