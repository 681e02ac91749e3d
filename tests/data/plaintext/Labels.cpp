// Refused: labels made outside the plain-text home.
QLabel* Made(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

class TOwnLabel : public QLabel {
};

void Objects(const QString& text)
{
    QLabel shown(text);
    auto owned = std::make_unique<QLabel>();
}

TCaption::TCaption(QWidget* parent)
    : QLabel(parent)
{
}

// Accepted: pointers to labels, the home's plain label, and what only comments, literals and
// branches never compiled say.
QLabel* Kept = nullptr;

QLabel* Plain(const QString& text, QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label;
    // new QLabel(text) would guess
    const char* said = "new QLabel(text)";
#if 0
    return new QLabel(text);
#endif
    return new TPlainLabel(text);
}
