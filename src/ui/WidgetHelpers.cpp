/*
 * Implements the small dialog helpers: building a ranged spin edit, chaining change handlers,
 * making digit runs for number examples, choosing their font, translating captions and widening
 * combo boxes.
 */
#include "ui/WidgetHelpers.h"

#include "core/model/Translator.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

TWLXSpinEdit* SpinEdit(const char* name, int min, int max)
{
    auto* spin = Named(new TWLXSpinEdit, name);
    spin->SetCtlXP(false);
    spin->SetMaxValue(max);
    spin->SetMinValue(min);
    return spin;
}

void OnSpinChange(TWLXSpinEdit* spin, std::function<void(int value)> handler)
{
    if (!spin)
        return;
    // The handler already installed is captured by value and called first, so repeated calls build
    // a chain instead of replacing one another. The spin is captured as a raw pointer, which holds
    // because the closure is stored in that same spin.
    spin->OnChange = [before = spin->OnChange, handler = std::move(handler), spin](void* sender) {
        if (before)
            before(sender);
        handler(spin->Value());
    };
}

QString LastToOne(QString text)
{
    if (!text.isEmpty())
        text[text.size() - 1] = u'1';
    return text;
}

QString Repeated(int count, char c)
{
    return QString(qMax(count, 0), QChar::fromLatin1(c));
}

QFont ExampleFont()
{
    // The style hint lets Qt pick another typewriter face where this family is not installed.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    return mono;
}

QString Tr(const char* german)
{
    return Translate(QString::fromUtf8(german));
}

void FitComboToEntries(QComboBox& combo, int width)
{
    combo.resize(std::max(width, combo.sizeHint().width()), combo.height());
    // The list that drops down shows its longest entry whole.
    combo.view()->setMinimumWidth(combo.view()->sizeHintForColumn(0) + 24);
}
