#pragma once
// What a recorder's file command acts on, looked at again after every answer during which the
// run stepped: the file dialog, and the question that follows it. The run may replace what was
// shown at the click meanwhile (begin a recording, clear the table or the plot) or be replacing
// it then (a recording runs); the command acts only on what the person answered about, or
// tells him why it did nothing.

#include <QString>

#include <cstdint>
#include <functional>

class TChosenContent {
public:
    // The texts, each with %1 for the name of the chosen file.
    struct TTexts {
        QString busy;          // told while the content is being replaced (a recording runs)
        QString changed;       // asked when it was replaced since the click: act on it now?
        QString changedAgain;  // told when it was replaced again while that question stood
    };
    // replacements: a count that grows with every replacement of the content; busy (may be
    // empty): the content is being replaced now. The count is taken at once, as at the click.
    TChosenContent(std::function<int64_t()> replacements, std::function<bool()> busy, TTexts texts);

    // Once the file is chosen: whether the command may act on `file` now. The content is still
    // the one shown at the click, or the person agreed to the one shown now and it stayed as it
    // was while he answered; otherwise he is told why nothing was done.
    bool MayActOn(const QString& file) const;

private:
    bool TellsBusy(const QString& name) const;

    std::function<int64_t()> m_replacements;
    std::function<bool()> m_busy;
    TTexts m_texts;
    int64_t m_atClick = 0;
};
