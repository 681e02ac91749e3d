#pragma once
// The front panel's help file on the published pages (the page head links it). It goes to the
// web only from a run: when a run starts, the file is opened and judged once, and the web link
// copies that opened file when its server asks who the panel is. Opening a project that
// publishes "always" publishes no help file.
//
// Published is only a file of the project's or the program's folder (or below) that every other
// user may read anyway and that lies in no hidden folder: a project's help file of
// "~/.ssh/id_rsa" is not. A run waits for no one, so a refused file is not asked about: the user
// is told once, after the step, and nothing is published.

#include "platform/OpenedFile.h"

#include <QString>

class TFrontplatte;

class TWebHelpFile {
public:
    // Takes the panel's help file for the run that starts; nothing outside a run or without
    // the panel's help option.
    void TakeForRun(TFrontplatte& panel);
    // Copies the file taken into folder under its name, unless a file of that name is there.
    void Publish(const QString& folder) const;

private:
    TOpenedFile m_file;
    QString m_name;
};
