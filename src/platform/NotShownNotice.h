#pragma once
// Why a picture or a medium that a project or the program names is not shown, told to the
// person once a file: the reasons not told before go into one box, shown by the event loop once
// the step or the opening that found them is over (beside the windows during a run, as every
// box of a run, platform/MessageBox.h), so that a
// projector stepping through a picture it does not show tells it once, not at every step, and a
// project naming one missing file in ten elements tells it once. A project made new or opened
// anew tells every reason again, and none of the project before; a project put back after a
// file failed to open tells nothing again that was told of it.

#include <QSet>
#include <QString>
#include <QStringList>

// Tells text, a reason whole, in the next box, unless the reason of key (a file and why it is not
// shown) was told since the project was last made new, or `again` says the person has just
// chosen that file. In the GUI thread only.
void TellNotShownOnce(const QString& key, const QString& text, bool again = false);

// The project is made new (or is about to be read): what the project before did not show and
// no box has told yet is not told any more, and every reason is told again.
void ForgetNotShownTold();

// What has been told so far, and what the next box is to tell: taken before a project is made
// new for a file that may not open, and put back when the project before comes back, so that
// what was told of it is not told again.
struct TNotShownTold {
    QSet<QString> Told;
    QStringList Waiting;
};
TNotShownTold NotShownTold();
void RestoreNotShownTold(const TNotShownTold& told);
